// tests/web/fixed_time.c: a preloaded library that stops the clock time() reads at the second
// FOURFALL_FIXED_TIME names, so the desktop program seeds its generator as the browser test does.
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out) {
    const char* fixed = getenv("FOURFALL_FIXED_TIME");
    const time_t now = fixed != NULL ? (time_t)strtoll(fixed, NULL, 10) : 0;
    if (out != NULL) *out = now;
    return now;
}

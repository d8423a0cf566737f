// tests/windows/fixed_clock.c: a library preloaded into Wine that stops the wall clock at the
// second FOURFALL_FIXED_TIME names, so that the Windows program seeds its generator as the Linux
// program does under tests/web/fixed_time.c. A Windows program's time() reaches the system's clock
// through Wine's own calls, clock_gettime and gettimeofday, so those are stopped too; every other
// clock (the monotonic one that timers and waits run on) goes on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

static time_t fixed_seconds(void) {
    const char* fixed = getenv("FOURFALL_FIXED_TIME");
    return fixed != NULL ? (time_t)strtoll(fixed, NULL, 10) : 0;
}

time_t time(time_t* out) {
    const time_t now = fixed_seconds();
    if (out != NULL) *out = now;
    return now;
}

int gettimeofday(struct timeval* restrict now, void* restrict zone) {
    (void)zone;
    now->tv_sec = fixed_seconds();
    now->tv_usec = 0;
    return 0;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
    if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
        now->tv_sec = fixed_seconds();
        now->tv_nsec = 0;
        return 0;
    }
    static int (*next)(clockid_t, struct timespec*) = NULL;
    if (next == NULL) *(void**)&next = dlsym(RTLD_NEXT, "clock_gettime");
    return next != NULL ? next(clock, now) : -1;
}

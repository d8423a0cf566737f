// kiv/assert.h: an assertion that also holds in optimised builds, for conditions the program
// cannot run without.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the program with the failed condition on the error stream, as the standard assert does.
#define KIV_ASSERT(expr)                                                                    \
    do {                                                                                    \
        if (!(expr)) {                                                                      \
            std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, __LINE__, \
                         __func__, #expr);                                                  \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

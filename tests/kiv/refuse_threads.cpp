// tests/kiv/refuse_threads.cpp: the test program's own pthread_create. Defined in the program, it
// comes before the C library's for every caller, the C++ library's thread start included, and
// passes on to the next definition (the C library's, or a sanitizer's) unless threads are refused.
#include "tests/kiv/refuse_threads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> refusing{false};
// How many more starts to refuse while refusing; -1 for all of them.
std::atomic<int> toRefuse{-1};
std::atomic<int> refused{0};

}  // namespace

// The C library declares it with reserved names for its parameters, which ours cannot take.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    if (refusing.load()) {
        int left = toRefuse.load();
        while (left != 0 && !toRefuse.compare_exchange_weak(left, left > 0 ? left - 1 : left)) {
        }
        if (left != 0) {
            refused.fetch_add(1);
            return EAGAIN;
        }
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, start, argument);
}

namespace fourfall::test {

RefuseThreads::RefuseThreads(int count) {
    toRefuse.store(count);
    refusing.store(true);
}

RefuseThreads::~RefuseThreads() {
    refusing.store(false);
}

int refusedThreads() {
    return refused.load();
}

}  // namespace fourfall::test

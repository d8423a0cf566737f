// tests/kiv/refuse_threads.h: a machine out of threads, on demand: while a RefuseThreads lives,
// every new thread of the test program fails to start, as pthread_create does with EAGAIN.
#pragma once

namespace fourfall::test {

// Makes thread starts fail for its lifetime, or only the first count of them; std::thread and
// std::jthread then throw std::system_error from their constructors.
struct RefuseThreads {
    explicit RefuseThreads(int count = -1);
    ~RefuseThreads();
    RefuseThreads(const RefuseThreads&) = delete;
    RefuseThreads& operator=(const RefuseThreads&) = delete;
};

// How many thread starts were refused so far.
int refusedThreads();

}  // namespace fourfall::test

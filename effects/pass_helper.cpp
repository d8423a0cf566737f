// effects/pass_helper.cpp: the helper thread's hand-over: a count of tasks posted and one of tasks
// done, each waited on by spinning first and then sleeping on a condition variable.
#include "effects/pass_helper.h"

#include <chrono>
#include <system_error>

namespace {

// How long a side spins before it sleeps: longer than the gap between two passes of a frame, far
// shorter than a frame.
constexpr auto kSpin = std::chrono::microseconds(200);

}  // namespace

void zornSignal::publish(uint32_t value) {
    count_.store(value, std::memory_order_release);
    // A waiter that found the old count holds the mutex until it sleeps, so taking the mutex here
    // orders this store before its next look: it either sees the new count or is asleep and woken.
    { const std::lock_guard<std::mutex> held(mutex_); }
    changed_.notify_one();
}

uint32_t zornSignal::waitForChange(uint32_t old) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int n = 0;; ++n) {
        const uint32_t now = value();
        if (now != old) return now;
        if (n % 64 == 63 && std::chrono::steady_clock::now() > until) break;
    }
    std::unique_lock<std::mutex> held(mutex_);
    changed_.wait(held, [&] { return value() != old; });
    return value();
}

bool zornHelper::start() {
    if (running()) return true;
    if (std::thread::hardware_concurrency() < 2) return false;
    stopping_.store(false, std::memory_order_relaxed);
    // A helper started again begins with the tasks handed over from now on.
    const uint32_t from = posted_.value();
    try {
        thread_ = std::thread([this, from] { loop(from); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void zornHelper::stop() {
    if (!running()) return;
    stopping_.store(true, std::memory_order_relaxed);
    // The stop is a task like any other, so the helper sees it through the same count.
    begin(nullptr, nullptr);
    thread_.join();
    // The stop counts as done, so that the counts agree for a helper started again.
    done_.publish(posted_.value());
}

void zornHelper::begin(void (*task)(void*), void* argument) {
    task_ = task;
    argument_ = argument;
    posted_.publish(posted_.value() + 1);
}

void zornHelper::finish() {
    const uint32_t posted = posted_.value();
    uint32_t done = done_.value();
    while (done != posted) done = done_.waitForChange(done);
}

void zornHelper::loop(uint32_t seen) {
    for (;;) {
        seen = posted_.waitForChange(seen);
        if (stopping_.load(std::memory_order_relaxed)) return;
        task_(argument_);
        done_.publish(seen);
    }
}

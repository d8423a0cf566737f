// effects/pass_helper.cpp: the helper thread's hand-over: a counter of tasks posted and one of
// tasks done, each waited on by spinning first and then sleeping on the atomic itself.
#include "effects/pass_helper.h"

#include <chrono>
#include <system_error>

namespace {

// How long a side spins before it sleeps: longer than the gap between two passes of a frame, far
// shorter than a frame.
constexpr auto kSpin = std::chrono::microseconds(200);

// Waits until counter differs from old: spinning for kSpin, then asleep.
uint32_t waitForChange(const std::atomic<uint32_t>& counter, uint32_t old) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int n = 0;; ++n) {
        const uint32_t now = counter.load(std::memory_order_acquire);
        if (now != old) return now;
        if (n % 64 == 63 && std::chrono::steady_clock::now() > until) break;
    }
    counter.wait(old, std::memory_order_acquire);
    return counter.load(std::memory_order_acquire);
}

}  // namespace

bool zornHelper::start() {
    if (running()) return true;
    if (std::thread::hardware_concurrency() < 2) return false;
    stopping_.store(false, std::memory_order_relaxed);
    // A helper started again begins with the tasks handed over from now on.
    const uint32_t from = posted_.load(std::memory_order_relaxed);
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
    // The stop is a task like any other, so the helper sees it through the same counter.
    begin(nullptr, nullptr);
    thread_.join();
    // The stop counts as done, so that the counters agree for a helper started again.
    done_.store(posted_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void zornHelper::begin(void (*task)(void*), void* argument) {
    task_ = task;
    argument_ = argument;
    posted_.fetch_add(1, std::memory_order_release);
    posted_.notify_one();
}

void zornHelper::finish() {
    const uint32_t posted = posted_.load(std::memory_order_relaxed);
    uint32_t done = done_.load(std::memory_order_acquire);
    while (done != posted) done = waitForChange(done_, done);
}

void zornHelper::loop(uint32_t seen) {
    for (;;) {
        seen = waitForChange(posted_, seen);
        if (stopping_.load(std::memory_order_relaxed)) return;
        task_(argument_);
        done_.store(seen, std::memory_order_release);
        done_.notify_one();
    }
}

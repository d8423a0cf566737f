// effects/pass_helper.h: a second thread that takes part of a pass's work while the calling thread
// does the rest. It is started once and lives as long as its owner; between passes it waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A count that one thread moves on and another waits to see change. The waiter spins for a short
// while, since the next change usually comes within the frame, and then sleeps on a condition
// variable. The sleep is not the atomic's own wait: the standard library of GCC 12 can lose its
// wake-up, and a lost wake-up here is a frame that never ends.
class zornSignal {
  public:
    // The count as it is now.
    uint32_t value() const { return count_.load(std::memory_order_acquire); }

    // Sets the count and wakes the waiter; what was written before is seen by it.
    void publish(uint32_t value);

    // Waits until the count differs from old, and returns it.
    uint32_t waitForChange(uint32_t old);

  private:
    std::atomic<uint32_t> count_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// One helper thread. The hand-over takes no lock while both sides are busy: a pass publishes its
// task through one count, the helper reports it done through another.
class zornHelper {
  public:
    zornHelper() = default;
    ~zornHelper() { stop(); }
    zornHelper(const zornHelper&) = delete;
    zornHelper& operator=(const zornHelper&) = delete;
    // The thread belongs to the object that started it: moving stops it, and the object moved to
    // starts its own with its next pass.
    zornHelper(zornHelper&& other) noexcept { other.stop(); }
    zornHelper& operator=(zornHelper&& other) noexcept {
        stop();
        other.stop();
        return *this;
    }

    // Starts the thread unless it runs already; false where no second thread can be had (one
    // processor, or a platform without threads), and the passes then run on the caller alone.
    bool start();

    // Ends the thread and waits for it; it can be started again.
    void stop();

    bool running() const { return thread_.joinable(); }

    // Hands task(argument) to the helper; the caller then does its own part and calls finish.
    void begin(void (*task)(void*), void* argument);

    // Waits until the helper has done the task handed over last.
    void finish();

  private:
    // Runs the tasks handed over after the count seen.
    void loop(uint32_t seen);

    std::thread thread_;
    void (*task_)(void*) = nullptr;
    void* argument_ = nullptr;
    // Counts the tasks handed over and the tasks done; the helper works while they differ.
    zornSignal posted_;
    zornSignal done_;
    std::atomic<bool> stopping_{false};
};

// effects/pass_helper.h: a second thread that takes part of a pass's work while the calling thread
// does the rest. It is started once and lives as long as its owner; between passes it waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// One helper thread. The hand-over costs no lock: a pass publishes its task with one atomic
// store, and the helper spins for a short while after each task before it sleeps, since the next
// pass usually follows within the frame.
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
    std::atomic<uint32_t> posted_{0};
    std::atomic<uint32_t> done_{0};
    std::atomic<bool> stopping_{false};
};

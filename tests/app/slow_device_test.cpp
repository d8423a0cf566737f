// A sound device that is slow to open holds nothing up: the game goes on while it opens, and what
// the player did meanwhile is there once it is open. SDL's disk driver writes to a named pipe
// here, and opening a pipe for writing waits until someone opens it for reading: the device stays
// opening until the test lets it open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/sounds.h"
#include "assets/sound_names.h"
#include "kiv/audio.h"
#include "tests/kiv/refuse_threads.h"

namespace {

using namespace fourfall;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a named pipe on a thread of its own, from when it is told to (or when it has waited long
// enough for that) until the writer closes it.
class PipeReader {
  public:
    PipeReader(const fs::path& pipe, std::chrono::seconds patience)
        : thread_([this, pipe, patience] { run(pipe, patience); }) {}
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { finish(); }

    // Opens the pipe for reading, which lets the writer's open go on.
    void connect() {
        {
            const std::lock_guard<std::mutex> held(mutex_);
            told_ = true;
        }
        toldChanged_.notify_one();
    }

    // Whether the pipe was opened, by connect or because the wait ran out.
    bool opened() const { return opened_.load(); }

    // Waits for the writer to close the pipe (or, if none ever opened it, gives up) and returns
    // the 16-bit samples read.
    std::vector<int16_t> finish() {
        connect();
        stopping_.store(true);
        if (thread_.joinable()) thread_.join();
        std::vector<int16_t> samples(bytes_.size() / 2);
        std::copy_n(bytes_.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
        return samples;
    }

  private:
    void run(const fs::path& pipe, std::chrono::seconds patience) {
        {
            std::unique_lock<std::mutex> held(mutex_);
            toldChanged_.wait_for(held, patience, [this] { return told_; });
        }
        // Opened without waiting for a writer; on Linux, poll reports the pipe's end only after a
        // writer has come and gone.
        const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        opened_.store(true);
        if (fd < 0) return;
        bool written = false;
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 100) == 0) {
                if (stopping_.load() && !written) break;
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                written = true;
                bytes_.insert(bytes_.end(), buffer, buffer + n);
            } else if (n == 0) {
                break;
            }
        }
        close(fd);
    }

    std::mutex mutex_;
    std::condition_variable toldChanged_;
    bool told_ = false;
    std::atomic<bool> opened_{false};
    std::atomic<bool> stopping_{false};
    std::vector<char> bytes_;
    std::thread thread_;
};

struct Case {
    const char* name;
    // What happens between the start sound's asking and the device's opening.
    std::chrono::milliseconds wait;
    bool muted, paused;
    // What sounds once the device is open.
    int playing, held;
};

TEST(SlowDevice, TheGameGoesOnAndASoundAskedForMeanwhilePlaysWhileItIsDue) {
    const Case cases[] = {
        {"asked for just before the device opens", 0ms, false, false, 1, 0},
        {"asked for over half a second before", 700ms, false, false, 0, 0},
        {"then muted", 0ms, true, false, 0, 0},
        {"then the game paused", 0ms, false, true, 1, 1},
    };
    const fs::path before = fs::current_path();
    ASSERT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0) << FOURFALL_RESOURCES_DIR;
    const fs::path scratch =
        fs::temp_directory_path() / ("fourfall_slow_device_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const fs::path pipe = scratch / "out.raw";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
        setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
        // Were the device opened on the game's thread, startSound would wait for the reader, which
        // comes only after 10 s.
        PipeReader reader(pipe, 10s);
        startSound(false);
        for (int pass = 0; pass < 3; ++pass) beginSoundPass();
        EXPECT_FALSE(reader.opened()) << "the game waited for the device to open";
        playSound(SoundStart);
        if (c.muted) toggleMute();
        if (c.paused) holdSounds(true);
        std::this_thread::sleep_for(c.wait);
        reader.connect();
        awaitSoundDevice();
        ASSERT_TRUE(kiv::audio::audio_open());
        EXPECT_EQ(kiv::audio::playing_voices(), c.playing);
        EXPECT_EQ(kiv::audio::held_voices(), c.held);
        EXPECT_EQ(kiv::audio::muted(), c.muted);
        holdSounds(false);
        // Some of the sound, if it plays, before the device closes.
        std::this_thread::sleep_for(200ms);
        stopSound();
        const std::vector<int16_t> samples = reader.finish();
        EXPECT_FALSE(samples.empty()) << "the device wrote nothing";
        const bool heard =
            std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
        EXPECT_EQ(heard, c.playing > 0);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(before);
    fs::remove_all(scratch);
}

// With no thread to spare the device opens at once, on the calling thread, and plays.
TEST(SlowDevice, WithoutAThreadToSpareItOpensAtOnce) {
    const fs::path before = fs::current_path();
    ASSERT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0) << FOURFALL_RESOURCES_DIR;
    const fs::path scratch =
        fs::temp_directory_path() / ("fourfall_no_thread_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch / "out.raw").c_str(), 1);
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    const int refusedBefore = test::refusedThreads();
    {
        // The opener's thread only: the device's own mixing thread starts as ever.
        const test::RefuseThreads refuse(1);
        startSound(false);
    }
    EXPECT_EQ(test::refusedThreads(), refusedBefore + 1) << "no thread was asked for";
    EXPECT_TRUE(kiv::audio::audio_open());
    beginSoundPass();
    playSound(SoundStart);
    EXPECT_EQ(kiv::audio::playing_voices(), 1);
    stopSound();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::current_path(before);
    fs::remove_all(scratch);
}

}  // namespace

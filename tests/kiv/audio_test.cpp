// The sound device and its sounds: WAV decoding, loading with its failures, and what the mixer
// puts out, read back from SDL's disk audio driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kiv/audio.h"
#include "tests/kiv/disk_output.h"

namespace fs = std::filesystem;
using namespace kiv::audio;

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 480;

// A mono 16-bit WAV file: `seconds` of a square wave of `level` (of full scale) at `rate`.
std::vector<unsigned char> squareWav(double seconds, double level, int rate = 22050) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<unsigned char> wav;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    for (char c : std::string("RIFF")) wav.push_back(static_cast<unsigned char>(c));
    put(36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<unsigned char>(c));
    put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 2, 4), put(2, 2), put(16, 2);
    for (char c : std::string("data")) wav.push_back(static_cast<unsigned char>(c));
    put(frames * 2, 4);
    const auto high = static_cast<int16_t>(std::lround(level * 32767));
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint16_t>((i / 50) % 2 ? -high : high), 2);
    return wav;
}

void writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(DecodeWav, ConvertsToMonoAtTheAskedRate) {
    const std::vector<unsigned char> wav = squareWav(0.5, 0.5);
    std::vector<int16_t> mono;
    std::string error;
    ASSERT_TRUE(decode_wav(wav.data(), wav.size(), kRate, mono, error)) << error;
    // Half a second at 48 kHz, give or take the resampler's edges.
    EXPECT_NEAR(static_cast<double>(mono.size()), kRate * 0.5, kRate * 0.01);
    // The square's level, on average: the resampler rings at its edges.
    double level = 0;
    for (int16_t s : mono) level += std::abs(static_cast<int>(s));
    EXPECT_NEAR(level / static_cast<double>(mono.size()), 16384, 1000);
}

TEST(DecodeWav, RefusesWhatIsNotASoundItCanKeep) {
    const std::vector<unsigned char> good = squareWav(0.1, 0.5);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 30);
    std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
    std::vector<unsigned char> wrongFormat = good;
    wrongFormat[20] = 0x55;  // an encoding nobody knows
    // The data chunk's stated length kept, the file cut short under it: the RIFF length says the
    // cut size, so only the chunk's own length runs past the end, by one byte or by eight.
    auto cutBy = [&good](size_t bytes) {
        std::vector<unsigned char> cut(good.begin(), good.end() - static_cast<ptrdiff_t>(bytes));
        const auto riff = static_cast<uint32_t>(cut.size() - 8);
        for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
        return cut;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", text},
        {"header cut off", truncated},
        {"unknown encoding", wrongFormat},
        {"data cut by a byte", cutBy(1)},
        {"data cut by eight bytes", cutBy(8)},
        // Eleven seconds at 8 kHz: small, but longer than a sound may be.
        {"too long", squareWav(MaxSoundSeconds + 1, 0.5, 8000)},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> mono = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(decode_wav(c.bytes.data(), c.bytes.size(), kRate, mono, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// A device on SDL's disk driver, writing what it mixes to a file in a scratch directory.
class DiskDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kiv_audio_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        output_ = dir_ / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        ASSERT_TRUE(open_audio(8, kRate, kBuffer));
    }
    void TearDown() override {
        close_audio();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove_all(dir_);
    }

    // Loads a sound from bytes written to a file of the scratch directory.
    int load(Sound& sound, const std::vector<unsigned char>& bytes) {
        const fs::path path = dir_ / "sound.wav";
        writeFile(path, bytes);
        return load_sound(sound, path.string());
    }

    // Closes the device and gives what it wrote, left and right samples in turn; lead_ is set to
    // the frames the file holds before the count's first one.
    std::vector<int16_t> output() {
        close_audio();
        fourfall::test::DiskOutput out = fourfall::test::readDiskOutput(output_, kBuffer);
        lead_ = out.lead;
        return std::move(out.samples);
    }

    // Waits until no voice sounds any more (or a few seconds have passed).
    static void waitForSilence() {
        for (int i = 0; i < 300 && playing_voices() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    fs::path dir_;
    fs::path output_;
    uint64_t lead_ = 0;
};

TEST_F(DiskDevice, EightFullScaleSoundsAtOnceDoNotClip) {
    Sound sounds[8];
    for (Sound& sound : sounds) ASSERT_EQ(load(sound, squareWav(0.2, 1.0)), SoundLoaded);
    // Started one after another, they overlap for nearly all their 0.2 s of constant level.
    for (Sound& sound : sounds) play_sound(sound, PanCentre);
    EXPECT_EQ(playing_voices(), 8);
    waitForSilence();
    const std::vector<int16_t> out = output();
    int peak = 0, extremes = 0;
    for (int16_t s : out) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        extremes += s == 32767 || s == -32768;
    }
    // Each voice has an eighth of the range: together they reach nearly full scale, never past.
    EXPECT_GT(peak, 30000);
    EXPECT_EQ(extremes, 0);
}

TEST_F(DiskDevice, PanningLowersTheFarSide) {
    Sound sound;
    ASSERT_EQ(load(sound, squareWav(0.1, 0.8)), SoundLoaded);
    play_sound(sound, PanLeft);
    waitForSilence();
    // A tenth of a second of silence between the two.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    play_sound(sound, PanRight);
    waitForSilence();
    const std::vector<int16_t> out = output();
    // The first half of the output holds the left-panned sound, the second the right-panned one.
    int peaks[2][2] = {};
    bool second = false;
    size_t silentRun = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        const int l = std::abs(static_cast<int>(out[i])),
                  r = std::abs(static_cast<int>(out[i + 1]));
        if (l == 0 && r == 0) {
            ++silentRun;
        } else {
            if (silentRun > 2000 && peaks[0][0] > 0) second = true;
            silentRun = 0;
        }
        peaks[second][0] = std::max(peaks[second][0], l);
        peaks[second][1] = std::max(peaks[second][1], r);
    }
    ASSERT_TRUE(second);
    EXPECT_NEAR(static_cast<double>(peaks[0][1]) / peaks[0][0], FarSideLevel, 0.02);
    EXPECT_NEAR(static_cast<double>(peaks[1][0]) / peaks[1][1], FarSideLevel, 0.02);
}

// From the call that starts a sound to its first sample in the device's output. The sound must
// begin in the next buffer mixed after the call, and that buffer goes to the disk driver's file as
// soon as it is mixed: the wait is the rest of the buffer under way, at most one buffer of 10 ms,
// where the target is one buffer and one frame of the game (10 + 16.7 ms).
TEST_F(DiskDevice, ASoundStartsInTheNextBufferAfterItsCall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer slows the audio thread: its timing says nothing of the game's";
#endif
    using Clock = std::chrono::steady_clock;
    Sound sound;
    ASSERT_EQ(load(sound, squareWav(0.02, 0.8)), SoundLoaded);
    // Every wait here has a deadline: a device that stops mixing fails the test, never hangs it.
    const auto deadline = [] { return Clock::now() + std::chrono::seconds(10); };
    const Clock::time_point warm = deadline();
    while (mixed_frames() < 4800 && Clock::now() < warm)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(mixed_frames(), 4800u) << "the device mixes nothing";
    std::vector<uint64_t> calls;
    std::vector<double> waits;
    for (int i = 0; i < 20; ++i) {
        const uint64_t call = mixed_frames();
        const Clock::time_point start = Clock::now();
        play_sound(sound, PanCentre);
        const Clock::time_point until = deadline();
        while (mixed_frames() == call && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_NE(mixed_frames(), call) << "the device stopped mixing";
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        calls.push_back(call);
        // Apart, at uneven places in the buffers.
        waitForSilence();
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + i % 7));
    }
    waitForSilence();
    const std::vector<int16_t> out = output();
    // A call that comes while a buffer is being mixed waits for it, and its sound starts in the
    // buffer after that one: one buffer later than the count read before the call. A loaded
    // machine may hold this thread up between the count and the call now and then, so the
    // median call is held to it. The frame before a call is silent but where the machine held
    // the test up past the end of the last sound's wait; most calls must find it so.
    std::vector<uint64_t> delays;
    size_t soundedBefore = 0;
    for (uint64_t count : calls) {
        const uint64_t call = lead_ + count;
        ASSERT_LT(2 * (call + kBuffer), out.size());
        const uint64_t end = std::min<uint64_t>(call + 4 * kBuffer, out.size() / 2);
        uint64_t first = call;
        while (first < end && out[2 * first] == 0) ++first;
        delays.push_back(first - call);
        if (out[2 * call - 2] != 0) ++soundedBefore;
    }
    EXPECT_LE(soundedBefore, calls.size() / 4) << "calls whose frame before was not silent";
    std::sort(delays.begin(), delays.end());
    EXPECT_LE(delays[delays.size() / 2], uint64_t{kBuffer}) << "frames from call to sound";
    std::sort(waits.begin(), waits.end());
    std::printf(
        "call to first sample written: median %.1f ms, worst %.1f ms (buffer %d frames, "
        "%.1f ms)\n",
        waits[waits.size() / 2], waits.back(), kBuffer, 1000.0 * kBuffer / kRate);
    // The median, as a loaded machine may hold the audio thread up now and then; the bound is
    // twice the target of a buffer and a frame, since the test command runs other work beside.
    EXPECT_LE(waits[waits.size() / 2], 2 * (1000.0 * kBuffer / kRate + 1000.0 / 60));
}

TEST_F(DiskDevice, MutedSoundsStayOffAndMutingStopsWhatPlays) {
    Sound sound;
    ASSERT_EQ(load(sound, squareWav(2.0, 0.8)), SoundLoaded);
    play_sound(sound, PanCentre);
    EXPECT_EQ(playing_voices(), 1);
    set_muted(true);
    EXPECT_EQ(playing_voices(), 0);
    play_sound(sound, PanCentre);
    EXPECT_EQ(playing_voices(), 0);
    set_muted(false);
    play_sound(sound, PanCentre);
    EXPECT_EQ(playing_voices(), 1);
}

TEST_F(DiskDevice, ABadFileLeavesItsSoundSilentWithOneMessage) {
    struct Case {
        const char* name;
        int result;
    };
    const fs::path directory = dir_ / "a_directory.wav";
    fs::create_directories(directory);
    const fs::path huge = dir_ / "huge.wav";
    std::ofstream(huge).put('x');
    fs::resize_file(huge, MaxSoundFileBytes + 1);
    const fs::path text = dir_ / "text.wav";
    std::ofstream(text) << "this is not a sound\n";
    const std::pair<fs::path, int> cases[] = {
        {dir_ / "missing.wav", SoundNotRead},
        {directory, SoundNotRead},
        {huge, SoundNotRead},
        {text, SoundNotWav},
    };
    for (const auto& [path, result] : cases) {
        Sound sound;
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_sound(sound, path.string()), result) << path;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_FALSE(sound.loaded());
        play_sound(sound, PanCentre);  // silent, and nothing breaks
        EXPECT_EQ(playing_voices(), 0);
    }
}

TEST(NoDevice, SaysSoundIsOffWithTheReason) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    // A warning, so it goes to the error stream: the standard output holds only progress lines.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open_audio(8, kRate, kBuffer));
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(line.rfind("sound is off: ", 0), 0u) << line;
    EXPECT_NE(line.find("nonexistent"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_FALSE(audio_open());
    Sound sound;
    EXPECT_EQ(load_sound(sound, "anything.wav"), SoundNoDevice);
    play_sound(sound, PanCentre);
    EXPECT_EQ(playing_voices(), 0);
}

}  // namespace

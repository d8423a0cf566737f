// The clear sound starts with the flash: a tick handled by a real pass marks a prepared group of
// cells, and the device's output (SDL's disk driver) holds the clear sound for that many cells,
// from that field's side, sample for sample, starting no later than the buffer after the pass.
// The output is read once the device is closed, when the whole of it is in the file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/sounds.h"
#include "assets/font_data.h"
#include "assets/sound_names.h"
#include "game/score.h"
#include "kiv/audio.h"
#include "kiv/event.h"
#include "tests/app/window.h"
#include "tests/kiv/disk_output.h"

namespace {

using namespace fourfall;
namespace fs = std::filesystem;

class ClearSound : public test::WindowTest {
  protected:
    void SetUp() override {
        // The sounds are read from the resource directory, as the program reads them.
        ASSERT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0) << FOURFALL_RESOURCES_DIR;
        test::WindowTest::SetUp();
        if (assets.font.width == 0) {
            ASSERT_TRUE(assets.font.loadFont(fontData, fontDataSize));
        }
        scratch_ = fs::temp_directory_path() / ("fourfall_clear_sound_" + std::to_string(getpid()));
        fs::create_directories(scratch_);
        output_ = scratch_ / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        // A fresh settings place: the player's own muted choice must not silence the test.
        setenv("XDG_CONFIG_HOME", scratch_.c_str(), 1);
        startSound(false);
        awaitSoundDevice();
        ASSERT_TRUE(kiv::audio::audio_open());
        // A game whose timers do not run: the test posts the ticks itself.
        startGame();
        stopTimers();
        kiv::event::drop_user_events();
    }
    void TearDown() override {
        stopSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        test::WindowTest::TearDown();
        fs::remove_all(scratch_);
    }

    // Waits until no voice sounds and the buffers that held the last sound's end are mixed: a
    // voice counts as done while its last samples are being mixed.
    static void waitForSilence() {
        for (int i = 0; i < 500 && kiv::audio::playing_voices() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(kiv::audio::playing_voices(), 0);
        waitForFrames(kiv::audio::mixed_frames());
    }

    // Waits until the device has mixed the given number of frames and one buffer more.
    static void waitForFrames(uint64_t frames) {
        const uint64_t target =
            frames + static_cast<uint64_t>(kiv::audio::device_format().bufferFrames);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (kiv::audio::mixed_frames() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(kiv::audio::mixed_frames(), target);
    }

    fs::path scratch_;
    fs::path output_;
};

// Cells of one colour for a tick to find, as (column, row).
using Cells = std::vector<std::pair<uint32_t, uint32_t>>;

// count cells from (column, row) on, each a step of (dc, dr) from the one before.
Cells line(uint32_t column, uint32_t row, uint32_t dc, uint32_t dr, uint32_t count) {
    Cells cells;
    for (uint32_t i = 0; i < count; ++i) cells.emplace_back(column + i * dc, row + i * dr);
    return cells;
}

// A square from (column, row) with its two extra cells in the next column: six cells.
Cells squareAndTail(uint32_t column, uint32_t row) {
    return {{column, row},         {column, row + 1},     {column + 1, row},
            {column + 1, row + 1}, {column + 2, row + 1}, {column + 2, row + 2}};
}

TEST_F(ClearSound, StartsInTheBufferAfterThePassThatStartsTheFlash) {
    // Every case stays below six clears, so that no level rise joins in with its own sound.
    struct Case {
        const char* what;
        uint32_t field;
        std::vector<Cells> groups;
        uint32_t cells;
        SoundId sound;
        kiv::audio::Pan pan;
    };
    const Case cases[] = {
        {"four across on the left", 2, {line(3, 21, 1, 0, 4)}, 4, SoundClear1, kiv::audio::PanLeft},
        {"five across on the right",
         3,
         {line(0, 21, 1, 0, 5)},
         5,
         SoundClear2,
         kiv::audio::PanRight},
        {"six along at the top", 0, {line(7, 16, 0, 1, 6)}, 6, SoundClear3, kiv::audio::PanCentre},
        {"a square and its tail at the bottom",
         1,
         {squareAndTail(5, 19)},
         6,
         SoundClear3,
         kiv::audio::PanCentre},
        {"two runs of four at the bottom",
         1,
         {line(0, 21, 1, 0, 4), line(10, 21, 1, 0, 4)},
         8,
         SoundClear4,
         kiv::audio::PanCentre},
        {"a run of five and a run of four on the right",
         3,
         {line(0, 21, 1, 0, 5), line(10, 18, 0, 1, 4)},
         9,
         SoundClear5,
         kiv::audio::PanRight},
        {"a run of six and a square with its tail on the left",
         2,
         {line(0, 21, 1, 0, 6), squareAndTail(10, 19)},
         12,
         SoundClear6,
         kiv::audio::PanLeft},
    };
    const uint64_t buffer = static_cast<uint64_t>(kiv::audio::device_format().bufferFrames);
    // What each case must have put out, checked once the whole output is in the file.
    struct Heard {
        const Case* what;
        std::vector<int16_t> samples;
        uint64_t before;
        uint64_t after;
    };
    std::vector<Heard> heard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kiv::audio::Sound expected;
        ASSERT_EQ(kiv::audio::load_sound(expected, soundFiles[c.sound]), kiv::audio::SoundLoaded);

        for (brel::Grid& grid : game.grids) grid.clearCells();
        brel::score.cleared = 0;
        uint32_t color = 1;
        for (const Cells& group : c.groups) {
            for (const auto& [column, row] : group)
                game.grids[c.field].cells[column][row].color = color;
            ++color;
        }
        waitForSilence();

        kiv::event::post_user_event(TickEvent);
        const uint64_t before = kiv::audio::mixed_frames();
        ASSERT_TRUE(loopPass(*screen));
        const uint64_t after = kiv::audio::mixed_frames();
        // The flash started in this pass: its frame drew these cells as clearing.
        uint32_t flashing = 0;
        const brel::Grid& grid = game.grids[c.field];
        for (uint32_t column = 0; column < grid.columns; ++column)
            for (uint32_t row = 0; row < grid.rows; ++row) {
                const brel::Cell& cell = grid.cells[column][row];
                flashing += cell.color == brel::ClearingColor && cell.counter == 0;
            }
        ASSERT_EQ(flashing, c.cells);
        EXPECT_EQ(kiv::audio::playing_voices(), 1) << "the pass started no sound";
        // The next tick ages the flash; it must not start the sound again.
        kiv::event::post_user_event(TickEvent);
        ASSERT_TRUE(loopPass(*screen));
        heard.push_back({&c, expected.samples[c.pan], before, after});
    }
    waitForSilence();

    // The whole output, once the device is closed, with the silence it wrote before the count.
    stopSound();
    const test::DiskOutput output = test::readDiskOutput(output_, buffer);
    ASSERT_FALSE(HasFailure());
    const std::vector<int16_t>& out = output.samples;
    const uint64_t lead = output.lead;
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.what->what);
        // A sound started during the pass begins in the buffer being mixed when it was started
        // or in the one after: somewhere from `before` to one buffer after `after`.
        const uint64_t frames = h.samples.size() / 2;
        const uint64_t from = lead + h.before;
        const uint64_t latest = lead + h.after + buffer;
        ASSERT_LE(2 * (from + frames), out.size()) << "the output is cut short";
        // The last sound may end the file: no later start fits.
        const uint64_t last = std::min(latest, out.size() / 2 - frames);
        bool found = false;
        uint64_t at = from;
        for (; at <= last; ++at)
            if (std::equal(h.samples.begin(), h.samples.end(), out.begin() + 2 * at)) {
                found = true;
                break;
            }
        EXPECT_TRUE(found) << "no " << soundFiles[h.what->sound] << " from the pass's frame "
                           << h.before << " to " << h.after + buffer;
        // Nothing before it in that time.
        if (found) {
            for (uint64_t i = 2 * from; i < 2 * at; ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
        }
    }
}

}  // namespace

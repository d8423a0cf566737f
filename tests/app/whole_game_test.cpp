// A whole game with real timers and the program's own pictures, played through the program's own
// loop by a player who keeps stepping the active piece down, then ended with Escape through
// mainLoop itself. Run under ThreadSanitizer too: the timer thread and the main thread share
// nothing but the event queue and the gravity period. The game is heard through SDL's disk audio
// driver, whose audio thread reads nothing of the game but the sounds' samples.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/keys.h"
#include "app/loop.h"
#include "app/program.h"
#include "app/sounds.h"
#include "kiv/audio.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "render/layout.h"
#include "render/window.h"
#include "tests/app/window.h"

namespace {

using namespace fourfall;
using namespace kiv::event;

constexpr int kWidth = windowWidth;
constexpr int kHeight = windowHeight;

// The media library's key that gives the active field's piece the move (a brel::Direction).
SDL_Keycode keyFor(uint32_t move) {
    const int32_t orientation = game.grids[game.activeIndex()].orientation;
    const struct {
        int32_t key;
        SDL_Keycode sym;
    } arrows[] = {
        {KeyLeft, SDLK_LEFT}, {KeyRight, SDLK_RIGHT}, {KeyUp, SDLK_UP}, {KeyDown, SDLK_DOWN}};
    for (const auto& arrow : arrows)
        if (directionForKey(arrow.key, orientation) == static_cast<int32_t>(move)) return arrow.sym;
    return SDLK_SPACE;
}

// Counts the timers' events on their way into the queue, on whichever thread posts them.
int countTimerEvents(void* count, SDL_Event* event) {
    if (event->type >= SDL_USEREVENT) ++*static_cast<std::atomic<int>*>(count);
    return 1;
}

class WholeGame : public test::WindowTest {
  protected:
    void SetUp() override {
        // As the program does: the pictures are read in the resource directory.
        ASSERT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0) << FOURFALL_RESOURCES_DIR;
        test::WindowTest::SetUp();
        kiv::random::seed(11);
        testing::internal::CaptureStdout();
        const bool loaded = loadAssets();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << "the pictures of " << FOURFALL_RESOURCES_DIR;
        scratch_ = std::filesystem::temp_directory_path() /
                   ("fourfall_whole_game_" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (scratch_ / "out.raw").c_str(), 1);
        setenv("XDG_CONFIG_HOME", scratch_.c_str(), 1);
        // The sounds are read from the resource directory, as the program reads them.
        startSound(false);
    }
    void TearDown() override {
        stopSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        test::WindowTest::TearDown();
        std::filesystem::remove_all(scratch_);
    }

    // Whether the device's output so far holds any sound.
    bool somethingHeard() const {
        std::ifstream file(scratch_ / "out.raw", std::ios::binary);
        int16_t sample = 0;
        while (file.read(reinterpret_cast<char*>(&sample), sizeof sample))
            if (sample != 0) return true;
        return false;
    }

    std::filesystem::path scratch_;
};

TEST_F(WholeGame, PlaysFromTheStartScreenToGameOverThroughTheLoop) {
    std::atomic<int> timerEvents{0};
    SDL_AddEventWatch(countTimerEvents, &timerEvents);

    test::pushKey(SDLK_RETURN, true);
    ASSERT_TRUE(loopPass(*screen));
    ASSERT_EQ(program.gameState, Playing);

    // The keys move the piece: three steps down and one to the side in one pass, far sooner than
    // gravity (a row a second at the first level) could add more than one row.
    const brel::Grid& first = game.grids[game.activeIndex()];
    const uint32_t x = first.piece.x, y = first.piece.y;
    for (int step = 0; step < 3; ++step) test::pushKey(keyFor(brel::StepDown), true);
    test::pushKey(keyFor(brel::MoveLeft), true);
    ASSERT_TRUE(loopPass(*screen));
    ASSERT_EQ(first.piece.x, x - 1);
    ASSERT_GE(first.piece.y, y + 3);
    ASSERT_LE(first.piece.y, y + 4);

    // A game takes some 20 s under ThreadSanitizer on a quiet machine; the deadline only stops
    // a game that would never end, also on a machine busy with other work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int passes = 0;
    while (program.gameState == Playing && std::chrono::steady_clock::now() < deadline) {
        // Enough steps for a piece to fall the depth of a field in one pass: every key queued
        // is applied before the frame, and a frame is the costly part of a pass.
        for (uint32_t step = 0; step < game.grids[game.activeIndex()].rows; ++step)
            test::pushKey(keyFor(brel::StepDown), true);
        ASSERT_TRUE(loopPass(*screen));
        ++passes;
    }
    SDL_DelEventWatch(countTimerEvents, &timerEvents);
    ASSERT_EQ(program.gameState, GameOver) << "after " << passes << " passes";
    EXPECT_GT(timerEvents, 0) << "the timers handed work to the main thread";
    for (const brel::Grid& grid : game.grids) EXPECT_TRUE(grid.full);
    EXPECT_EQ(stopTimers(), 0) << "both removed at game over";
    // The device opened on its own thread while the game began; a pass has taken it over since.
    awaitSoundDevice();
    ASSERT_TRUE(kiv::audio::audio_open());
    EXPECT_TRUE(somethingHeard());

    // Timer events still queued change nothing; Escape ends the loop after one more frame.
    kiv::event::post_user_event(GravityEvent);
    kiv::event::post_user_event(TickEvent);
    test::pushKey(SDLK_ESCAPE, true);
    std::fill(screen->buffer, screen->buffer + size_t{kWidth} * kHeight, 0u);
    EXPECT_EQ(mainLoop(*screen, [] { return 0; }), 0);
    EXPECT_EQ(program.gameState, GameOver);

    // That frame is the game-over screen, and it is shown: the start picture, gone on from where
    // the start screen left it, around the black text box with the white text in it.
    const std::vector<uint32_t> shown = test::shownFrame();
    ASSERT_EQ(shown.size(), size_t{kWidth} * kHeight);
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], test::shownWord(screen->buffer[i])) << "pixel " << i;
    int white = 0;
    const Rect box = gameOverTextBox;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const uint32_t pixel = shown[static_cast<size_t>(y) * kWidth + x];
            ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << x << ", " << y;
            white += pixel == 0xFFFFFF;
        }
    EXPECT_GT(white, 0);
    int lit = 0;
    const int below = box.y + box.h + 50;
    for (int y = below; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) lit += shown[static_cast<size_t>(y) * kWidth + x] != 0;
    EXPECT_GT(lit, kWidth * (kHeight - below) / 2) << "the picture shows below the text box";
}

}  // namespace

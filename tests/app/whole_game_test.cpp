// A whole game with real timers, as the main loop plays it, with a player who keeps stepping the
// active piece down. Run under ThreadSanitizer too: the timer thread and the main thread share
// nothing but the event queue and the gravity period.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/assets.h"
#include "app/controller.h"
#include "app/keys.h"
#include "app/loop.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "tests/app/program_state.h"

namespace {

using namespace fourfall;
using namespace kiv::event;

// The arrow key that steps the active field's piece.
int32_t stepKey() {
    const int32_t orientation = game.grids[game.activeIndex()].orientation;
    for (int32_t key : {KeyLeft, KeyRight, KeyUp, KeyDown})
        if (directionForKey(key, orientation) == brel::StepDown) return key;
    return KeySpace;
}

TEST(WholeGame, PlaysFromTheStartScreenToGameOver) {
    // As the program does: the pictures are read on their own thread while the window opens.
    startLoadingAssets();
    ASSERT_EQ(kiv::system::init_system(), 1);
    std::unique_ptr<kiv::video::Surface> screen(kiv::system::create_window(1280, 720));
    kiv::random::seed(11);
    loadAssets();
    test::freshProgramState();

    Event enter;
    enter.kind = KindKeyPressed;
    enter.key = KeyReturn;
    bool running = true;
    handleEvent(enter, running);
    ASSERT_EQ(gameState, Playing);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int passes = 0;
    int timerEvents = 0;
    Event event;
    while (gameState == Playing && std::chrono::steady_clock::now() < deadline) {
        while (event.poll()) {
            if (event.kind == KindUser) ++timerEvents;
            handleEvent(event, running);
        }
        Event step;
        step.kind = KindKeyPressed;
        step.key = stepKey();
        handleEvent(step, running);
        drawFrame(*screen);
        kiv::system::copy_surface(*screen);
        ++passes;
    }
    EXPECT_EQ(gameState, GameOver) << "after " << passes << " passes";
    EXPECT_GT(timerEvents, 0) << "the timers handed work to the main thread";
    for (const brel::Grid& grid : game.grids) EXPECT_TRUE(grid.full);
    EXPECT_EQ(stopTimers(), 0) << "both removed at game over";

    // Timer events still queued change nothing; the game-over screen draws.
    onTimerEvent(GravityEvent);
    onTimerEvent(TickEvent);
    drawFrame(*screen);
    kiv::system::copy_surface(*screen);
    EXPECT_TRUE(running);
    kiv::system::quit_system();
}

}  // namespace

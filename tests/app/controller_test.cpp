// The controller: field sizes, the field cycle, the end of the game, and the timers' hand-over to
// the main thread. Timer events are applied directly, without waiting for real timers, but for one
// case that counts what the real timers post.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "game/score.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "tests/app/kept_folder.h"

namespace {

using namespace fourfall;

class Controller : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kiv::system::init_system(), 1);
        kiv::random::seed(3);
        resetProgramState();
        startGame();
    }
    void TearDown() override {
        resetProgramState();
        kiv::system::quit_system();
    }
    // Every landing ends in the landing callback.
    static void land() { gridLanded(); }

    // A game played to its end is kept: here, not in the home folder.
    test::KeptFolder kept_;
};

TEST(FieldSizes, FollowTheWindowAndTheRightRectangle) {
    const FieldSizes standard = fieldSizes(1280, 720);
    EXPECT_EQ(standard.columns, 40u);
    EXPECT_EQ(standard.rows, 22u);
    EXPECT_EQ(standard.sideColumns, 20u);
    EXPECT_EQ(standard.sideRows, 22u);
    const FieldSizes odd = fieldSizes(1000, 500);  // 500/16 = 31, 250/16 = 15, 250/16, 250/16
    EXPECT_EQ(odd.columns, 31u);
    EXPECT_EQ(odd.rows, 15u);
    EXPECT_EQ(odd.sideColumns, 15u);
    EXPECT_EQ(odd.sideRows, 15u);
}

TEST(NextGrid, FollowsTheCycleAndKeepsOtherValues) {
    const uint32_t next[][2] = {{0, 2}, {1, 3}, {2, 1}, {3, 0}, {4, 4}, {99, 99}};
    for (const auto& n : next) EXPECT_EQ(nextGrid(n[0]), n[1]) << n[0];
}

TEST_F(Controller, StartsWithFourFreshFieldsAndFieldOneActive) {
    EXPECT_EQ(program.gameState, Playing);
    EXPECT_EQ(game.activeIndex(), 1u);
    EXPECT_EQ(brel::score.level, 1u);
    EXPECT_EQ(brel::score.score, 0u);
    EXPECT_EQ(brel::score.interval, 1000u);
    const uint32_t columns[4] = {40, 40, 20, 20};
    const int32_t orientations[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(game.grids[i].columns, columns[i]);
        EXPECT_EQ(game.grids[i].rows, 22u);
        EXPECT_EQ(game.grids[i].orientation, orientations[i]);
        EXPECT_EQ(game.grids[i].piece.x, columns[i] / 2);
        EXPECT_EQ(game.grids[i].piece.y, 0u);
        EXPECT_EQ(game.grids[i].onLanded, &gridLanded);
    }
    EXPECT_EQ(stopTimers(), 2) << "both timers run";
}

TEST_F(Controller, PlayPassesAroundTheFieldsSkippingOneFullField) {
    const uint32_t cycle[] = {3, 0, 2, 1, 3};
    for (uint32_t want : cycle) {
        land();
        EXPECT_EQ(game.activeIndex(), want);
    }
    // From 3 the next is 0; when 0 is full, 2 is taken.
    game.grids[0].full = true;
    land();
    EXPECT_EQ(game.activeIndex(), 2u);
    // From 2 the next is 1; when 1 is full, 3 is taken even when it is full as well.
    game.grids[1].full = true;
    game.grids[3].full = true;
    land();
    EXPECT_EQ(game.activeIndex(), 3u);
    // From 1 the next is 3; when 3 is full, 0 is taken.
    game.grids[1].full = false;
    game.grids[0].full = false;
    game.setActive(1);
    land();
    EXPECT_EQ(game.activeIndex(), 0u);
}

TEST_F(Controller, TheLastFullFieldEndsTheGameAndRemovesBothTimers) {
    for (brel::Grid& grid : game.grids) grid.full = true;
    game.grids[0].cells[1][2].color = 4;
    game.setActive(2);
    land();
    EXPECT_EQ(program.gameState, GameOver);
    EXPECT_EQ(game.activeIndex(), 2u) << "the active field stays";
    EXPECT_EQ(game.grids[0].cells[1][2].color, 4u) << "the board stays";
    EXPECT_EQ(stopTimers(), 0) << "both already removed";
}

TEST_F(Controller, TimerEventsDropAndTickOnlyWhilePlaying) {
    brel::Grid& active = game.grids[1];
    const uint32_t y = active.piece.y;
    onTimerEvent(GravityEvent);
    EXPECT_EQ(active.piece.y, y + 1) << "gravity steps the active piece";

    active.cells[0][21].color = 254;
    onTimerEvent(TickEvent);
    EXPECT_EQ(active.cells[0][21].counter, 1u) << "the tick ages clearing cells";

    program.gameState = GameOver;
    onTimerEvent(GravityEvent);
    onTimerEvent(TickEvent);
    EXPECT_EQ(active.piece.y, y + 1) << "a queued gravity event after the end changes nothing";
    EXPECT_EQ(active.cells[0][21].counter, 1u) << "a queued tick after the end changes nothing";
}

TEST_F(Controller, GravityFollowsTheLevelFromTheNextPeriod) {
    EXPECT_EQ(gravityCallback(1000, nullptr), 1000u);
    // Five clears so far; a run of four in field 2 makes the sixth and raises the level.
    brel::score.cleared = 5;
    for (uint32_t c = 0; c < 4; ++c) game.grids[2].cells[c][10].color = 3;
    onTimerEvent(TickEvent);
    EXPECT_EQ(brel::score.level, 2u);
    EXPECT_EQ(gravityCallback(1000, nullptr), 900u);
    EXPECT_EQ(tickCallback(25, nullptr), 25u);
}

TEST_F(Controller, TimerCallbacksOnlyPostEventsForTheMainThread) {
    // The real timers are stopped so that only the calls below post events.
    stopTimers();
    kiv::event::Event event;
    while (event.poll()) {
    }
    const uint32_t y = game.grids[1].piece.y;
    gravityCallback(1000, nullptr);
    tickCallback(25, nullptr);
    EXPECT_EQ(game.grids[1].piece.y, y);
    int32_t codes[2] = {0, 0};
    int n = 0;
    while (n < 2 && event.poll())
        if (event.kind == kiv::event::KindUser) codes[n++] = event.key;
    EXPECT_EQ(codes[0], GravityEvent);
    EXPECT_EQ(codes[1], TickEvent);
}

TEST_F(Controller, TheRealTimersTickEveryTickPeriodAndDropEveryGravityPeriod) {
    // A late timer thread only ever makes fewer events, never more, so the counts are bounded
    // from above by the periods exactly, and from below with room for a busy machine: a tick
    // twice as slow as it should be, or a first drop long before the gravity period, cannot pass.
    kiv::event::Event event;
    while (event.poll()) {
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    int ticks = 0;
    int drops = 0;
    while (event.poll()) {
        if (event.kind != kiv::event::KindUser) continue;
        ticks += event.key == TickEvent ? 1 : 0;
        drops += event.key == GravityEvent ? 1 : 0;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    EXPECT_LE(ticks, elapsed / brel::TickPeriod + 1);
    EXPECT_GT(ticks, elapsed / (2 * brel::TickPeriod) + 2) << "in " << elapsed << " ms";
    if (elapsed < brel::FirstGravityPeriod - 50) {
        EXPECT_EQ(drops, 0) << "the first drop comes a whole gravity period ("
                            << brel::FirstGravityPeriod << " ms) after the start";
    }
}

}  // namespace

// app/controller.cpp: the controller. Every model operation runs on the main thread; the timers
// only post events, so nothing of the game is shared with the timer thread but the gravity period.
#include "app/controller.h"

#include <atomic>
#include <utility>

#include "app/program.h"
#include "app/sounds.h"
#include "game/score.h"
#include "kiv/event.h"
#include "kiv/system.h"
#include "render/window.h"

namespace fourfall {

brel::Game game;
ProgramState program;

namespace {

// The ids of the gravity and tick timers, 0 while none runs.
int gravityTimer = 0;
int tickTimer = 0;

// The gravity period as the timer thread sees it: a copy of the score's interval, refreshed on
// the main thread after every model change, so a level-up counts from the next period on.
std::atomic<uint32_t> gravityPeriod{brel::FirstGravityPeriod};

void publishGravityPeriod() {
    gravityPeriod.store(brel::score.interval);
}

// Starts gravity and the tick, each with a full period from now.
void startTimers() {
    publishGravityPeriod();
    gravityTimer = kiv::system::add_timer(static_cast<int>(brel::score.interval), gravityCallback);
    tickTimer = kiv::system::add_timer(static_cast<int>(brel::TickPeriod), tickCallback);
}

}  // namespace

FieldSizes fieldSizes(int width, int height) {
    const Layout screen = makeLayout(width, height);
    return FieldSizes{
        static_cast<uint32_t>(width / 2 / kCellSize),
        static_cast<uint32_t>(height / 2 / kCellSize),
        static_cast<uint32_t>(screen.rightRect.w / kCellSize),
        static_cast<uint32_t>(screen.rightRect.h / kCellSize),
    };
}

void startGame() {
    // A game after the first starts as the first did: from a fresh record of points, with five
    // colours in play, and with nothing the last game's timers queued.
    brel::score = brel::Score{};
    kiv::event::drop_user_events();
    const FieldSizes sizes = fieldSizes(windowWidth, windowHeight);
    game.newGame(sizes.columns, sizes.rows, sizes.sideColumns, sizes.sideRows);
    for (brel::Grid& grid : game.grids) grid.onLanded = gridLanded;
    startTimers();
    game.setActive(1);
    program.gameState = Playing;
    playSound(SoundStart);
}

void keepRecords(Records records) {
    program.records = std::move(records);
    program.recordRows.clear();
    for (size_t i = 0; i < program.records.games.size(); ++i)
        program.recordRows.push_back(
            formatRecordRow(static_cast<int>(i) + 1, program.records.games[i]));
}

void finishGame() {
    program.result.score = brel::score;
    Records records = std::move(program.records);
    program.result.rank = recordGame(records, recordOf(brel::score));
    keepRecords(std::move(records));
    if (program.result.rank == 1) playSound(SoundBest);
}

void pauseGame() {
    if (program.gameState != Playing) return;
    stopTimers();
    // What the timers queued before they stopped, a hidden tab's pile of drops among it, is never
    // applied: a pause stops the clock at the moment it began.
    kiv::event::drop_user_events();
    // A paused game is silent; its sounds go on where they stopped when play goes on.
    holdSounds(true);
    program.gameState = Paused;
}

void resumeGame() {
    if (program.gameState != Paused) return;
    // A timer callback that was running while its timer was removed may have queued one more.
    kiv::event::drop_user_events();
    startTimers();
    holdSounds(false);
    program.gameState = Playing;
}

void gridLanded() {
    if (game.allFull()) {
        program.gameState = GameOver;
        stopTimers();
        finishGame();
        return;
    }
    uint32_t next = nextGrid(game.activeIndex());
    // Only one full field is skipped; the one after it is taken even when full.
    if (next < 4 && game.grids[next].full) next = nextGrid(next);
    game.setActive(next);
}

int stopTimers() {
    int stopped = kiv::system::remove_timer(gravityTimer) != 0;
    stopped += kiv::system::remove_timer(tickTimer) != 0;
    gravityTimer = 0;
    tickTimer = 0;
    return stopped;
}

uint32_t nextGrid(uint32_t index) {
    static constexpr uint32_t kNext[4] = {2, 3, 1, 0};
    return index < 4 ? kNext[index] : index;
}

uint32_t gravityCallback(uint32_t /*interval*/, void* /*param*/) {
    kiv::event::post_user_event(GravityEvent);
    return gravityPeriod.load();
}

uint32_t tickCallback(uint32_t interval, void* /*param*/) {
    kiv::event::post_user_event(TickEvent);
    return interval;
}

void onTimerEvent(int32_t code) {
    // Events still queued when the game ended change nothing.
    if (program.gameState != Playing) return;
    if (code == GravityEvent) {
        game.drop();
        playLandingSounds(game.happened);
    } else if (code == TickEvent) {
        game.tick();
        playTickSounds(game.happened);
    }
    publishGravityPeriod();
}

}  // namespace fourfall

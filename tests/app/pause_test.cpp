// A paused game: time stands still in it, whatever the timers queued; only P, Return, Escape and
// the window's close reach it; it pauses by itself when the window is turned away; and its still
// frame is drawn once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "app/screens.h"
#include "assets/font_data.h"
#include "game/score.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "tests/app/window.h"

namespace {

using namespace fourfall;

// Everything of the game that play changes: every field's cells with their flash counters, its
// piece and fullness, the active field and the counters.
std::string snapshot() {
    std::ostringstream out;
    out << "active " << game.activeIndex() << "\n";
    for (const brel::Grid& grid : game.grids) {
        out << grid.columns << "x" << grid.rows << (grid.full ? " full" : "") << " piece "
            << grid.piece.x << "," << grid.piece.y << " type " << grid.piece.blockType << ":";
        for (const brel::Cell& block : grid.piece.blocks)
            out << " " << block.x << "," << block.y << "=" << block.color;
        out << "\n";
        for (uint32_t c = 0; c < grid.columns; ++c)
            for (uint32_t r = 0; r < grid.rows; ++r)
                out << grid.cells[c][r].color << "/" << grid.cells[c][r].counter << " ";
        out << "\n";
    }
    const brel::Score& s = brel::score;
    out << "score " << s.score << " cleared " << s.cleared << " level " << s.level << " interval "
        << s.interval << " colours " << s.colorCount << "\n";
    return out.str();
}

void pushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(what);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushTimerEvents(int count) {
    for (int n = 0; n < count; ++n) {
        ASSERT_TRUE(kiv::event::post_user_event(GravityEvent));
        ASSERT_TRUE(kiv::event::post_user_event(TickEvent));
    }
}

class Pause : public test::WindowTest {
  protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (assets.font.width == 0) {
            ASSERT_TRUE(assets.font.loadFont(fontData, fontDataSize));
        }
        kiv::random::seed(5);
        test::pushKey(SDLK_RETURN, true);
        ASSERT_TRUE(loopPass(*screen));
        ASSERT_EQ(program.gameState, Playing);
        // Something to keep: a flashing cell half way through its flashes, and a few points.
        game.grids[2].cells[3][7].color = brel::ClearingColor;
        game.grids[2].cells[3][7].counter = 4;
        brel::score.score = 42;
    }

    // One pass with a key pressed (and released, as a player's key is).
    bool press(SDL_Keycode sym) {
        test::pushKey(sym, true);
        test::pushKey(sym, false);
        return loopPass(*screen);
    }
};

TEST_F(Pause, TimeStandsStillWhilePausedAndGravityStartsAfreshAfter) {
    press(SDLK_p);
    ASSERT_EQ(program.gameState, Paused);
    const std::string atPause = snapshot();
    // The timers' events of a long absence, and the passes of it: none of them is applied.
    pushTimerEvents(300);
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(loopPass(*screen));
    EXPECT_EQ(program.gameState, Paused);
    // Playing on drops what the timers queued while paused, also behind the key that plays on.
    pushTimerEvents(300);
    test::pushKey(SDLK_p, true);
    pushTimerEvents(300);
    loopPass(*screen);
    EXPECT_EQ(program.gameState, Playing);
    EXPECT_EQ(snapshot(), atPause) << "the game moved while paused, or on playing on";

    // Gravity counts a whole period (a second at level 1) from playing on: no drop comes early.
    // A pass of a loaded machine may outlast the period: a drop seen after it counts only when it
    // came before the period was over.
    const uint32_t y = game.grids[game.activeIndex()].piece.y;
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 400) {
        loopPass(*screen);
        if (game.grids[game.activeIndex()].piece.y != y) {
            EXPECT_GE(SDL_GetTicks() - start, brel::FirstGravityPeriod)
                << "a drop came before its period";
            break;
        }
    }
    EXPECT_EQ(stopTimers(), 2) << "gravity and the tick run again after playing on";
}

TEST_F(Pause, AThousandPausesChangeNothing) {
    const std::string before = snapshot();
    stopTimers();
    resumeGame();  // does nothing while playing
    for (int n = 0; n < 1000; ++n) {
        pauseGame();
        ASSERT_EQ(program.gameState, Paused);
        resumeGame();
        ASSERT_EQ(program.gameState, Playing);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(kiv::system::running_timers(), 2) << "a pause left timers running";
    pauseGame();
    EXPECT_EQ(kiv::system::running_timers(), 0) << "a paused game has timers running";
    resumeGame();
    EXPECT_EQ(stopTimers(), 2) << "each pause removes the timers that playing on started";
    EXPECT_EQ(stopTimers(), 0);
}

TEST_F(Pause, WhatEachKeyDoesWhilePaused) {
    press(SDLK_p);
    const std::string atPause = snapshot();
    // Every other key does nothing: the arrows, space, letters, the pause's own release.
    for (SDL_Keycode sym : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_SPACE, SDLK_a, SDLK_m})
        EXPECT_TRUE(press(sym)) << sym;
    EXPECT_EQ(program.gameState, Paused);
    EXPECT_EQ(snapshot(), atPause);
    // A release still speeds the effects up again.
    assets.effects.blendFactor = 3.0f;
    test::pushKey(SDLK_a, false);
    loopPass(*screen);
    EXPECT_EQ(assets.effects.blendFactor, 1.0f);
    // Return plays on and does not also change the piece's shape.
    press(SDLK_RETURN);
    EXPECT_EQ(program.gameState, Playing);
    EXPECT_EQ(snapshot(), atPause);
    // Escape and the window's close end the program from a paused game too.
    press(SDLK_p);
    test::pushKey(SDLK_ESCAPE, true);
    EXPECT_FALSE(loopPass(*screen));
    test::pushQuit();
    EXPECT_FALSE(loopPass(*screen));
}

TEST_F(Pause, PDoesNothingOnTheStartAndGameOverScreens) {
    for (GameState screenState : {StartScreen, GameOver}) {
        stopTimers();
        program.gameState = screenState;
        press(SDLK_p);
        EXPECT_EQ(program.gameState, screenState);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        loopPass(*screen);
        EXPECT_EQ(program.gameState, screenState) << "losing the focus changes no other screen";
    }
}

// Losing the keyboard, being minimised and being hidden pause; the game never plays on by itself,
// not when the window comes back either.
TEST_F(Pause, TurningTheWindowAwayPauses) {
    const SDL_WindowEventID away[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                                      SDL_WINDOWEVENT_HIDDEN};
    for (SDL_WindowEventID what : away) {
        const std::string before = snapshot();
        pushWindowEvent(what);
        loopPass(*screen);
        EXPECT_EQ(program.gameState, Paused) << int{what};
        pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
        pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        loopPass(*screen);
        EXPECT_EQ(program.gameState, Paused) << int{what} << ": played on by itself";
        EXPECT_EQ(snapshot(), before);
        press(SDLK_p);
        ASSERT_EQ(program.gameState, Playing);
    }
}

// A browser may report a hidden tab only when it comes back: the drops the tab queued meanwhile
// wait in front of that news, and are dropped all the same.
TEST_F(Pause, ATurnAwayReportedLateDropsWhatWasQueuedBeforeIt) {
    const std::string before = snapshot();
    pushTimerEvents(300);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    loopPass(*screen);
    EXPECT_EQ(program.gameState, Paused);
    EXPECT_EQ(snapshot(), before) << "the hidden tab's drops were applied";
}

// The paused frame is drawn and shown once; later paused passes put nothing on the window until
// it says that what it showed was lost.
TEST_F(Pause, APausedFrameIsShownOnceAndAgainWhenTheWindowLostIt) {
    bool shown = false;
    loopPass(*screen, &shown);
    EXPECT_TRUE(shown) << "a frame of play";
    test::pushKey(SDLK_p, true);
    loopPass(*screen, &shown);
    EXPECT_TRUE(shown) << "the pass that pauses shows the paused frame";
    const std::vector<uint32_t> paused = test::shownFrame();
    std::fill(screen->buffer, screen->buffer + 1280 * 720, 0u);
    for (int n = 0; n < 3; ++n) {
        loopPass(*screen, &shown);
        EXPECT_FALSE(shown) << "pass " << n;
    }
    EXPECT_TRUE(std::all_of(screen->buffer, screen->buffer + 1280 * 720, [](uint32_t w) {
        return w == 0;
    })) << "a paused pass drew";
    EXPECT_TRUE(test::shownFrame() == paused);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    loopPass(*screen, &shown);
    EXPECT_TRUE(shown) << "the window lost its picture";
}

}  // namespace

// Between games: a game played to its end keeps its result and, when it places, goes into the
// kept games; N (or a pad's Start) starts the next game exactly as Return starts the first.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "app/sounds.h"
#include "app/user_folders.h"
#include "assets/font_data.h"
#include "game/score.h"
#include "kiv/random.h"
#include "tests/app/window.h"

namespace {

using namespace fourfall;

class NewGame : public test::WindowTest {
  protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (assets.font.width == 0) {
            ASSERT_TRUE(assets.font.loadFont(fontData, fontDataSize));
        }
        kiv::random::seed(7);
        press(SDLK_RETURN);
        ASSERT_EQ(program.gameState, Playing);
    }

    void press(SDL_Keycode sym) {
        test::pushKey(sym, true);
        test::pushKey(sym, false);
        loopPass(*screen);
    }

    // Ends the game in play as the last landing does: every field full, after a game that
    // went far enough to change every counter and the colours in play.
    void endGame(uint32_t points) {
        brel::score = brel::Score{points, 14, 700, 3, 7};
        for (brel::Grid& grid : game.grids) grid.full = true;
        gridLanded();
        ASSERT_EQ(program.gameState, GameOver);
    }

    static std::string keptFile() {
        std::ifstream in(recordsPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(NewGame, AFinishedGameIsKeptAndNStartsTheNextAsReturnStartedTheFirst) {
    endGame(1234);
    EXPECT_EQ(program.result.score.score, 1234u);
    EXPECT_EQ(program.result.score.level, 3u);
    EXPECT_EQ(program.result.score.cleared, 14u);
    EXPECT_EQ(program.result.rank, 1) << "the first game kept is the best";
    ASSERT_EQ(program.recordRows.size(), 1u);
    EXPECT_NE(keptFile().find("1234 3 14 "), std::string::npos) << keptFile();
    EXPECT_EQ(stopTimers(), 0) << "the end of the game stopped both timers";

    // Return, P and keys other than N do nothing on the game-over screen.
    for (SDL_Keycode sym : {SDLK_RETURN, SDLK_p, SDLK_SPACE, SDLK_LEFT, SDLK_a}) {
        press(sym);
        EXPECT_EQ(program.gameState, GameOver) << sym;
    }
    press(SDLK_n);
    ASSERT_EQ(program.gameState, Playing);
    const brel::Score& s = brel::score;
    EXPECT_EQ(s.score, 0u);
    EXPECT_EQ(s.cleared, 0u);
    EXPECT_EQ(s.level, 1u);
    EXPECT_EQ(s.interval, brel::FirstGravityPeriod);
    EXPECT_EQ(s.colorCount, brel::Score{}.colorCount) << "the colours of the last game stayed";
    EXPECT_EQ(game.activeIndex(), 1u);
    for (const brel::Grid& grid : game.grids) {
        EXPECT_FALSE(grid.full);
        for (uint32_t c = 0; c < grid.columns; ++c)
            for (uint32_t r = 0; r < grid.rows; ++r) EXPECT_EQ(grid.cells[c][r].color, 0u);
        EXPECT_NE(grid.piece.blocks[0].color, 0u) << "no new piece";
    }
    EXPECT_EQ(stopTimers(), 2) << "gravity and the tick run once each";
    EXPECT_EQ(stopTimers(), 0);
}

// Where each game in turn places: first, among the kept (behind the new best), or nowhere; the
// table holds the ten best.
TEST_F(NewGame, TheResultSaysWhereTheGamePlaced) {
    Records ten;
    for (uint32_t n = 0; n < 10; ++n) ten.games.push_back({1000 - n * 100, 2, 10, "2026-12-01"});
    keepRecords(ten);
    const struct {
        uint32_t points;
        int rank;
    } cases[] = {{5000, 1}, {650, 6}, {100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        beginSoundPass();
        endGame(c.points);
        EXPECT_EQ(program.result.rank, c.rank);
        EXPECT_EQ(startedInThisPass(SoundBest), c.rank == 1) << "a new best has a sound of its own";
        EXPECT_EQ(program.records.games.size(), 10u);
        EXPECT_EQ(program.recordRows.size(), 10u);
        press(SDLK_AUDIOPLAY);  // a pad's Start
        ASSERT_EQ(program.gameState, Playing);
    }
}

// Quitting is not finishing: a game left with Escape keeps nothing. N does nothing on the start
// screen, in play or when paused.
TEST_F(NewGame, QuittingKeepsNothingAndNIsOnlyForTheGameOverScreen) {
    press(SDLK_n);
    EXPECT_EQ(program.gameState, Playing);
    EXPECT_EQ(stopTimers(), 2) << "N in play started a game again";
    press(SDLK_p);
    resumeGame();
    press(SDLK_p);
    ASSERT_EQ(program.gameState, Paused);
    press(SDLK_n);
    EXPECT_EQ(program.gameState, Paused);
    test::pushKey(SDLK_ESCAPE, true);
    EXPECT_FALSE(loopPass(*screen));
    EXPECT_TRUE(program.records.games.empty());
    EXPECT_EQ(keptFile(), "");
    resetProgramState();
    press(SDLK_n);
    EXPECT_EQ(program.gameState, StartScreen);
}

}  // namespace

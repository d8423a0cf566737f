// tests/game/game_test.cpp: the board: its start, the active field and gravity.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/score.h"
#include "kiv/random.h"
#include "tests/game/field.h"

namespace brel {
namespace {

class Board : public test::ModelTest {};

int landings = 0;
void countLanding() {
    ++landings;
}

TEST_F(Board, StartsWithFourEmptyFieldsAndFieldZeroActive) {
    const Game game;
    EXPECT_EQ(game.activeIndex(), 0u);
    for (const Grid& grid : game.grids) {
        EXPECT_EQ(grid.cells, nullptr);
        EXPECT_EQ(grid.orientation, 5);
    }
}

TEST_F(Board, SetActiveStoresTheIndex) {
    Game game;
    for (uint32_t index : {3u, 1u, 2u, 0u}) {
        game.setActive(index);
        EXPECT_EQ(game.activeIndex(), index);
        EXPECT_EQ(game.active, index);
    }
}

TEST_F(Board, NewGameSetsUpFourFieldsAndResetsTheScore) {
    score = Score{7, 40, 300, 8, 7};
    Game game;
    game.setActive(3);
    // A finished game's leftovers: the new game must not see them.
    game.grids[0].create(5, 5);
    game.grids[0].cells[2][2].color = 4;
    game.grids[0].full = true;

    kiv::random::seed(42);
    game.newGame(40, 22, 20, 22);

    struct Setup {
        uint32_t columns, rows;
        int32_t orientation;
    };
    const Setup setup[4] = {{40, 22, 2}, {40, 22, 3}, {20, 22, 0}, {20, 22, 1}};
    // The pieces are dealt in field order, with the colours in play.
    kiv::random::seed(42);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Grid& grid = game.grids[i];
        EXPECT_EQ(grid.columns, setup[i].columns);
        EXPECT_EQ(grid.rows, setup[i].rows);
        EXPECT_EQ(grid.orientation, setup[i].orientation);
        EXPECT_FALSE(grid.full);
        for (uint32_t c = 0; c < grid.columns; ++c) {
            for (uint32_t r = 0; r < grid.rows; ++r) ASSERT_EQ(grid.cells[c][r].color, 0u);
        }
        EXPECT_EQ(grid.piece.x, setup[i].columns / 2);
        EXPECT_EQ(grid.piece.y, 0u);
        GameBlock dealt;
        dealt.randomize(7);
        EXPECT_EQ(grid.piece.blockType, dealt.blockType);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(grid.piece.blocks[b].color, dealt.blocks[b].color);
    }
    EXPECT_EQ(game.activeIndex(), 1u);
    EXPECT_EQ(score.score, 0u);
    EXPECT_EQ(score.cleared, 0u);
    EXPECT_EQ(score.level, 1u);
    EXPECT_EQ(score.interval, 1000u);
    // The number of colours is not part of the reset.
    EXPECT_EQ(score.colorCount, 7u);
}

TEST_F(Board, NewGameOnAFreshBoardCallsNoListener) {
    landings = 0;
    Game game;
    game.newGame(40, 22, 20, 22);
    EXPECT_EQ(landings, 0);
    for (const Grid& grid : game.grids) EXPECT_EQ(grid.onLanded, nullptr);
}

TEST_F(Board, DropStepsOnlyTheActiveField) {
    kiv::random::seed(8);
    Game game;
    game.newGame(40, 22, 20, 22);
    for (Grid& grid : game.grids) grid.onLanded = countLanding;
    landings = 0;
    game.setActive(2);
    game.drop();
    game.drop();
    EXPECT_EQ(game.grids[2].piece.y, 2u);
    for (uint32_t i : {0u, 1u, 3u}) EXPECT_EQ(game.grids[i].piece.y, 0u) << i;
    // Every field, the last one too, falls while it is the active one.
    for (uint32_t i : {0u, 1u, 3u}) {
        game.setActive(i);
        game.drop();
        EXPECT_EQ(game.grids[i].piece.y, 1u) << i;
    }
    EXPECT_EQ(game.grids[2].piece.y, 2u);
    game.setActive(2);

    // A piece in the active field's last row lands at the next drop and calls back.
    test::placeShape(game.grids[2].piece, 1, 4, 21);
    game.drop();
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(game.grids[2].cells[4][21].color, 1u);
    EXPECT_EQ(game.grids[2].piece.y, 0u);
    EXPECT_EQ(game.grids[2].piece.x, 10u);
}

// Gravity before a game has started finds no matrix and changes nothing.
TEST_F(Board, DropBeforeAnyGameDoesNothing) {
    Game game;
    game.setActive(1);
    game.drop();
    EXPECT_EQ(game.grids[1].piece.y, 0u);
    EXPECT_EQ(game.grids[1].cells, nullptr);
}

}  // namespace
}  // namespace brel

// tests/game/dump_test.cpp: the text dumps of the model's records.
#include <sstream>

#include <gtest/gtest.h>

#include "game/dump.h"
#include "tests/game/field.h"

namespace brel {
namespace {

// Works for any record with a stream operator, and returns the exact text, line ends included.
template <typename T>
std::string dump(const T& record) {
    std::ostringstream out;
    out << record;
    return out.str();
}

TEST(Dump, Cell) {
    // The fourth value, 6 here, does not appear in the output.
    EXPECT_EQ(dump(Cell{1, 0, 3, 6}), "Block [1,0] = 3\n");
    EXPECT_EQ(dump(Cell{0, 3, 254, 0}), "Block [0,3] = 254\n");
}

TEST(Dump, GameBlock) {
    GameBlock piece;
    piece.setBlockType(1);
    // The origin appears only in the header: the last block prints as [3,0], not as [23,0].
    piece.x = 20;
    piece.y = 0;
    const uint32_t colours[] = {3, 1, 4, 1};
    for (int i = 0; i < 4; ++i) piece.blocks[i].color = colours[i];
    EXPECT_EQ(dump(piece),
              "Game Block {20,0} = {\n"
              "Block [0,0] = 3\n"
              "Block [1,0] = 1\n"
              "Block [2,0] = 4\n"
              "Block [3,0] = 1\n"
              "\n};\n");
}

TEST(Dump, GridShowsColoursOnlyRowByRow) {
    Grid grid;
    test::draw(grid, {"...", "..5"});
    // A counter and a position that differ from the defaults must leave the dump unchanged. The
    // first index is the column, so this is the cell drawn as 5.
    grid.cells[2][1].counter = 3;
    grid.cells[2][1].x = 1;
    EXPECT_EQ(dump(grid), "0 0 0 \n0 0 5 \n");
    grid.cells[0][0].color = ClearingColor;
    EXPECT_EQ(dump(grid), "254 0 0 \n0 0 5 \n");
}

// A field without cells still gets its header and the blank line after it.
TEST(Dump, GameWithoutMatricesGivesOnlyTheHeaders) {
    const Game game;
    EXPECT_EQ(dump(Grid{}), "");
    EXPECT_EQ(dump(game), "Grid: 0\n\nGrid: 1\n\nGrid: 2\n\nGrid: 3\n\n");
}

TEST(Dump, GameShowsEachFieldUnderItsHeader) {
    Game game;
    test::draw(game.grids[1], {"12"});
    test::draw(game.grids[3], {"#", "."});
    EXPECT_EQ(dump(game), "Grid: 0\n\nGrid: 1\n1 2 \n\nGrid: 2\n\nGrid: 3\n254 \n0 \n\n");
}

TEST(Dump, ScoreAndChaining) {
    Score s;
    s.score = 12;
    s.cleared = 3;
    // The level is set so that the test would notice it in the output, which holds only the score
    // and the cleared count.
    s.level = 9;
    EXPECT_EQ(dump(s), "Score of: 12 : 3\n");
    std::ostringstream out;
    // Chaining needs each operator to return the stream it was given.
    out << s << Cell{2, 1, 7, 0} << s;
    EXPECT_EQ(out.str(), "Score of: 12 : 3\nBlock [2,1] = 7\nScore of: 12 : 3\n");
}

}  // namespace
}  // namespace brel

// tests/game/grid_test.cpp: a field's storage: creation, re-creation, emptying, release.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/grid.h"
#include "tests/game/field.h"

namespace brel {
namespace {

// Does nothing when called; the tests only compare its address, to show that create() leaves the
// callback pointer alone.
void listener() {}

TEST(Grid, StartsWithoutMatrixAndUnoriented) {
    const Grid grid;
    EXPECT_EQ(grid.cells, nullptr);
    EXPECT_EQ(grid.columns, 0u);
    EXPECT_EQ(grid.rows, 0u);
    EXPECT_EQ(grid.orientation, 5);
    EXPECT_FALSE(grid.full);
    EXPECT_EQ(grid.onLanded, nullptr);
    EXPECT_EQ(grid.piece.blockType, 0u);
}

TEST(Grid, CreateGivesAnEmptyMatrixAndResetsTheFieldButNotPieceOrListener) {
    Grid grid;
    grid.create(6, 6);
    grid.cells[5][5] = Cell{1, 2, 3, 4};
    grid.cells[0][0] = Cell{0, 0, ClearingColor, 6};
    grid.orientation = 2;
    grid.full = true;
    grid.onLanded = listener;
    test::placeShape(grid.piece, 3, 2, 4);

    // A different size: the old matrix goes first (the leak checker watches this).
    grid.create(40, 22);
    EXPECT_EQ(grid.columns, 40u);
    EXPECT_EQ(grid.rows, 22u);
    EXPECT_EQ(grid.orientation, 5);
    EXPECT_FALSE(grid.full);
    EXPECT_EQ(grid.onLanded, listener);
    EXPECT_EQ(grid.piece.blockType, 3u);
    EXPECT_EQ(grid.piece.x, 2u);
    for (uint32_t i = 0; i < 40; ++i) {
        for (uint32_t j = 0; j < 22; ++j) {
            const Cell& cell = grid.cells[i][j];
            // One sum covers four fields, and ASSERT stops at the first bad cell rather than
            // reporting up to 40 * 22 = 880 of them.
            ASSERT_EQ(cell.x + cell.y + cell.color + cell.counter, 0u) << i << "," << j;
        }
    }
    grid.create(3, 2);
    EXPECT_EQ(test::picture(grid), (test::Picture{"...", "..."}));
}

TEST(Grid, ClearCellsZeroesEveryFieldOfEveryCell) {
    Grid grid;
    test::draw(grid, {"12#", "4#6"});
    // The matrix is indexed column first, the drawn rows row first: cells[1][0] is the 2 of "12#",
    // cells[2][1] the 6 and cells[0][1] the 4 of "4#6".
    grid.cells[1][0].counter = 5;
    grid.cells[2][1].x = 3;
    grid.cells[0][1].y = 2;
    grid.orientation = 1;
    grid.clearCells();
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 2; ++j) {
            const Cell& cell = grid.cells[i][j];
            EXPECT_EQ(cell.x + cell.y + cell.color + cell.counter, 0u) << i << "," << j;
        }
    }
    // clearCells() touches the matrix alone, whereas create() would have put the orientation back
    // to 5.
    EXPECT_EQ(grid.orientation, 1);
}

// Under the address sanitizer a missing or doubled release fails this test.
TEST(Grid, DestroyingFieldsWithAndWithoutMatrixIsSafe) {
    { Grid never; }
    {
        // Only one of the four fields gets a matrix, so destroying the board has to release one
        // and pass over three null pointers.
        Game game;
        game.grids[2].create(20, 22);
        EXPECT_EQ(game.activeIndex(), 0u);
    }
}

}  // namespace
}  // namespace brel

// tests/game/moves_test.cpp: moving, shape changes, stepping, landing and spawning a piece.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/grid.h"
#include "kiv/random.h"
#include "tests/game/field.h"

namespace brel {
namespace {

using test::Picture;

const Picture empty6 = {"......", "......", "......", "......", "......", "......"};

// Types are 1 for a lying bar, 2 for a standing bar, 3 for a square and 0 for no shape yet; x and
// y are the origin, the piece's top left cell. A refused move is written as a result equal to the
// start.
struct MoveCase {
    const char* name;
    Picture field;
    uint32_t type, x, y;
    uint32_t direction;
    uint32_t wantX, wantY, wantType;
};

class Moves : public test::ModelTest, public testing::WithParamInterface<MoveCase> {};

class PieceMoves : public test::ModelTest {};

// A move changes only the piece's origin or shape, never the matrix.
TEST_P(Moves, ChangeOnlyWhatTheRulesAllow) {
    const MoveCase& c = GetParam();
    Grid grid;
    test::draw(grid, c.field);
    test::placeShape(grid.piece, c.type, c.x, c.y);
    grid.move(c.direction);
    EXPECT_EQ(grid.piece.x, c.wantX);
    EXPECT_EQ(grid.piece.y, c.wantY);
    EXPECT_EQ(grid.piece.blockType, c.wantType);
    // The piece is kept apart from the matrix until it lands, so even an accepted move must leave
    // the picture as drawn.
    EXPECT_EQ(test::picture(grid), c.field);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(LeftAndRight, Moves, testing::Values(
    MoveCase{"LeftFree", empty6, 1, 1, 2, MoveLeft, 0, 2, 1},
    MoveCase{"LeftFromColumnZero", empty6, 2, 0, 0, MoveLeft, 0, 0, 2},
    MoveCase{"LeftIntoOccupiedCornerCell", {"1.....", "......", "......", "......", "......", "......"},
             1, 1, 0, MoveLeft, 1, 0, 1},
    MoveCase{"LeftIntoClearingCell", {"......", "......", "......", "#.....", "......", "......"},
             2, 1, 0, MoveLeft, 1, 0, 2},
    MoveCase{"LeftPastCellsBesideNoBlock", {"......", "......", "......", "......", "5.....", "5....."},
             2, 1, 0, MoveLeft, 0, 0, 2},
    MoveCase{"LeftFromTheLastRow", empty6, 1, 2, 5, MoveLeft, 1, 5, 1},
    MoveCase{"LeftFromBelowTheField", empty6, 1, 2, 6, MoveLeft, 2, 6, 1},
    MoveCase{"RightFree", empty6, 3, 1, 1, MoveRight, 2, 1, 3},
    MoveCase{"RightIntoOccupiedCell", {"......", "....3.", "......", "......", "......", "......"},
             3, 2, 0, MoveRight, 2, 0, 3},
    MoveCase{"RightWithBarOnTheLastRow", empty6, 1, 0, 5, MoveRight, 0, 5, 1},
    MoveCase{"RightWithStandingBarOnTheLastRow", empty6, 2, 1, 2, MoveRight, 1, 2, 2},
    MoveCase{"RightWithSquareOnTheLastRow", empty6, 3, 1, 4, MoveRight, 1, 4, 3},
    MoveCase{"RightWithSquareAboveTheLastRow", empty6, 3, 1, 3, MoveRight, 2, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// In a 6 by 6 field the origin may change shape up to column 2 and row 2.
INSTANTIATE_TEST_SUITE_P(ChangeShape, Moves, testing::Values(
    MoveCase{"BarToStandingBar", empty6, 1, 2, 2, ChangeShape, 2, 2, 2},
    MoveCase{"StandingBarToSquare", empty6, 2, 0, 1, ChangeShape, 0, 1, 3},
    MoveCase{"SquareToBar", empty6, 3, 2, 0, ChangeShape, 2, 0, 1},
    MoveCase{"NoShapeYetToBar", empty6, 0, 0, 0, ChangeShape, 0, 0, 1},
    MoveCase{"InThirdLastColumn", empty6, 3, 3, 0, ChangeShape, 3, 0, 3},
    MoveCase{"InLastColumnButOne", empty6, 2, 4, 0, ChangeShape, 4, 0, 2},
    MoveCase{"InThirdLastRow", empty6, 3, 0, 3, ChangeShape, 0, 3, 3},
    MoveCase{"InLastRow", empty6, 1, 0, 5, ChangeShape, 0, 5, 1},
    MoveCase{"CellBelowABlock", {"......", "..7...", "......", "......", "......", "......"},
             1, 0, 0, ChangeShape, 0, 0, 1},
    MoveCase{"ClearingCellBelowOrigin", {"......", "#.....", "......", "......", "......", "......"},
             1, 0, 0, ChangeShape, 0, 0, 1},
    MoveCase{"CellBelowAndBeyondTheLastBlock", {"......", "....2.", "......", "......", "......", "......"},
             1, 0, 0, ChangeShape, 0, 0, 1},
    MoveCase{"CellsOfTheNewShapeAreNotLookedAt", {"......", "......", "......", "1.....", "......", "......"},
             1, 0, 0, ChangeShape, 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers outside the known directions are ignored. The direction is unsigned, so 0xFFFFFFFF is
// its largest value, not -1.
INSTANTIATE_TEST_SUITE_P(OtherDirections, Moves, testing::Values(
    MoveCase{"Five", empty6, 1, 1, 1, 5, 1, 1, 1},
    MoveCase{"Six", empty6, 3, 1, 1, 6, 1, 1, 3},
    MoveCase{"Large", empty6, 2, 1, 1, 0xFFFFFFFFu, 1, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// How far each shape reaches across a real 40-column field: a standing bar never gets to the
// last column, while the lying bar and the square do.
TEST_F(PieceMoves, EachShapeReachesItsEdges) {
    // The last origin follows from the width: a lying bar at 36 covers columns 36 to 39 and a
    // square at 38 covers 38 and 39. A standing bar is one column wide but stops at 38 as well.
    struct Reach {
        uint32_t columns, type, lastOrigin;
    };
    for (const Reach r : {Reach{40, 1, 36}, Reach{40, 2, 38}, Reach{40, 3, 38}, Reach{20, 1, 16},
                          Reach{20, 2, 18}, Reach{20, 3, 18}}) {
        SCOPED_TRACE(testing::Message() << r.columns << " columns, type " << r.type);
        Grid grid;
        grid.create(r.columns, 22);
        // Row 5 of 22 keeps even the standing bar, which covers rows 5 to 8, clear of the last
        // row, where moves to the right are refused.
        test::placeShape(grid.piece, r.type, r.columns / 2, 5);
        // Asks for more moves than there is room for. From column 20 a lying bar needs 16 to reach
        // 36, and the other 24 have to be refused without moving it.
        for (uint32_t i = 0; i < r.columns; ++i) grid.move(MoveRight);
        EXPECT_EQ(grid.piece.x, r.lastOrigin);
        // Again as many moves as columns, enough to come back from any last origin and then push
        // against column 0.
        for (uint32_t i = 0; i < r.columns; ++i) grid.move(MoveLeft);
        EXPECT_EQ(grid.piece.x, 0u);
        EXPECT_EQ(grid.piece.y, 5u);
    }
}

TEST_F(PieceMoves, ShapeChangesUpToFourCellsFromTheFarEdgesOfARealField) {
    // A change is allowed while the origin plus 4 stays within the field: 36 + 4 = 40 columns and
    // 18 + 4 = 22 rows pass, 37 and 19 do not. The limit is the same for each shape, even for one
    // that needs less room.
    struct Spot {
        uint32_t type, x, y, wantType;
    };
    for (const Spot s :
         {Spot{2, 36, 0, 3}, Spot{2, 37, 0, 2}, Spot{1, 0, 18, 2}, Spot{1, 0, 19, 1}}) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        Grid grid;
        grid.create(40, 22);
        test::placeShape(grid.piece, s.type, s.x, s.y);
        grid.move(ChangeShape);
        EXPECT_EQ(grid.piece.blockType, s.wantType);
    }
}

TEST_F(PieceMoves, CycleColorsWorksAnywhereEvenInAFullField) {
    Grid grid;
    test::draw(grid, empty6);
    grid.full = true;
    // A standing bar in the last column with its lowest block in the last row: a change of shape
    // would be refused here, but cycling looks at neither position nor room.
    test::placeShape(grid.piece, 2, 5, 2);
    grid.move(CycleColors);
    // The blocks start with colours 1, 2, 3, 4. The first now has the second's colour and the last
    // has taken the first's.
    EXPECT_EQ(grid.piece.blocks[0].color, 2u);
    EXPECT_EQ(grid.piece.blocks[3].color, 1u);
    EXPECT_EQ(grid.piece.x, 5u);
}

// What the landing callback saw of its field when it was called.
struct Landing {
    int calls = 0;
    uint32_t x = 0, y = 0, type = 0;
    bool full = false;
};
// The callback takes no arguments, so what it saw and the field it looks at are kept in these two
// variables.
Landing landing;
const Grid* watched = nullptr;

// Copies the values at the moment of the call. This lets the tests check the order inside a
// landing: the new piece, or the full flag, has to be in place before the callback runs.
void recordLanding() {
    landing.calls += 1;
    landing.x = watched->piece.x;
    landing.y = watched->piece.y;
    landing.type = watched->piece.blockType;
    landing.full = watched->full;
}

class Landings : public test::ModelTest {
  protected:
    void SetUp() override {
        test::ModelTest::SetUp();
        // The record outlives each test, so it starts afresh here; the call counts below are
        // exact.
        landing = Landing{};
        grid.onLanded = recordLanding;
        watched = &grid;
        // A landing draws the next piece at random; a fixed seed makes every test of this fixture
        // repeatable.
        kiv::random::seed(5);
    }
    // The field is a member of the fixture and is destroyed with it, so the pointer is dropped
    // first.
    void TearDown() override { watched = nullptr; }
    Grid grid;
};

TEST_F(Landings, AFreePieceFallsOneRow) {
    test::draw(grid, empty6);
    test::placeShape(grid.piece, 3, 1, 2);
    grid.move(StepDown);
    EXPECT_EQ(grid.piece.y, 3u);
    EXPECT_EQ(grid.piece.x, 1u);
    // The picture shows the matrix alone, and a falling piece is not in it.
    EXPECT_EQ(test::picture(grid), empty6);
    EXPECT_EQ(landing.calls, 0);
}

// A bar lying in one row falls from every row above the last, the one just above it too, and
// lands only in the last row.
TEST_F(Landings, AFreePieceFallsAllTheWayToTheLastRow) {
    test::draw(grid, empty6);
    test::placeShape(grid.piece, 1, 1, 0);
    // Five steps take the bar from row 0 to row 5. ASSERT ends the test at the first early
    // landing, since later steps would then be moving another piece.
    for (uint32_t y = 1; y < 6; ++y) {
        grid.step();
        ASSERT_EQ(grid.piece.y, y);
        ASSERT_EQ(landing.calls, 0) << "landed above the last row, from row " << y - 1;
    }
    // The sixth step finds no row below the bar. Only now are its blocks written into the matrix,
    // at columns 1 to 4.
    grid.step();
    EXPECT_EQ(landing.calls, 1);
    EXPECT_EQ(test::picture(grid)[5], ".1234.");
}

// Each case lands a bar lying in row 2 of a 6 by 6 field, whose piece is then written into
// row 2: whatever stops any one block lands the whole piece.
TEST_F(Landings, AnyStoppedBlockLandsThePiece) {
    struct Stop {
        const char* name;
        Picture field;
        uint32_t y;
        Picture want;
    };
    // In the first two cases a single cell lies under one end of the bar while the other three
    // blocks could still fall. A clearing cell stops a block as a coloured one does.
    const Stop stops[] = {
        {"CellUnderLastBlock",
         {"......", "......", "......", "...5..", "......", "......"},
         2,
         {"......", "......", "1234..", "...5..", "......", "......"}},
        {"ClearingCellUnderFirstBlock",
         {"......", "......", "......", "#.....", "......", "......"},
         2,
         {"......", "......", "1234..", "#.....", "......", "......"}},
        {"LastRow", empty6, 5, {"......", "......", "......", "......", "......", "1234.."}},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        // Each round counts its own landing, so the record is reset before the step.
        landing = Landing{};
        test::draw(grid, s.field);
        // The landing of the round before replaced the piece by a random one, so the bar has to be
        // placed again.
        test::placeShape(grid.piece, 1, 0, s.y);
        grid.step();
        EXPECT_EQ(test::picture(grid), s.want);
        EXPECT_EQ(landing.calls, 1);
        EXPECT_FALSE(grid.full);
        // The next piece enters at the middle column of row 0.
        EXPECT_EQ(landing.x, 3u);
        // The callback already sees the next piece, not the landed one, because spawning comes
        // before the call.
        EXPECT_EQ(landing.y, 0u);
        // The shape is random, so the test checks just that there is one; 0 would mean no shape.
        EXPECT_GE(landing.type, 1u);
    }
}

TEST_F(Landings, ALandingOverwritesWhatLiesUnderThePiece) {
    test::draw(grid, {"......", "......", "......", "......", "77#...", "7....."});
    // Gives the cell to be overwritten a running counter, so that a landing which set only the
    // colour would leave the 5 behind.
    grid.cells[2][4].counter = 5;
    test::placeShape(grid.piece, 3, 1, 4);
    // Called directly, without step(). It writes all four blocks and does not look at what the
    // cells held. The square's blocks run down the left column and up the right one: 1 and 2 on
    // the left, 3 and 4 on the right.
    grid.placePiece();
    EXPECT_EQ(test::picture(grid),
              (Picture{"......", "......", "......", "......", "714...", "723..."}));
    // The cell keeps the block record: its offsets, its colour and a zero counter.
    const Cell& corner = grid.cells[2][4];
    // The offsets are those of the block from the piece's origin: origin (1, 4) plus (1, 0) is the
    // cell at column 2, row 4.
    EXPECT_EQ(corner.x, 1u);
    EXPECT_EQ(corner.y, 0u);
    EXPECT_EQ(corner.color, 4u);
    EXPECT_EQ(corner.counter, 0u);
    EXPECT_EQ(grid.cells[1][5].y, 1u);
}

// A block landing in row 0 or 1 fills the field: no new piece, but the callback still runs.
TEST_F(Landings, FullFromRowsZeroAndOne) {
    struct Case {
        uint32_t type, y;
        bool full;
    };
    // What counts is the row of the highest block. A standing bar from row 1 covers rows 1 to 4
    // and still fills the field, while a square whose top lies in row 2 does not.
    for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, false}, Case{3, 0, true},
                         Case{2, 1, true}, Case{3, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at row " << c.y);
        landing = Landing{};
        // Rows covered by each type, indexed by the type: 1 for the lying bar, 4 for the standing
        // bar, 2 for the square. No case uses type 0.
        const uint32_t height[] = {0, 1, 4, 2};
        Picture field = empty6;
        // Puts a full row directly under the piece so that one step lands it. The standing bar at
        // row 1 needs row 1 + 4 = 5, the last one there is.
        field[c.y + height[c.type]] = "666666";
        test::draw(grid, field);
        test::placeShape(grid.piece, c.type, 1, c.y);
        grid.step();
        EXPECT_EQ(grid.full, c.full);
        EXPECT_EQ(landing.calls, 1);
        // The flag has to be set before the callback runs, since a listener may read it there.
        EXPECT_EQ(landing.full, c.full);
        if (c.full) {
            // The landed piece stays where it came to rest, its blocks also in the matrix.
            EXPECT_EQ(grid.piece.x, 1u);
            EXPECT_EQ(grid.piece.y, c.y);
            EXPECT_EQ(grid.piece.blockType, c.type);
            // The colour placed by the test is still there, so no new piece was drawn over the
            // landed one.
            EXPECT_EQ(grid.piece.blocks[0].color, 1u);
        } else {
            EXPECT_EQ(grid.piece.x, 3u);
            EXPECT_EQ(grid.piece.y, 0u);
        }
        // Holds in both outcomes: the landed blocks are written into the matrix whether or not the
        // field fills.
        EXPECT_EQ(grid.cells[1][c.y].color, 1u);
    }
}

TEST_F(Landings, SpawnPutsARandomPieceAtTheMiddleColumnThenCallsBack) {
    // spawn() takes its number of colours from the shared score; with 2, no block may have a
    // colour above 2.
    score.colorCount = 2;
    // The odd width shows that the middle is rounded down: 40 gives 20, 20 gives 10 and 7 gives 3.
    for (const uint32_t columns : {40u, 20u, 7u}) {
        SCOPED_TRACE(columns);
        landing = Landing{};
        grid.create(columns, 22);
        // A row other than 0, so that the checks below prove spawn() sets the row and does not
        // just find it at 0.
        grid.piece.y = 9;
        grid.spawn();
        EXPECT_EQ(landing.calls, 1);
        EXPECT_EQ(landing.x, columns / 2);
        EXPECT_EQ(landing.y, 0u);
        EXPECT_EQ(grid.piece.x, columns / 2);
        EXPECT_EQ(grid.piece.y, 0u);
        for (const Cell& block : grid.piece.blocks) EXPECT_LE(block.color, 2u);
    }
    // The draw follows the seeded generator.
    kiv::random::seed(77);
    grid.spawn();
    GameBlock same;
    kiv::random::seed(77);
    // Drawing from the same seed with the same number of colours gives the same piece only if
    // spawn() takes nothing else from the generator first. An extra draw there would shift the
    // sequence and fail this comparison.
    same.randomize(2);
    EXPECT_EQ(grid.piece.blockType, same.blockType);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.piece.blocks[i].color, same.blocks[i].color);
}

TEST_F(Landings, SpawnWithoutListenerOrInAFullField) {
    grid.create(40, 22);
    // The listener is optional: without one, spawn() still places the piece and skips the call.
    grid.onLanded = nullptr;
    grid.spawn();
    EXPECT_EQ(grid.piece.x, 20u);
    EXPECT_EQ(landing.calls, 0);

    grid.onLanded = recordLanding;
    grid.full = true;
    // Set away from the middle column and row 0, so that a new piece would show in its position.
    test::placeShape(grid.piece, 2, 4, 1);
    // In a full field the piece stays as it is, but the callback still runs, so a listener that
    // passes play on is told even then.
    grid.spawn();
    EXPECT_EQ(landing.calls, 1);
    EXPECT_EQ(grid.piece.x, 4u);
    EXPECT_EQ(grid.piece.y, 1u);
    EXPECT_EQ(grid.piece.blockType, 2u);
}

TEST_F(Landings, SteppingAFieldWithoutMatrixDoesNothing) {
    test::placeShape(grid.piece, 1, 0, 0);
    // With no matrix the step ends before moving the piece or landing it. Otherwise the bar would
    // be in row 1 or the callback would have run.
    grid.step();
    EXPECT_EQ(grid.piece.y, 0u);
    EXPECT_EQ(landing.calls, 0);
}

}  // namespace
}  // namespace brel

// tests/game/match_test.cpp: finding and awarding groups, the clearing animation, the level
// steps, and loose cells settling.
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/grid.h"
#include "game/score.h"
#include "kiv/random.h"
#include "tests/game/field.h"

namespace brel {
namespace {

using test::Picture;

// Pictures list rows from the top, with '.' for an empty cell, a digit for a colour and '#' for a
// clearing cell. Points equal the number of cells marked. Clears count awards: the first four
// cells of a run make one, the fifth and the sixth one more each, so a run of six gives 6 points
// and 3 clears.
struct MatchCase {
    const char* name;
    Picture before;
    Picture after;
    uint32_t points;
    uint32_t clears;
};

class Matches : public test::ModelTest, public testing::WithParamInterface<MatchCase> {};

// One update of a field, starting from level 1 with no clears yet.
TEST_P(Matches, MarkAndAwardEachGroupOnce) {
    const MatchCase& c = GetParam();
    Grid grid;
    test::draw(grid, c.before);
    // update() marks and awards but moves nothing, so a square hanging in the top left corner is
    // marked where it is. Falling is the work of settle().
    grid.update();
    EXPECT_EQ(test::picture(grid), c.after);
    // A group awarded twice would show here even if the picture were right, since marking a cell
    // again leaves it looking the same.
    EXPECT_EQ(score.score, c.points);
    EXPECT_EQ(score.cleared, c.clears);
    // Every marked cell starts its clearing at zero.
    for (uint32_t i = 0; i < grid.columns; ++i) {
        // Pictures are indexed row first and the matrix column first, hence [j][i] beside [i][j].
        for (uint32_t j = 0; j < grid.rows; ++j) {
            // Picks out the cells marked by this very update. Cells drawn as '#' were clearing
            // already, and the same update counts them on.
            if (c.before[j][i] != '#' && c.after[j][i] == '#') {
                EXPECT_EQ(grid.cells[i][j].counter, 0u) << i << "," << j;
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, Matches, testing::Values(
    MatchCase{"FourAcross",
              {"......", "......", "......", "......", "......", "211113"},
              {"......", "......", "......", "......", "......", "2####3"}, 4, 1},
    MatchCase{"FourAcrossAtTheLastColumn",
              {"......", "......", "......", "......", "......", "..2222"},
              {"......", "......", "......", "......", "......", "..####"}, 4, 1},
    MatchCase{"FiveAcross",
              {"......", "......", "......", "......", "......", "111112"},
              {"......", "......", "......", "......", "......", "#####2"}, 5, 2},
    MatchCase{"SixAcross",
              {"......", "......", "......", "......", "......", "444444"},
              {"......", "......", "......", "......", "......", "######"}, 6, 3},
    MatchCase{"SevenAcrossKeepsTheSeventh",
              {"........", "........", "........", "........", "77777772"},
              {"........", "........", "........", "........", "######72"}, 6, 3},
    MatchCase{"BrokenRunClearsOnlyTheFour",
              {"......", "......", "......", "......", "......", "111121"},
              {"......", "......", "......", "......", "......", "####21"}, 4, 1},
    MatchCase{"ThreeAndAClearingCell",
              {"......", "......", "......", "......", "......", "111#.."},
              {"......", "......", "......", "......", "......", "111#.."}, 0, 0},
    MatchCase{"ClearingCellsNeverMatch",
              {"......", "......", "......", "......", "##....", "####.."},
              {"......", "......", "......", "......", "##....", "####.."}, 0, 0},
    MatchCase{"FourAlong",
              {"......", "......", "5.....", "5.....", "5.....", "5....."},
              {"......", "......", "#.....", "#.....", "#.....", "#....."}, 4, 1},
    MatchCase{"FiveAlong",
              {"......", ".3....", ".3....", ".3....", ".3....", ".3...."},
              {"......", ".#....", ".#....", ".#....", ".#....", ".#...."}, 5, 2},
    MatchCase{"SixAlong",
              {".....8", ".....8", ".....8", ".....8", ".....8", ".....8"},
              {".....#", ".....#", ".....#", ".....#", ".....#", ".....#"}, 6, 3},
    MatchCase{"SevenAlongKeepsTheSeventh",
              {"6.", "6.", "6.", "6.", "6.", "6.", "6."},
              {"#.", "#.", "#.", "#.", "#.", "#.", "6."}, 6, 3},
    MatchCase{"FiveAlongWithABreak",
              {"2.....", "2.....", "2.....", "2.....", "1.....", "2....."},
              {"#.....", "#.....", "#.....", "#.....", "1.....", "2....."}, 4, 1},
    MatchCase{"TwoRunsInOnePass",
              {"......", "......", "......", "......", "3333..", "4444.."},
              {"......", "......", "......", "......", "####..", "####.."}, 8, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// These cases fix the order of the search: a run across wins over a run along, and a run along
// over a square, because a marked cell no longer matches. In AlongRunBeforeSquare the run takes
// column 0 and leaves two 4s that form no group. A square's two extra cells, beside its lower row
// and below that one, count only as a pair: both give 6 points and 2 clears, one alone leaves 4
// and 1.
INSTANTIATE_TEST_SUITE_P(Groups, Matches, testing::Values(
    // The across run is found first and takes the corner; three cells along are no match.
    MatchCase{"LCornerGoesToTheAcrossRun",
              {"......", "......", "1.....", "1.....", "1.....", "1111.."},
              {"......", "......", "1.....", "1.....", "1.....", "####.."}, 4, 1},
    MatchCase{"AlongRunBeforeSquare",
              {"......", "......", "44....", "44....", "4.....", "4....."},
              {"......", "......", "#4....", "#4....", "#.....", "#....."}, 4, 1},
    MatchCase{"SquareAlone",
              {"......", "......", "......", "......", ".22...", ".22..."},
              {"......", "......", "......", "......", ".##...", ".##..."}, 4, 1},
    MatchCase{"SquareWithItsTwoExtraCells",
              {"......", "......", "......", "33....", "333...", "..3..."},
              {"......", "......", "......", "##....", "###...", "..#..."}, 6, 2},
    MatchCase{"SquareWithOneExtraCellOnly",
              {"......", "......", "......", "33....", "333...", "......"},
              {"......", "......", "......", "##....", "##3...", "......"}, 4, 1},
    MatchCase{"SquareOfThreeByTwoTakesTheFirstTwoColumns",
              {"......", "......", "......", "......", "777...", "777..."},
              {"......", "......", "......", "......", "##7...", "##7..."}, 4, 1},
    // The edges: the two extra cells in the last column and the last row, a square in either
    // corner, and the extra cells left out where the field ends after the square.
    MatchCase{"SquareWithItsTwoExtraCellsInTheLastColumn",
              {"......", "......", "......", "...44.", "...444", ".....4"},
              {"......", "......", "......", "...##.", "...###", ".....#"}, 6, 2},
    MatchCase{"SquareInTheTopLeftCorner",
              {"66....", "66....", "......", "......", "......", "......"},
              {"##....", "##....", "......", "......", "......", "......"}, 4, 1},
    MatchCase{"SquareInTheBottomRightCornerWithNoRoomForExtraCells",
              {"......", "......", "......", "......", "....11", "....11"},
              {"......", "......", "......", "......", "....##", "....##"}, 4, 1},
    MatchCase{"SquareOnTheLastRowsHasNoRowBelowForItsExtraCell",
              {"......", "......", "......", "......", "88....", "888..."},
              {"......", "......", "......", "......", "##....", "##8..."}, 4, 1},
    MatchCase{"SquareWithAClearingCell",
              {"......", "......", "......", "......", "5#....", "55...."},
              {"......", "......", "......", "......", "5#....", "55...."}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class Clearing : public test::ModelTest {};

// Marked on one update, a cell counts through the next seven and empties on the eighth.
TEST_F(Clearing, MarkedCellsEmptyOnTheEighthTickAfter) {
    Grid grid;
    test::draw(grid, {"......", "......", "......", "......", "......", "211113"});
    grid.update();
    // The update above marked the cells at counter 0, so after each further update the counter
    // equals the number of the round.
    for (uint32_t tick = 1; tick <= 7; ++tick) {
        grid.update();
        EXPECT_EQ(test::picture(grid)[5], "2####3") << tick;
        // Columns 1 and 4 are the two ends of the marked run; both have to count at the same pace.
        EXPECT_EQ(grid.cells[1][5].counter, tick);
        EXPECT_EQ(grid.cells[4][5].counter, tick);
    }
    // Emptying clears colour and counter only: the cell keeps its drawing offsets.
    grid.cells[1][5].x = 3;
    grid.cells[1][5].y = 5;
    // The eighth update after marking: the counters stood at 7, and now the cells empty instead of
    // counting on.
    grid.update();
    EXPECT_EQ(test::picture(grid)[5], "2....3");
    EXPECT_EQ(grid.cells[1][5].counter, 0u);
    EXPECT_EQ(grid.cells[1][5].x, 3u);
    EXPECT_EQ(grid.cells[1][5].y, 5u);
    // Still the award of the first update: the eight that followed saw clearing cells, which earn
    // nothing again.
    EXPECT_EQ(score.score, 4u);
    EXPECT_EQ(score.cleared, 1u);
}

class Levels : public test::ModelTest {};

// The interval drops by 100 a level from 1000 and stops at 100 on level 10, so levels 11 and 12
// keep it. A colour is added on levels 2, 4 and 6, from 5 up to 8, and none after that.
TEST_F(Levels, EverySixthClearRaisesTheLevel) {
    struct Step {
        uint32_t cleared, level, interval, colorCount;
    };
    // The clear counts have to rise from row to row, because the score carries over and the loop
    // below awards only the difference. The rows for 5, 11 and 53 clears sit just before a
    // level-up, to catch one that comes too early.
    const Step steps[] = {
        {5, 1, 1000, 5}, {6, 2, 900, 6},   {11, 2, 900, 6},  {12, 3, 800, 6},  {18, 4, 700, 7},
        {24, 5, 600, 7}, {30, 6, 500, 8},  {36, 7, 400, 8},  {42, 8, 300, 8},  {48, 9, 200, 8},
        {53, 9, 200, 8}, {54, 10, 100, 8}, {60, 11, 100, 8}, {66, 12, 100, 8},
    };
    uint32_t points = 0;
    for (const Step& s : steps) {
        // Each award adds one clear whatever its size, so the loop stops exactly at the wanted
        // count; going from 6 to 11 takes five awards.
        while (score.cleared < s.cleared) {
            award(3);
            points += 3;
        }
        SCOPED_TRACE(s.cleared);
        // The argument of award() goes into the score unchanged: 3 points a call, so 15 after the
        // first five.
        EXPECT_EQ(score.score, points);
        EXPECT_EQ(score.level, s.level);
        EXPECT_EQ(score.interval, s.interval);
        EXPECT_EQ(score.colorCount, s.colorCount);
    }
}

// Sixteen points in seven awards take the count from 5 to 12: two level-ups in one update.
TEST_F(Levels, SeveralLevelUpsInOneUpdate) {
    // One clear short of level 2, so the first award of the update already raises the level and
    // the seventh raises it again.
    score.cleared = 5;
    Grid grid;
    // Two runs of six give 6 points and 3 awards each, the run of four 4 points and 1 award: 6 + 6
    // + 4 = 16 and 3 + 3 + 1 = 7.
    test::draw(grid, {"111111", "222222", "3333..", "......", "......", "......"});
    grid.update();
    EXPECT_EQ(score.score, 16u);
    EXPECT_EQ(score.cleared, 12u);
    EXPECT_EQ(score.level, 3u);
    // Both level-ups have to take effect, 1000 to 900 to 800; handling just one in an update would
    // leave 900.
    EXPECT_EQ(score.interval, 800u);
    EXPECT_EQ(score.colorCount, 6u);
}

class Settling : public test::ModelTest {};

// In OnePerColumn, column 0 holds loose cells in rows 0 and 2. Only the upper one moves, to row 1,
// while the lower one stays although the rows under it are empty.
TEST_F(Settling, UppermostLooseCellOfEachColumnFallsOneRow) {
    struct Case {
        const char* name;
        Picture before, after;
    };
    const Case cases[] = {
        {"OnePerColumn",
         {"12....", "..3...", "1.....", "......", "...4..", "......"},
         {"......", "12....", "1.3...", "......", "......", "...4.."}},
        {"RestingCellsStay",
         {"......", "......", "......", "5.....", "5.6...", "55.6.#"},
         {"......", "......", "......", "5.....", "5.....", "5566.#"}},
        {"ClearingCellsFallToo",
         {"#.....", "......", "......", "......", "......", "......"},
         {"......", "#.....", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        test::draw(grid, c.before);
        // Called without update(), so nothing is matched or counted between the two pictures and
        // every difference comes from falling.
        grid.settle();
        EXPECT_EQ(test::picture(grid), c.after);
    }
}

TEST_F(Settling, ALooseCellFallsRowByRowUntilItRests) {
    Grid grid;
    test::draw(grid, {"7.", "..", "..", "..", "..", "8."});
    // Replaces the drawn cell by one with offsets 1 and 1, so that the end of the test can tell a
    // move of the whole cell from a move of its colour alone.
    grid.cells[0][0] = Cell{1, 1, 7, 0};
    // Row 5 holds the 8, so four calls bring the cell from row 0 to row 4, where it rests.
    for (uint32_t row = 1; row <= 4; ++row) {
        grid.settle();
        EXPECT_EQ(grid.cells[0][row].color, 7u);
        // The row left behind has to be empty, or the cell would have been copied down the column
        // instead of moved.
        EXPECT_EQ(grid.cells[0][row - 1].color, EmptyColor);
    }
    // A fifth call changes nothing, because the cell now lies on an occupied one.
    grid.settle();
    EXPECT_EQ(test::picture(grid), (Picture{"..", "..", "..", "..", "7.", "8."}));
    // The whole cell moves, offsets included.
    EXPECT_EQ(grid.cells[0][4].x, 1u);
    EXPECT_EQ(grid.cells[0][4].y, 1u);
}

class Ticks : public test::ModelTest {};

// A clearing cell keeps counting while it falls, and empties on time wherever it is.
TEST_F(Ticks, AFallingClearingCellKeepsCounting) {
    // Only field 0 gets a matrix; the tick has to pass over the other three.
    Game game;
    test::draw(game.grids[0], {"#.", "..", "..", "..", "..", ".."});
    for (uint32_t tick = 1; tick <= 7; ++tick) {
        game.tick();
        // The cell falls one row a tick and reaches the last row on the fifth: rows 1, 2, 3, 4, 5,
        // then 5 again on ticks 6 and 7. The counter follows the tick throughout, resting or not.
        const uint32_t row = tick < 5 ? tick : 5;
        EXPECT_EQ(game.grids[0].cells[0][row].color, ClearingColor) << tick;
        EXPECT_EQ(game.grids[0].cells[0][row].counter, tick);
    }
    // The counter was drawn at 0 and reached 7 in the loop, so the eighth tick empties the cell,
    // here in the last row.
    game.tick();
    EXPECT_EQ(test::picture(game.grids[0]), (Picture{"..", "..", "..", "..", "..", ".."}));
}

// Matching comes before settling: a run completed by a falling cell is found on the next tick.
TEST_F(Ticks, EveryFieldUpdatesThenSettles) {
    Game game;
    for (Grid& grid : game.grids) {
        // The loose 1 hangs in row 4 over the gap at column 3, beside three more in row 5. Falling
        // one row completes the run.
        test::draw(grid, {"......", "......", "......", "......", "...1..", "111..."});
    }
    // One field is full and another is active, yet all four are expected to come out alike:
    // neither state keeps a field from being ticked.
    game.grids[1].full = true;
    game.setActive(2);
    game.tick();
    // The first tick searched while the 1 still hung above, then let it fall. Settling before
    // matching would have given 4 clears here.
    EXPECT_EQ(score.cleared, 0u);
    for (const Grid& grid : game.grids) EXPECT_EQ(test::picture(grid)[5], "1111..");
    game.tick();
    // Four fields with a run of four each: 4 * 4 = 16 points and 4 clears.
    EXPECT_EQ(score.score, 16u);
    EXPECT_EQ(score.cleared, 4u);
    for (const Grid& grid : game.grids) EXPECT_EQ(test::picture(grid)[5], "####..");
}

TEST_F(Ticks, FieldsOfTheRealSizesClearAtTheirFarEdges) {
    // Fixes the random generator, so a run of this test can be repeated exactly.
    kiv::random::seed(3);
    Game game;
    // The first two numbers size field 0 and the last two field 3, as the cells used below show:
    // columns up to 39 there and up to 19 here.
    game.newGame(40, 22, 20, 22);
    Grid& wide = game.grids[0];
    Grid& side = game.grids[3];
    // Both runs end in the corner of the last column and last row, one across columns 36 to 39 and
    // one along rows 18 to 21. A search that stopped one start position early would miss them.
    for (uint32_t i = 36; i < 40; ++i) wide.cells[i][21].color = 2;
    for (uint32_t j = 18; j < 22; ++j) side.cells[19][j].color = 6;
    game.tick();
    EXPECT_EQ(score.score, 8u);
    EXPECT_EQ(wide.cells[39][21].color, ClearingColor);
    EXPECT_EQ(side.cells[19][18].color, ClearingColor);
}

// None of the four fields has a matrix here; the tick has to leave the pointers null rather than
// read through them.
TEST_F(Ticks, ATickBeforeAnyGameDoesNothing) {
    Game game;
    game.tick();
    EXPECT_EQ(score.score, 0u);
    EXPECT_EQ(game.grids[0].cells, nullptr);
}

}  // namespace
}  // namespace brel

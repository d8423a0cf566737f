// tests/game/happened_test.cpp: what the board says its last move, drop or tick did.
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/happened.h"
#include "game/score.h"
#include "tests/game/field.h"

namespace brel {

// Stands in brel rather than in the unnamed namespace below, because gtest's message streaming
// finds it by argument-dependent lookup in the namespace of Happened.
std::ostream& operator<<(std::ostream& out, const Happened& h) {
    return out << "{field " << h.field << ", piece " << h.piece << ", filled " << h.filled
               << ", game over " << h.gameOver << ", marked " << h.marked[0] << " " << h.marked[1]
               << " " << h.marked[2] << " " << h.marked[3] << ", level " << h.levelBefore << " to "
               << h.levelAfter << "}";
}

namespace {

using test::Picture;

const Picture kEmpty = {"......", "......", "......", "......", "......", "......"};
const Picture kRunOfFour = {"......", "......", "......", "......", "......", "4444.."};
const Picture kRunOfFive = {"......", "......", "......", "......", "......", "77777."};
const Picture kSquare = {"......", "......", "......", "......", "22....", "22...."};

// The board the landing callback passes play on for, as the program's controller does.
Game* board = nullptr;
// The callback takes no arguments, so it reaches the board through the pointer above, which has to
// be set before any piece lands. The remainder wraps play from field 3 to field 0.
void passPlayOn() {
    board->setActive((board->activeIndex() + 1) % 4);
}

// Four empty 6 by 6 fields, field 1 active with a lying bar at (1, 2); a landing passes play on.
void setUp(Game& game) {
    // Every field gets the same matrix size, bar and callback, so a case can make another field
    // active or fill it without further preparation.
    for (Grid& grid : game.grids) {
        test::draw(grid, kEmpty);
        test::placeShape(grid.piece, 1, 1, 2);
        grid.onLanded = passPlayOn;
    }
    // A new board has field 0 active, so using field 1 tells a recorded index apart from that
    // starting value.
    game.setActive(1);
}

// Field 1's bar resting on the field's last row, or on row 2 when high, so that it lands in
// row 1 and fills the field.
void barAboutToLand(Game& game, bool high) {
    // Changes only the piece's row and, when high, the matrix. Column 1 from setUp() stays, so the
    // bar covers columns 1 to 4.
    Grid& grid = game.grids[1];
    if (high) {
        // The colours alternate 5, 6, 5, 6, 5, 6, so the supporting row holds no group. The case
        // that ticks after the game has ended relies on this: a row of one colour would be marked
        // and spoil its empty record.
        for (uint32_t column = 0; column < 6; ++column)
            grid.cells[column][2].color = 5 + column % 2;
    }
    // In row 1 the bar lies directly on the supporting row 2; in row 5 there is no row below it.
    // Either way the very next step or drop lands it.
    grid.piece.y = high ? 1 : 5;
}

// Preparation and operation are kept apart because the record describes only the last call on the
// board: prepare sets fields directly, and operation makes the calls whose record is compared.
// Where an operation makes two calls, the second one's record is wanted.
struct Case {
    const char* name;
    std::function<void(Game&)> prepare;
    std::function<void(Game&)> operation;
    // The level stays 1 where a case gives none.
    Happened want;
};

// Compares the marked counts one by one, since == on two arrays would compare their addresses and
// not their contents.
bool same(const Happened& a, const Happened& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.marked[i] != b.marked[i]) return false;
    }
    return a.field == b.field && a.piece == b.piece && a.filled == b.filled &&
           a.gameOver == b.gameOver && a.levelBefore == b.levelBefore &&
           a.levelAfter == b.levelAfter;
}

class BoardRecord : public test::ModelTest {};

TEST_F(BoardRecord, SaysWhatEachMoveDropAndTickDid) {
    const auto none = [](Game&) {};
    // Leaves field 1 as the only open one, so whether its bar lands high or low decides if the
    // game ends.
    const auto fullAround = [](Game& game) {
        for (uint32_t i : {0u, 2u, 3u}) game.grids[i].full = true;
    };
    // clang-format off
    const Case cases[] = {
        {"a move across", none, [](Game& g) { g.move(MoveLeft); },
         {.field = 1, .piece = PieceMoved}},
        {"a move refused at column 0", [](Game& g) { g.grids[1].piece.x = 0; },
         [](Game& g) { g.move(MoveLeft); }, {.field = 1, .piece = PieceKept}},
        {"a direction that does nothing", none, [](Game& g) { g.move(5); },
         {.field = 1, .piece = PieceKept}},
        {"the colours cycled", none, [](Game& g) { g.move(CycleColors); },
         {.field = 1, .piece = ColorsCycled}},
        {"the shape changed", none, [](Game& g) { g.move(ChangeShape); },
         {.field = 1, .piece = ShapeChanged}},
        {"a shape change refused near the last rows", [](Game& g) { g.grids[1].piece.y = 3; },
         [](Game& g) { g.move(ChangeShape); }, {.field = 1, .piece = PieceKept}},
        {"a step down", none, [](Game& g) { g.move(StepDown); },
         {.field = 1, .piece = PieceMoved}},
        // The landing callback has made field 2 active by the time the call returns.
        {"a step down that lands", [](Game& g) { barAboutToLand(g, false); },
         [](Game& g) { g.move(StepDown); }, {.field = 1, .piece = PieceLanded}},
        {"gravity that moves", none, [](Game& g) { g.drop(); },
         {.field = 1, .piece = PieceMoved}},
        {"gravity that lands", [](Game& g) { barAboutToLand(g, false); },
         [](Game& g) { g.drop(); }, {.field = 1, .piece = PieceLanded}},
        {"gravity in another field", [](Game& g) { g.setActive(3); }, [](Game& g) { g.drop(); },
         {.field = 3, .piece = PieceMoved}},
        {"a landing that fills its field", [](Game& g) { barAboutToLand(g, true); },
         [](Game& g) { g.drop(); }, {.field = 1, .piece = PieceLanded, .filled = true}},
        {"a full field landing again",
         [](Game& g) { barAboutToLand(g, true); g.grids[1].full = true; },
         [](Game& g) { g.drop(); }, {.field = 1, .piece = PieceLanded}},
        {"the last field to fill ends the game",
         [&](Game& g) { fullAround(g); barAboutToLand(g, true); },
         [](Game& g) { g.move(StepDown); },
         {.field = 1, .piece = PieceLanded, .filled = true, .gameOver = true}},
        {"a landing that leaves one field open",
         [&](Game& g) { fullAround(g); barAboutToLand(g, false); },
         [](Game& g) { g.drop(); }, {.field = 1, .piece = PieceLanded}},
        {"a move without a landing, all but one field full", fullAround,
         [](Game& g) { g.move(MoveRight); }, {.field = 1, .piece = PieceMoved}},
        // Only the landing that fills the last field ends the game; nothing after it says so.
        {"a move on a board that is all full",
         [&](Game& g) { fullAround(g); g.grids[1].full = true; },
         [](Game& g) { g.move(MoveLeft); }, {.field = 1, .piece = PieceMoved}},
        {"a clear in one field", [](Game& g) { test::draw(g.grids[2], kRunOfFour); },
         [](Game& g) { g.tick(); }, {.marked = {0, 0, 4, 0}}},
        {"clears in two fields at once",
         [](Game& g) { test::draw(g.grids[0], kRunOfFive); test::draw(g.grids[3], kSquare); },
         [](Game& g) { g.tick(); }, {.marked = {5, 0, 0, 4}}},
        {"cells marked by the tick before", [](Game& g) { test::draw(g.grids[0], kRunOfFour); },
         [](Game& g) { g.tick(); g.tick(); }, {}},
        {"a clear that raises the level",
         [](Game& g) { score.cleared = 5; test::draw(g.grids[1], kRunOfFour); },
         [](Game& g) { g.tick(); }, {.marked = {0, 4, 0, 0}, .levelBefore = 1, .levelAfter = 2}},
        // Each operation starts from a clean record.
        {"a tick after the game ended",
         [&](Game& g) { fullAround(g); barAboutToLand(g, true); },
         [](Game& g) { g.drop(); g.tick(); }, {}},
        {"a move after a clear", [](Game& g) { test::draw(g.grids[1], kRunOfFour); },
         [](Game& g) { g.tick(); g.move(MoveLeft); }, {.field = 1, .piece = PieceMoved}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The score is shared by all boards and one case sets its clear count to 5, so it is reset
        // before each case; otherwise levels would carry over into the next.
        test::resetScore();
        Game game;
        // Has to point at this round's board before the operation runs, because a landing calls
        // passPlayOn(), which dereferences it.
        board = &game;
        setUp(game);
        // Runs after setUp(), so a case overrides just what it needs, such as the piece's column
        // or one field's cells.
        c.prepare(game);
        c.operation(game);
        Happened want = c.want;
        // A level of 0 marks a case that gave none, and is taken as 1 before and 1 after. Only the
        // level-raising case gives its own: 5 clears plus the run of four make 6, which takes
        // level 1 to 2.
        if (want.levelBefore == 0) want.levelBefore = want.levelAfter = 1;
        // An EXPECT lets the remaining cases run after a mismatch, and the message names the case
        // and prints both records.
        EXPECT_TRUE(same(game.happened, want))
            << c.name << ": got " << game.happened << ", want " << want;
    }
    // Each board is destroyed at the end of its round, so the pointer is cleared rather than left
    // pointing at a dead object.
    board = nullptr;
}

}  // namespace
}  // namespace brel

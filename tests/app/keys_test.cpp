// Keys: the move table by orientation, and what each screen does with a key.
#include <gtest/gtest.h>

#include "app/assets.h"
#include "app/controller.h"
#include "app/keys.h"
#include "app/loop.h"
#include "app/program.h"
#include "app/screens.h"
#include "game/grid.h"
#include "kiv/event.h"
#include "kiv/system.h"
#include "render/field_painter.h"

namespace {

using namespace fourfall;
using namespace kiv::event;
using brel::ChangeShape;
using brel::CycleColors;
using brel::MoveLeft;
using brel::MoveRight;
using brel::StepDown;

// The rule the key table encodes, checked against where the painter puts a field's cells: in
// every field the arrow pointing the way its pieces fall on the screen (from a row to the next)
// steps the piece, the opposite arrow cycles its colours, and the other two move the piece the
// arrow's own way on the screen (MoveRight toward the next column).
TEST(KeyTable, ArrowsFollowTheWayEachFieldIsDrawn) {
    // dx and dy are the arrow's unit step on the screen, where y grows downward, so KeyUp is (0,
    // -1).
    struct Arrow {
        int32_t key;
        int dx, dy;
    };
    const Arrow arrows[4] = {{KeyLeft, -1, 0}, {KeyRight, 1, 0}, {KeyUp, 0, -1}, {KeyDown, 0, 1}};
    const Layout standard = makeLayout(1280, 720);
    const Rect rects[4] = {standard.topRect, standard.bottomRect, standard.leftRect,
                           standard.rightRect};
    // Reduces a pixel distance to -1, 0 or 1, so that it compares with an arrow's unit step
    // whatever the cell size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (int index = 0; index < 4; ++index) {
        // Three neighbouring cells are enough: the differences between their positions give the
        // screen direction of a growing row and of a growing column.
        const CellPosition cell = cellPosition(index, rects[index], 3, 3);
        const CellPosition nextRow = cellPosition(index, rects[index], 3, 4);
        const CellPosition nextColumn = cellPosition(index, rects[index], 4, 3);
        const int fallX = sign(nextRow.x - cell.x), fallY = sign(nextRow.y - cell.y);
        const int alongX = sign(nextColumn.x - cell.x), alongY = sign(nextColumn.y - cell.y);
        // The key table takes the orientation, not the field's index; the two differ, as field 1
        // has orientation 3 and field 2 has orientation 0.
        const int32_t orientation = brel::fieldSide(index);
        for (const Arrow& arrow : arrows) {
            // Rows and columns run along different screen axes, so one of the four cases fits each
            // arrow. If the next row lies 16 pixels lower, the fall is (0, 1): KeyDown must step
            // and KeyUp, its negative, must cycle the colours. A want left at -1 would mean that
            // no case fitted.
            int32_t want = -1;
            if (arrow.dx == fallX && arrow.dy == fallY) want = StepDown;
            if (arrow.dx == -fallX && arrow.dy == -fallY) want = CycleColors;
            if (arrow.dx == alongX && arrow.dy == alongY) want = MoveRight;
            if (arrow.dx == -alongX && arrow.dy == -alongY) want = MoveLeft;
            EXPECT_EQ(directionForKey(arrow.key, orientation), want)
                << "field " << index << ", key " << arrow.key;
        }
    }
}

TEST(KeyTable, ReturnChangesTheShapeEverywhereAndOtherKeysMoveNothing) {
    const int32_t keys[4] = {KeyLeft, KeyRight, KeyUp, KeyDown};
    // 5 and -1 lie outside the four orientations 0 to 3: Return needs no orientation to change the
    // shape, while the arrows have no meaning without one.
    for (int o : {0, 1, 2, 3, 5, -1}) {
        EXPECT_EQ(directionForKey(KeyReturn, o), ChangeShape) << o;
        EXPECT_EQ(directionForKey(KeySpace, o), -1) << o;
        EXPECT_EQ(directionForKey(KeyEscape, o), -1) << o;
        EXPECT_EQ(directionForKey('l', o), -1) << o;
    }
    for (int k : keys) EXPECT_EQ(directionForKey(k, 5), -1) << "a field without orientation";
}

Event press(int32_t key) {
    Event e;
    e.kind = KindKeyPressed;
    e.key = key;
    e.sym = key;
    return e;
}

// Takes the raw sym and derives key from it through translate_key, whereas press puts the same
// value into both.
Event release(int32_t sym) {
    Event e;
    e.kind = KindKeyReleased;
    e.sym = sym;
    e.key = Event::translate_key(sym);
    return e;
}

// The tests work on the global program and game, so the state is reset on both sides of each test
// and nothing leaks into the next one. GoogleTest runs TearDown even when the assertion in SetUp
// fails.
class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(kiv::system::init_system(), 1);
        resetProgramState();
    }
    void TearDown() override {
        resetProgramState();
        kiv::system::quit_system();
    }
};

TEST_F(Screens, EscapeEndsTheLoopOnEveryScreen) {
    for (GameState state : {StartScreen, Playing, GameOver}) {
        program.gameState = state;
        bool running = true;
        handleEvent(press(KeyEscape), running);
        EXPECT_FALSE(running) << state;
        Event quit;
        quit.kind = KindQuit;
        // Escape has already cleared the flag; without setting it again the quit event would pass
        // unchecked.
        running = true;
        handleEvent(quit, running);
        EXPECT_FALSE(running) << state;
    }
}

TEST_F(Screens, ReturnStartsAGameOnlyFromTheStartScreen) {
    bool running = true;
    program.gameState = GameOver;
    handleEvent(press(KeyReturn), running);
    EXPECT_EQ(program.gameState, GameOver);
    program.gameState = StartScreen;
    handleEvent(press(KeySpace), running);
    EXPECT_EQ(program.gameState, StartScreen);
    handleEvent(press(KeyReturn), running);
    EXPECT_EQ(program.gameState, Playing);
    EXPECT_TRUE(running);
}

// Starts play through Return and relies on field 1 being the active one then. The coordinates are
// copied before the moves, while bottom stays a reference and shows the piece as it is now. x is
// unsigned, so x - 1 needs a piece that starts right of column 0.
TEST_F(Screens, KeysMoveTheActiveFieldsPieceByItsOrientation) {
    bool running = true;
    program.gameState = StartScreen;
    handleEvent(press(KeyReturn), running);
    brel::Grid& bottom = game.grids[1];  // orientation 3: Down steps, Left moves left
    const uint32_t x = bottom.piece.x, y = bottom.piece.y;
    handleEvent(press(KeyDown), running);
    EXPECT_EQ(bottom.piece.y, y + 1);
    handleEvent(press(KeyLeft), running);
    EXPECT_EQ(bottom.piece.x, x - 1);
    handleEvent(press(KeySpace), running);
    EXPECT_EQ(bottom.piece.x, x - 1);
    EXPECT_EQ(bottom.piece.y, y + 1);

    game.setActive(2);  // the left field, orientation 0: Left steps
    const uint32_t y2 = game.grids[2].piece.y;
    handleEvent(press(KeyLeft), running);
    EXPECT_EQ(game.grids[2].piece.y, y2 + 1);
    EXPECT_EQ(bottom.piece.y, y + 1) << "only the active field moves";
}

TEST_F(Screens, KeyReleasesResetTheEffectsAndTheLetterLTogglesTheOverlay) {
    bool running = true;
    const bool before = program.shiftOverlay;
    for (GameState state : {StartScreen, Playing, GameOver}) {
        program.gameState = state;
        // Both values are set away from what a release must leave, 1.0 and 0.1, and again for each
        // screen, so a reset missing on one screen cannot hide behind an earlier one.
        assets.effects.blendFactor = 3.5f;
        assets.effects.blendStep = 0.001f;
        handleEvent(release(0x40000050), running);
        EXPECT_FLOAT_EQ(assets.effects.blendFactor, 1.0f);
        EXPECT_FLOAT_EQ(assets.effects.blendStep, 0.1f);
        EXPECT_EQ(program.shiftOverlay, before) << "only l toggles";
    }
    // The loop ended on GameOver, so the toggle is checked on that screen. The second release
    // brings the overlay back to where it began.
    handleEvent(release('l'), running);
    EXPECT_EQ(program.shiftOverlay, !before);
    handleEvent(press('l'), running);
    EXPECT_EQ(program.shiftOverlay, !before) << "a press does not toggle";
    handleEvent(release('l'), running);
    EXPECT_EQ(program.shiftOverlay, before);
    EXPECT_TRUE(running);
}

}  // namespace

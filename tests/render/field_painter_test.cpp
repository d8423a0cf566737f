// The field painter: placement of cells for the four fields, overlap order, flashing, the piece.
#include <gtest/gtest.h>

#include <memory>

#include "kiv/random.h"
#include "render/field_painter.h"

namespace {

using fourfall::cellPosition;
using fourfall::drawGrid;
using fourfall::Rect;
using kiv::video::rgb;
using kiv::video::Surface;

// Layout and rectangles are fixed for a 1280 x 720 frame, so the literal pixel positions in the
// tests below hold for that size alone.
const fourfall::Layout kLayout = fourfall::makeLayout(1280, 720);
// The order is the field index passed to cellPosition and drawGrid: 0 top, 1 bottom, 2 left, 3
// right.
const Rect kRects[4] = {kLayout.topRect, kLayout.bottomRect, kLayout.leftRect, kLayout.rightRect};

// Eight 16 x 16 block pictures, each one flat colour whose red byte is its colour number.
struct Blocks {
    Surface images[8];
    Blocks() {
        for (int n = 0; n < 8; ++n) {
            // Colour numbers start at 1 while the array starts at 0, so colour 3 is drawn from
            // images[2] and has red byte 3.
            images[n].createSurface(16, 16, 4);
            for (int i = 0; i < 256; ++i) images[n].buffer[i] = word(n + 1);
        }
    }
    static uint32_t word(int colour) { return rgb(static_cast<uint8_t>(colour), 7, 7).value(); }
};

struct Screen {
    std::unique_ptr<Surface> s{kiv::video::newSurface(1280, 720)};
    // There is no bounds check: a 16 x 16 square must start at x 1264 or less and y 704 or less.
    uint32_t at(int x, int y) const { return s->buffer[y * 1280 + x]; }
    // Whether the 16 x 16 square at (x, y) is one word throughout.
    bool square(int x, int y, uint32_t word) const {
        for (int b = 0; b < 16; ++b)
            for (int a = 0; a < 16; ++a)
                if (at(x + a, y + b) != word) return false;
        return true;
    }
};

// A field of the game's size with no piece blocks drawn (colour 0 blocks are skipped).
void makeField(brel::Grid& grid, int index) {
    // Fields 0 and 1 are 40 columns wide, fields 2 and 3 only 20; all have 22 rows, so the last
    // cell is (39, 21) or (19, 21).
    grid.create(index < 2 ? 40 : 20, 22);
    for (brel::Cell& block : grid.piece.blocks) block.color = 0;
}

TEST(FieldPainter, CornerCellsLandWhereTheLayoutSays) {
    struct Case {
        int index;
        uint32_t column, row;
        int x, y;
    };
    // Rows lead away from the middle, and the side fields are turned so that columns run down the
    // screen. Top field (39, 21): x = 320 + 39 * 16 = 944, y = 360 - 21 * 16 = 24. Left field (19,
    // 21): x = 336 - 21 * 16 = 0, y = 180 + 19 * 16 = 484.
    const Case cases[] = {
        {0, 0, 0, 320, 360},    {0, 39, 21, 944, 24}, {1, 0, 0, 320, 360}, {1, 39, 21, 944, 696},
        {2, 0, 0, 336, 180},    {2, 19, 21, 0, 484},  {2, 0, 1, 320, 180}, {3, 0, 0, 928, 180},
        {3, 19, 21, 1264, 484}, {3, 0, 1, 944, 180},
    };
    for (const Case& c : cases) {
        const fourfall::CellPosition p = cellPosition(c.index, kRects[c.index], c.column, c.row);
        EXPECT_EQ(p.x, c.x) << "field " << c.index << " cell " << c.column << "," << c.row;
        EXPECT_EQ(p.y, c.y) << "field " << c.index << " cell " << c.column << "," << c.row;

        // And the painter puts the colour's picture exactly there.
        Blocks blocks;
        // A fresh screen for each case, since fields 0 and 1 share (320, 360) and an earlier
        // square there could hide a missing one.
        Screen screen;
        brel::Grid grid;
        makeField(grid, c.index);
        grid.cells[c.column][c.row].color = 3;
        // The 9 is the active field's index; it matches none of the four, so no piece is drawn.
        drawGrid(grid, *screen.s, kRects[c.index], c.index, 9, blocks.images);
        EXPECT_TRUE(screen.square(c.x, c.y, Blocks::word(3))) << "field " << c.index;
    }
}

TEST(FieldPainter, LaterFieldsCoverEarlierOnesWhereTheyOverlap) {
    Blocks blocks;
    Screen screen;
    brel::Grid fields[4];
    for (int i = 0; i < 4; ++i) makeField(fields[i], i);
    fields[0].cells[5][0].color = 1;  // (400, 360) in the top field
    fields[1].cells[5][0].color = 2;  // the same pixels in the bottom field
    fields[0].cells[6][0].color = 1;  // (416, 360): nothing of field 1 over it
    fields[0].cells[0][5].color = 4;  // (320, 280): under row 1 of field 2, column 6
    fields[2].cells[6][1].color = 5;  // (320, 276)
    // Drawing order alone decides what covers what. The left field's cell fills y 276 to 291 and
    // the top field's 280 to 295, so row 292 still shows the earlier cell.
    for (int i = 0; i < 4; ++i) drawGrid(fields[i], *screen.s, kRects[i], i, 9, blocks.images);
    EXPECT_TRUE(screen.square(400, 360, Blocks::word(2)));
    EXPECT_TRUE(screen.square(416, 360, Blocks::word(1)));
    EXPECT_TRUE(screen.square(320, 276, Blocks::word(5)));
    EXPECT_EQ(screen.at(320, 292), Blocks::word(4));  // the part of field 0's cell left uncovered
}

TEST(FieldPainter, ClearingCellsAndFullFieldsFlashInNewColoursEveryFrame) {
    Blocks blocks;
    // A fixed seed makes the flash colours repeatable, so the check that two frames differ cannot
    // fail by chance on some runs.
    kiv::random::seed(7);
    for (const bool full : {false, true}) {
        brel::Grid grid;
        makeField(grid, 1);
        // 254 marks a cell being cleared and has no picture. In the full round the cell has the
        // ordinary colour 2, so only the full flag can make it flash.
        grid.cells[3][4].color = full ? 2 : 254;
        grid.full = full;
        Screen first, second;
        drawGrid(grid, *first.s, kRects[1], 1, 9, blocks.images);
        drawGrid(grid, *second.s, kRects[1], 1, 9, blocks.images);
        // Cell (3, 4) of the bottom field: 3 * 16 = 48 across and 4 * 16 = 64 down from (320,
        // 360).
        const int x = 320 + 48, y = 360 + 64;
        const uint32_t a = first.at(x, y), b = second.at(x, y);
        EXPECT_TRUE(first.square(x, y, a)) << "one colour per square";
        EXPECT_NE(a, Blocks::word(2));
        EXPECT_EQ(a >> 24, 255u) << "opaque";
        EXPECT_NE(a, b) << (full ? "full field" : "clearing cell") << " did not flash";
        for (uint32_t w : {a, b})
            for (int shift : {0, 8, 16}) EXPECT_LT((w >> shift) & 0xFF, 255u);
    }
}

TEST(FieldPainter, OnlyTheActiveFieldsPieceIsDrawnAndAFullFieldStillShowsIt) {
    Blocks blocks;
    brel::Grid grid;
    makeField(grid, 1);
    grid.piece.x = 10;
    grid.piece.y = 2;
    grid.piece.setBlockType(3);
    const uint32_t colours[4] = {1, 2, 3, 4};
    // makeField set the block colours to 0, which the painter skips, so they need real colours
    // here to show.
    for (int k = 0; k < 4; ++k) grid.piece.blocks[k].color = colours[k];
    grid.cells[10][3].color = 6;  // under block 1 of the piece
    grid.full = true;

    Screen inactive;
    drawGrid(grid, *inactive.s, kRects[1], 1, 0, blocks.images);
    // Cell (10, 2) is empty in the matrix, so only the piece could colour this pixel. It also
    // shows that a full field leaves its empty cells unpainted.
    EXPECT_EQ(inactive.at(320 + 160, 360 + 32), 0u) << "an inactive field's piece is not drawn";

    Screen active;
    drawGrid(grid, *active.s, kRects[1], 1, 1, blocks.images);
    EXPECT_TRUE(active.square(320 + 160, 360 + 32, Blocks::word(1)));  // block 0 at (10, 2)
    EXPECT_TRUE(active.square(320 + 160, 360 + 48, Blocks::word(2)));  // block 1 over the cell
    EXPECT_TRUE(active.square(320 + 176, 360 + 48, Blocks::word(3)));
    EXPECT_TRUE(active.square(320 + 176, 360 + 32, Blocks::word(4)));
}

TEST(FieldPainter, LargePicturesGiveTheirTopLeftCornerAndMissingOnesASolidColour) {
    Blocks blocks;
    Surface big;
    big.createSurface(20, 18, 4);
    // Red holds the column and green the row, so each pixel tells where it came from. Reading this
    // 20-wide picture in steps of 16 would shift every row after the first and fail the comparison
    // below.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x) big.buffer[y * 20 + x] = rgb(x, y, 99).value();
    // Buffer, width and height move together, because the buffer can only be read with the width
    // it was made for.
    std::swap(blocks.images[0].buffer, big.buffer);
    std::swap(blocks.images[0].width, big.width);
    std::swap(blocks.images[0].height, big.height);
    // A default surface has no buffer, which makes colour 2 the missing picture.
    Surface none;
    std::swap(blocks.images[1].buffer, none.buffer);
    std::swap(blocks.images[1].width, none.width);
    std::swap(blocks.images[1].height, none.height);

    brel::Grid grid;
    makeField(grid, 1);
    grid.cells[0][0].color = 1;
    grid.cells[2][0].color = 2;
    Screen screen;
    drawGrid(grid, *screen.s, kRects[1], 1, 9, blocks.images);
    for (int b = 0; b < 16; ++b)
        for (int a = 0; a < 16; ++a)
            ASSERT_EQ(screen.at(320 + a, 360 + b), rgb(a, b, 99).value()) << a << "," << b;
    // Column 2 starts at 320 + 2 * 16 = 352. The exact colour is left open: it must be uniform,
    // opaque and not black.
    const uint32_t solid = screen.at(352, 360);
    EXPECT_TRUE(screen.square(352, 360, solid));
    EXPECT_EQ(solid >> 24, 255u);
    EXPECT_NE(solid, rgb(0, 0, 0).value());
}

TEST(FieldPainter, AnEmptyFieldOrOneWithoutMatrixDrawsNothing) {
    Blocks blocks;
    // This grid has had no create call, so it has no matrix; the other has one whose cells are all
    // uncoloured.
    brel::Grid never;
    brel::Grid empty;
    makeField(empty, 0);
    Screen screen;
    drawGrid(never, *screen.s, kRects[0], 0, 9, blocks.images);
    drawGrid(empty, *screen.s, kRects[0], 0, 9, blocks.images);
    // Zero includes the alpha byte, so even an opaque black background painted by drawGrid would
    // fail here.
    for (int i = 0; i < 1280 * 720; ++i) ASSERT_EQ(screen.s->buffer[i], 0u);
}

}  // namespace

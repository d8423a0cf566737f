// Bitmap text: the sampling rule, pen moves, clipping, and the status line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "assets/font_data.h"
#include "render/text.h"

namespace {

using fourfall::printText;
using kiv::video::rgb;
using kiv::video::Surface;

// A 20 x 25 font like the game's: 'a' has ink in glyph columns 1 to 6 of rows 2 to 9, 'b' one
// ink cell at column 0 row 0; everything else, the space included, is empty.
struct TestFont {
    kiv::font::Font font;
    TestFont() {
        font.initFont(20, 25, 0);
        for (int x = 1; x <= 6; ++x)
            for (int y = 2; y <= 9; ++y) font.glyphs[int{'a'}][x][y] = 255;
        font.glyphs[int{'b'}][0][0] = 255;
    }
};

struct Canvas {
    std::unique_ptr<Surface> s;
    Canvas(int w, int h) : s(kiv::video::newSurface(w, h)) {}
    bool lit(int x, int y) const { return s->buffer[y * s->width + x] != 0; }
    // The columns holding any painted pixel, as a string of '#' and '.'.
    std::string columns() const {
        std::string out;
        for (int x = 0; x < s->width; ++x) {
            bool any = false;
            for (int y = 0; y < s->height; ++y) any = any || lit(x, y);
            out += any ? '#' : '.';
        }
        return out;
    }
};

const kiv::video::Color kWhite = rgb(255, 255, 255);

TEST(PrintText, GlyphColumnsOneToSixPaintCellColumnsTwoToEightAndAdvanceByTen) {
    TestFont f;
    Canvas c(40, 30);
    printText(*c.s, f.font, "aa", 0, 0, 25, kWhite);
    // Cell column cx samples glyph column 4cx/5: columns 1..6 are sampled by cells 2..8.
    EXPECT_EQ(c.columns(), std::string("..#######."
                                       ".."
                                       "#######") +
                               std::string(21, '.'));
    // Rows map one to one at cell 25.
    EXPECT_FALSE(c.lit(2, 1));
    EXPECT_TRUE(c.lit(2, 2));
    EXPECT_TRUE(c.lit(2, 9));
    EXPECT_FALSE(c.lit(2, 10));
    EXPECT_EQ(c.s->buffer[2 * 40 + 2], kWhite.value()) << "ink takes the text colour";
}

// Cell row cy samples glyph row 25cy/cell, whether the cell shrinks or stretches the glyph: a
// glyph inked in every third row shows exactly the sampled rows.
TEST(PrintText, CellRowsSampleGlyphRowsAtEveryCellSize) {
    TestFont f;
    for (int y = 0; y < 25; y += 3) f.font.glyphs[int{'c'}][0][y] = 255;
    for (int cell : {1, 7, 13, 24, 26, 35, 60}) {
        SCOPED_TRACE(cell);
        Canvas c(cell, cell);
        printText(*c.s, f.font, "c", 0, 0, cell, kWhite);
        for (int cy = 0; cy < cell; ++cy) EXPECT_EQ(c.lit(0, cy), (25 * cy / cell) % 3 == 0) << cy;
    }
}

TEST(PrintText, SpacesAndLineFeedsMoveThePen) {
    TestFont f;
    struct Case {
        const char* text;
        int x, y;  // where 'b' (one pixel at its cell's top-left) lands, pen started at (3, 4)
    };
    const Case cases[] = {
        {"b", 3, 4},     {" b", 5, 4},  // a space at the start advances by 2
        {"a b", 23, 4},   // after 'a' (last painted column 8) the space advances by 8 + 2 too
        {"\nb", 3, 4},    // nothing painted yet: the line feed does not move down
        {"a\nb", 3, 13},  // down by the deepest painted row, 9
    };
    for (const Case& k : cases) {
        Canvas c(60, 40);
        printText(*c.s, f.font, k.text, 3, 4, 25, kWhite);
        EXPECT_TRUE(c.lit(k.x, k.y)) << '"' << k.text << '"';
        EXPECT_FALSE(c.lit(k.x - 1, k.y)) << '"' << k.text << '"';
    }
}

TEST(PrintText, ClipsAtTheSurfaceEdgesAndSkipsCodesWithoutGlyphs) {
    TestFont f;
    // 'a' covers pixels (pen + 2 .. pen + 8, pen + 2 .. pen + 9); only part of it is on a 6 x 5
    // surface, whichever way it sticks out.
    struct Case {
        int penX, penY, litX, litY;
    };
    for (const Case& k : {Case{-3, -4, 0, 0}, Case{2, 2, 5, 4}}) {
        Canvas c(6, 5);
        printText(*c.s, f.font, "a", k.penX, k.penY, 25, kWhite);
        EXPECT_TRUE(c.lit(k.litX, k.litY)) << k.penX << "," << k.penY;
    }

    // Bytes above 127 have no glyph: they paint nothing and move the pen by 2 each.
    Canvas high(30, 30);
    printText(*high.s, f.font,
              "\xC3\xA9"
              "b",
              0, 0, 25, kWhite);
    // (glyph column 0 is sampled by cell columns 0 and 1)
    EXPECT_EQ(high.columns(), "....##" + std::string(24, '.'));

    kiv::font::Font unloaded;
    Canvas none(30, 30);
    printText(*none.s, unloaded, "ab", 0, 0, 25, kWhite);
    printText(*none.s, f.font, "", 0, 0, 25, kWhite);
    EXPECT_EQ(none.columns(), std::string(30, '.'));
}

// Kept texts paint what printText paints, texts that overlap and texts cut off by the edges
// among them, and nothing on a surface of another size.
TEST(KeptText, PaintsWhatPrintTextPaints) {
    kiv::font::Font font;
    ASSERT_TRUE(font.loadFont(fourfall::fontData, fourfall::fontDataSize));
    struct Line {
        const char* text;
        int x, y, cell;
        kiv::video::Color colour;
    };
    const Line lines[] = {{"Press Enter", 15, 15, 35, kWhite},
                          {"over it\nand below", 20, 30, 25, rgb(255, 0, 0)},
                          {"cut off", 180, -10, 25, rgb(0, 0, 255)},
                          {"at the left", -30, 70, 25, rgb(1, 2, 3)}};
    fourfall::KeptText kept{240, 100, {}, {}};
    for (const Line& l : lines) fourfall::keepText(kept, font, l.text, l.x, l.y, l.cell, l.colour);
    // Over a frame's pixels, which only the ink replaces.
    Canvas want(240, 100), got(240, 100);
    for (int i = 0; i < 240 * 100; ++i) want.s->buffer[i] = 0x01000000u * (i % 7);
    std::memcpy(got.s->buffer, want.s->buffer, 240 * 100 * 4);
    for (const Line& l : lines) printText(*want.s, font, l.text, l.x, l.y, l.cell, l.colour);
    fourfall::drawKeptText(*got.s, kept);
    EXPECT_EQ(std::memcmp(got.s->buffer, want.s->buffer, 240 * 100 * 4), 0);

    Canvas other(241, 100);
    fourfall::drawKeptText(*other.s, kept);
    EXPECT_EQ(other.columns(), std::string(241, '.'));
}

TEST(StatusLine, ShowsLevelScoreAndClears) {
    char line[64];
    fourfall::formatStatusLine(line, sizeof line, 1, 0, 0);
    EXPECT_STREQ(line, "Level: 1 Score: 0 Cleared: 0");
    fourfall::formatStatusLine(line, sizeof line, 4294967295u, 4294967295u, 4294967295u);
    EXPECT_STREQ(line, "Level: 4294967295 Score: 4294967295 Cleared: 4294967295");
}

// The status line is its text, with the numbers in their own places, printed in white at
// (20, 45) with 25-pixel cells in the game's font: the same pixels, and nowhere else.
TEST(StatusLine, IsItsTextPrintedAtItsPlace) {
    kiv::font::Font font;
    ASSERT_TRUE(font.loadFont(fourfall::fontData, fourfall::fontDataSize));
    struct Case {
        uint32_t level, score, cleared;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, "Level: 1 Score: 0 Cleared: 0"},
        {2, 7, 3, "Level: 2 Score: 7 Cleared: 3"},
        {10, 4294967295u, 12, "Level: 10 Score: 4294967295 Cleared: 12"},
    };
    for (const Case& c : cases) {
        Canvas want(700, 120), got(700, 120);
        printText(*want.s, font, c.text, 20, 45, 25, kWhite);
        fourfall::drawStatusLine(*got.s, font, c.level, c.score, c.cleared);
        ASSERT_NE(want.columns().find('#'), std::string::npos) << "nothing printed: " << c.text;
        EXPECT_EQ(std::memcmp(got.s->buffer, want.s->buffer, 700 * 120 * 4), 0) << c.text;
    }
}

}  // namespace

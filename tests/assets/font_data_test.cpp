// tests/assets/font_data_test.cpp: the compiled-in font data: format, ink region, and that the
// screen texts fit their boxes when drawn with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/font_data.h"
#include "kiv/font.h"
#include "kiv/video.h"
#include "render/text.h"

namespace {

using fourfall::fontData;
using fourfall::fontDataSize;

constexpr int kWidth = 20;
constexpr int kHeight = 25;

int32_t intAt(std::size_t offset) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(fontData[offset + k]) << (8 * k);
    return static_cast<int32_t>(word);
}

std::size_t cellOffset(int code, int x, int y) {
    return 16 + ((static_cast<std::size_t>(code) * kWidth + x) * kHeight + y) * 4;
}

// The cell value, or the fill value 0 for cells the data does not reach.
int32_t cell(int code, int x, int y) {
    std::size_t at = cellOffset(code, x, y);
    return at + 4 <= fontDataSize ? intAt(at) : 0;
}

bool hasInk(int code) {
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (cell(code, x, y) != 0) return true;
    return false;
}

TEST(FontData, HasTheGamesSizeAndHeader) {
    EXPECT_EQ(fontDataSize, 254020u);
    EXPECT_EQ(fontDataSize, 16u + 127u * kWidth * kHeight * 4 + 4);
    EXPECT_EQ(fontData[0], 0x9C);
    EXPECT_EQ(intAt(0), -100);
    EXPECT_EQ(intAt(4), kWidth);
    EXPECT_EQ(intAt(8), kHeight);
    EXPECT_EQ(intAt(12), 0);  // fill
}

TEST(FontData, CellsAreBackgroundOrInkAndInkStaysInTheTopLeftArea) {
    for (int code = 0; code < 128; ++code)
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                int32_t v = cell(code, x, y);
                ASSERT_TRUE(v == 0 || v == 255) << "code " << code << " (" << x << "," << y << ")";
                if (v != 0) {
                    ASSERT_LE(x, 7) << "code " << code;
                    ASSERT_GE(y, 1) << "code " << code;
                    ASSERT_LE(y, 14) << "code " << code;
                }
            }
}

TEST(FontData, InkForEveryCodeButNulSpaceAndDel) {
    for (int code = 1; code <= 126; ++code) EXPECT_EQ(hasInk(code), code != 32) << "code " << code;
    EXPECT_FALSE(hasInk(0));
    EXPECT_FALSE(hasInk(127));
    // The data stops at the first cell of glyph 127, which is background.
    EXPECT_EQ(cellOffset(127, 0, 0) + 4, fontDataSize);
    EXPECT_EQ(intAt(cellOffset(127, 0, 0)), 0);
}

TEST(FontData, PrintableGlyphsAreAllDifferent) {
    std::set<std::vector<int32_t>> shapes;
    for (int code = 33; code <= 126; ++code) {
        std::vector<int32_t> shape;
        for (int x = 0; x < 8; ++x)
            for (int y = 1; y <= 14; ++y) shape.push_back(cell(code, x, y));
        EXPECT_TRUE(shapes.insert(shape).second) << "code " << code << " repeats a glyph";
    }
}

// The texts of the status line and the two screens, drawn by the game's own text routine with the
// game's font, must stay inside the black areas drawn behind them: the status rectangle (x 15 to
// 339, y 35 to 79), the start box (x 100 to 449, y 100 to 249) and the game-over box (x 100 to
// 749, y 100 to 149).
TEST(FontData, ScreenTextsFitTheirBoxes) {
    kiv::font::Font font;
    ASSERT_TRUE(font.loadFont(fontData, fontDataSize));
    struct Case {
        const char* text;
        int x, y, cell, right, bottom;
    };
    const Case cases[] = {
        {"Level: 1 Score: 0 Cleared: 0", 20, 45, 25, 340, 80},
        {"Press Enter to Start", 115, 115, 35, 450, 250},
        {"New Single Player Game", 115, 140, 25, 450, 250},
        {"Press Escape to Exit", 115, 170, 25, 450, 250},
        {"Game Over Press Escape to Quit.", 115, 115, 35, 750, 150},
    };
    for (const Case& c : cases) {
        std::unique_ptr<kiv::video::Surface> screen(kiv::video::newSurface(1280, 720));
        fourfall::printText(*screen, font, c.text, c.x, c.y, c.cell,
                            kiv::video::rgb(255, 255, 255));
        int left = 1280, top = 720, right = -1, bottom = -1;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                if (screen->buffer[y * 1280 + x] != 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(left, c.x) << c.text;
        EXPECT_GE(top, c.y) << c.text;
        EXPECT_LT(right, c.right) << c.text;
        EXPECT_LT(bottom, c.bottom) << c.text;
        // Legible text is not squeezed: at least 7 pixels a character on average.
        EXPECT_GE(right - c.x, 7 * static_cast<int>(std::string(c.text).size())) << c.text;
    }
}

}  // namespace

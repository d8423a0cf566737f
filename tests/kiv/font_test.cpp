// Bitmap font: header checks with their messages, size limits, cell order and short data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kiv/font.h"

namespace fs = std::filesystem;
using kiv::font::Font;

namespace {

// Writes the lowest byte first: 1000 (0x3E8) becomes E8 03 00 00. The cast to unsigned lets
// negative values be taken apart bit by bit, so -100 becomes 9C FF FF FF.
void putInt(std::vector<unsigned char>& out, int32_t value) {
    const auto word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back((word >> shift) & 0xFF);
}

// A font header followed by `cells` cells numbered 1000, 1001, ... in data order.
std::vector<unsigned char> fontData(int32_t magic, int32_t width, int32_t height, int32_t fill,
                                    int cells = 0) {
    std::vector<unsigned char> data;
    // Four words of four bytes make a header of 16 bytes, and the first cell follows directly.
    for (int32_t v : {magic, width, height, fill}) putInt(data, v);
    for (int i = 0; i < cells; ++i) putInt(data, 1000 + i);
    return data;
}

// The cells of a Font laid out in data order, for comparing with what went in.
std::vector<int32_t> cellsInDataOrder(const Font& font) {
    // Cell (c, x, y) lands at index (c * width + x) * height + y. The font must be loaded, as the
    // glyph pointers are followed without a check.
    std::vector<int32_t> cells;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y) cells.push_back(font.glyphs[c][x][y]);
    return cells;
}

// The state of a font that was never loaded, which a refused load must leave as well.
void expectNoTables(const Font& font) {
    EXPECT_EQ(font.table_width, 0);
    for (int32_t** glyph : font.glyphs) EXPECT_EQ(glyph, nullptr);
}

// Loads the same bytes from memory and from a file; the two must agree except in messages.
class FontData : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        path = fs::temp_directory_path() / ("kiv_font_" + std::to_string(getpid()) + ".fnt");
    }
    // Tests that never wrote the file pass here too: removing a path that does not exist is no
    // error.
    void TearDown() override { fs::remove(path); }

    // Returns what the load printed to the error stream, and puts its result in ok, so that a test
    // can check both.
    std::string loadFile(Font& font, const std::vector<unsigned char>& data, bool* ok) {
        {
            // The inner scope closes the stream, which flushes it; without that, loadFont could
            // open a file that is still missing its last bytes.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        ::testing::internal::CaptureStderr();
        *ok = font.loadFont(path.c_str());
        return ::testing::internal::GetCapturedStderr();
    }
    // The same contract as loadFile, with the bytes handed over directly.
    static std::string loadMemory(Font& font, const std::vector<unsigned char>& data, bool* ok) {
        ::testing::internal::CaptureStderr();
        *ok = font.loadFont(data.data(), data.size());
        return ::testing::internal::GetCapturedStderr();
    }
    fs::path path;
};

TEST_F(FontData, WrongMagicIsReportedOnlyForMemory) {
    // All 128 glyphs of 2 x 2 cells are present, so the magic, -99 where the other tests use -100,
    // is the only thing wrong.
    const auto data = fontData(-99, 2, 2, 0, 128 * 4);
    Font inMemory, inFile;
    bool ok = true;
    EXPECT_EQ(loadMemory(inMemory, data, &ok), "Error font corrupted..\n");
    EXPECT_FALSE(ok);
    expectNoTables(inMemory);
    EXPECT_EQ(loadFile(inFile, data, &ok), "");
    EXPECT_FALSE(ok);
    expectNoTables(inFile);

    // A path that does not exist fails in the same way and leaves no tables.
    Font missing;
    EXPECT_FALSE(missing.loadFont((path.string() + ".missing").c_str()));
    expectNoTables(missing);
}

TEST_F(FontData, SizeLimits) {
    struct Case {
        int32_t width, height;
        bool accepted;
    };
    // 250 is the largest size taken in either direction. Negative sizes are refused, but zero is
    // accepted and gives a font without cells.
    const Case cases[] = {{250, 250, true}, {251, 1, false}, {1, 251, false}, {-1, 1, false},
                          {1, -1, false},   {0, 5, true},    {5, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // No cells follow the header, so an accepted font holds the fill, 3, throughout.
        const auto data = fontData(-100, c.width, c.height, 3);
        Font inMemory, inFile;
        bool okMemory = false, okFile = false;
        const std::string errMemory = loadMemory(inMemory, data, &okMemory);
        const std::string errFile = loadFile(inFile, data, &okFile);
        EXPECT_EQ(okMemory, c.accepted);
        EXPECT_EQ(okFile, c.accepted);
        const std::string message = c.accepted ? "" : "Error invalid font file format!\n";
        EXPECT_EQ(errMemory, message);
        EXPECT_EQ(errFile, message);
        for (Font* font : {&inMemory, &inFile}) {
            if (!c.accepted) {
                expectNoTables(*font);
                continue;
            }
            EXPECT_EQ(font->width, c.width);
            EXPECT_EQ(font->height, c.height);
            EXPECT_EQ(font->table_width, c.width);
            EXPECT_EQ(font->table_height, c.height);
            // A font with a zero side has no cell to look at. For the others the last cell of the
            // last glyph, [127][249][249] for 250 x 250, shows that the tables reach their full
            // size.
            if (c.width > 0 && c.height > 0) {
                EXPECT_EQ(font->glyphs[127][c.width - 1][c.height - 1], 3);
            }
        }
    }
}

TEST_F(FontData, DataShorterThanTheHeaderIsRefused) {
    const auto header = fontData(-100, 2, 2, 0);
    // The sizes stop at 15, one byte short of the 16-byte header, and include cuts inside a word
    // and between two words.
    for (size_t size : {0, 3, 4, 12, 15}) {
        SCOPED_TRACE(size);
        const std::vector<unsigned char> data(header.begin(),
                                              header.begin() + std::ptrdiff_t(size));
        Font inMemory, inFile;
        bool ok = true;
        EXPECT_EQ(loadMemory(inMemory, data, &ok), "Error font corrupted..\n");
        EXPECT_FALSE(ok);
        expectNoTables(inMemory);
        // Only the refusal is checked for the file; the message it may print is left open.
        loadFile(inFile, data, &ok);
        EXPECT_FALSE(ok);
        expectNoTables(inFile);
    }
}

TEST_F(FontData, HeaderOnlyLeavesEveryCellAtTheFill) {
    const auto data = fontData(-100, 3, 4, 7);
    Font inMemory, inFile;
    bool ok = false;
    loadFile(inFile, data, &ok);
    ASSERT_TRUE(ok);
    loadMemory(inMemory, data, &ok);
    ASSERT_TRUE(ok);
    for (const Font* font : {&inMemory, &inFile}) {
        // The fill goes into the cells only: transparent stays 0 although the fill is 7.
        EXPECT_EQ(font->transparent, 0);
        EXPECT_EQ(cellsInDataOrder(*font), std::vector<int32_t>(128 * 3 * 4, 7));
    }
}

TEST_F(FontData, CellsArriveGlyphByColumnByRowAndStopWhereTheDataEnds) {
    // The game's own shape: 20 x 25, cut off after the first cell of glyph 127, with two stray
    // bytes that do not make a whole cell.
    const int full = 127 * 20 * 25 + 1;
    // The 127 * 500 + 1 = 63501 cells take 254004 bytes, and the header's 16 make 254020.
    auto data = fontData(-100, 20, 25, -5, full);
    ASSERT_EQ(data.size(), 254020u);
    data.push_back(0x01);
    data.push_back(0x02);
    // Starts as all fill and is then overwritten as far as the data goes, so the last 499 cells of
    // glyph 127 must still be -5.
    std::vector<int32_t> expected(128 * 20 * 25, -5);
    for (int i = 0; i < full; ++i) expected[size_t(i)] = 1000 + i;
    Font inMemory, inFile;
    bool ok = false;
    loadMemory(inMemory, data, &ok);
    ASSERT_TRUE(ok);
    loadFile(inFile, data, &ok);
    ASSERT_TRUE(ok);
    for (const Font* font : {&inMemory, &inFile}) {
        EXPECT_EQ(font->transparent, 0);
        EXPECT_EQ(cellsInDataOrder(*font), expected);
        // Column-major inside a glyph: the second cell of the data is row 1 of column 0.
        EXPECT_EQ(font->glyphs[0][0][1], 1001);
        // A column has 25 rows, so column 1 begins with the data's cell 25.
        EXPECT_EQ(font->glyphs[0][1][0], 1000 + 25);
        EXPECT_EQ(font->glyphs[127][0][0], 1000 + full - 1);
        // The two stray bytes would fall in this cell; it keeps the fill, so a partial word is
        // dropped and not padded out.
        EXPECT_EQ(font->glyphs[127][0][1], -5);
    }
}

// The second shape is narrower but taller than the first, so [127][1][5] lies outside the old 4 x
// 4 tables and can be read only if new ones were made.
TEST(Font, UnloadedFontHasNoTablesAndReloadingReplacesThem) {
    Font font;
    expectNoTables(font);
    font.initFont(4, 4, 1);
    EXPECT_EQ(font.glyphs[5][3][3], 1);
    // A second load must not lose the first tables (the leak checker would report them).
    font.initFont(2, 6, 9);
    EXPECT_EQ(font.table_width, 2);
    EXPECT_EQ(font.table_height, 6);
    EXPECT_EQ(font.glyphs[127][1][5], 9);
    EXPECT_EQ(font.transparent, 0);
}

}  // namespace

// tests/assets/fontgen_test.cpp: the font generator accepts a well-formed glyph source and refuses
// a malformed one, so a slip while editing glyphs.txt fails the build instead of the font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One glyph without ink.
std::string blankGlyph(int code) {
    std::string text = "\ncode " + std::to_string(code) + "  # comment\n";
    for (int row = 0; row < 14; ++row) text += "........\n";
    return text;
}

// A glyph source with every code but skipCode present and no ink.
std::string emptySource(int skipCode = -1) {
    std::string text = "# test font\n";
    for (int code = 0; code < 128; ++code)
        if (code != skipCode) text += blankGlyph(code);
    return text;
}

// Runs fontgen on the given source; its exit status, and whether it wrote an output.
int runFontgen(const std::string& source, bool* wroteOutput) {
    // Each test process gets its own directory: ctest runs tests side by side.
    fs::path dir = fs::path(::testing::TempDir()) /
                   ("fontgen_test-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    fs::path in = dir / "glyphs.txt";
    fs::path out = dir / "font_data.cpp";
    fs::remove(out);
    std::ofstream(in, std::ios::binary) << source;
    std::string command = std::string("'") + FONTGEN_PATH + "' '" + in.string() + "' '" +
                          out.string() + "' 2>/dev/null";
    int status = std::system(command.c_str());
    *wroteOutput = fs::exists(out);
    return status;
}

TEST(Fontgen, AcceptsTheCommittedGlyphsAndAWellFormedSource) {
    std::ifstream committed(FOURFALL_GLYPHS_TXT, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    bool wrote = false;
    EXPECT_EQ(runFontgen(text, &wrote), 0);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(runFontgen(emptySource(), &wrote), 0);
    EXPECT_TRUE(wrote);
}

TEST(Fontgen, RefusesMalformedSources) {
    std::string valid = emptySource();
    std::string shortRow = valid;
    shortRow.replace(shortRow.find("........\n"), 9, ".......\n");
    std::string badCell = valid;
    badCell.replace(badCell.find("........\n"), 9, "...x....\n");
    std::string cut = valid.substr(0, valid.size() - 9 * 3);
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"a missing code", emptySource(65)},
        {"a code given twice", valid + blankGlyph(65)},
        {"a code out of range", valid + "\ncode 128\n"},
        {"a row of 7 cells", shortRow},
        {"a cell that is neither '#' nor '.'", badCell},
        {"a glyph cut short", cut},
        {"a stray line", valid + "glyph 3\n"},
    };
    for (const auto& c : cases) {
        bool wrote = true;
        EXPECT_NE(runFontgen(c.source, &wrote), 0) << c.what;
        EXPECT_FALSE(wrote) << c.what;
    }
}

}  // namespace

// Layout rectangles and solid fills.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "render/layout.h"
#include "render/window.h"

using fourfall::fillRect;
using fourfall::Rect;
using kiv::video::rgb;
using kiv::video::Surface;

TEST(Layout, RectanglesOfTheStandardWindow) {
    const fourfall::Layout l = fourfall::makeLayout(1280, 720);
    struct Case {
        const char* name;
        Rect got, want;
    };
    // In the 1280 x 720 window the four outer rectangles meet without gaps: left ends at 0 + 320,
    // where top and bottom begin, and those end at 320 + 640 = 960, where right begins.
    const Case cases[] = {
        {"screen", l.screenRect, {0, 0, 1280, 720}}, {"status", l.statusRect, {15, 35, 325, 45}},
        {"top", l.topRect, {320, 0, 640, 360}},      {"bottom", l.bottomRect, {320, 360, 640, 360}},
        {"left", l.leftRect, {0, 180, 320, 360}},    {"right", l.rightRect, {960, 180, 320, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.x, c.want.x) << c.name;
        EXPECT_EQ(c.got.y, c.want.y) << c.name;
        EXPECT_EQ(c.got.w, c.want.w) << c.name;
        EXPECT_EQ(c.got.h, c.want.h) << c.name;
    }
    // The status rectangle does not follow the window size.
    const fourfall::Layout small = fourfall::makeLayout(640, 360);
    EXPECT_EQ(small.statusRect.w, 325);
    // Half of the 960 expected at width 1280, so this rectangle does scale with the window.
    EXPECT_EQ(small.rightRect.x, 480);
}

// The layout file the build writes for the shell and browser tests holds the program's own
// rectangles, every one of them.
TEST(Layout, TheBuildsLayoutFileHoldsTheProgramsRectangles) {
    std::ifstream file(FOURFALL_LAYOUT_FILE);
    ASSERT_TRUE(file) << "no layout file " << FOURFALL_LAYOUT_FILE;
    std::map<std::string, Rect> read;
    std::string line;
    while (std::getline(file, line)) {
        // The tool's heading line starts with '#'; parsed as a rectangle it would fail at the
        // first number.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        Rect r;
        ASSERT_TRUE(fields >> name >> r.x >> r.y >> r.w >> r.h) << line;
        // A repeated name overwrites the earlier entry, so the size check below counts distinct
        // names, not lines.
        read[name] = r;
    }
    using namespace fourfall;
    // The keys must match the names tools/layout_file.cpp writes; a rectangle added on one side
    // only fails the size check.
    const std::map<std::string, Rect> want = {
        {"screenRect", layout.screenRect},
        {"statusRect", layout.statusRect},
        {"topRect", layout.topRect},
        {"bottomRect", layout.bottomRect},
        {"leftRect", layout.leftRect},
        {"rightRect", layout.rightRect},
        {"startTextBox", startTextBox},
        {"gameOverTextBox", gameOverTextBox},
        {"resultTextBox", resultTextBox},
        {"recordsTextBox", recordsTextBox(10)},
        {"recordsTextBoxOneRow", recordsTextBox(1)},
        {"pausedTextBox", pausedTextBox(windowWidth, windowHeight)},
        {"cell", {0, 0, kCellSize, kCellSize}},
    };
    // Equal sizes, together with each wanted name being found, rule out extra names in the file.
    ASSERT_EQ(read.size(), want.size());
    for (const auto& [name, r] : want) {
        // Checked before the lookup, because operator[] would insert an entry for a missing name.
        ASSERT_EQ(read.count(name), 1u) << name;
        const Rect& got = read[name];
        EXPECT_TRUE(got.x == r.x && got.y == r.y && got.w == r.w && got.h == r.h) << name;
    }
}

TEST(FillRect, FillsExactlyTheRectangleIncludingOddWidths) {
    std::unique_ptr<Surface> s(kiv::video::newSurface(400, 100));
    const uint32_t black = rgb(0, 0, 0).value();
    fillRect(*s, {15, 35, 325, 45}, rgb(0, 0, 0));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The right and bottom edges are exclusive: 15 + 325 = 340 and 35 + 45 = 80, so the
            // last filled pixel is (339, 79).
            const bool inside = x >= 15 && x < 340 && y >= 35 && y < 80;
            ASSERT_EQ(s->buffer[y * 400 + x], inside ? black : 0u) << x << "," << y;
        }
    }
}

TEST(FillRect, EmptyRectanglesFillNothing) {
    std::unique_ptr<Surface> s(kiv::video::newSurface(20, 20));
    // Zero and negative sizes, one side at a time. The negative ones start at (5, 5), so a fill
    // running backwards, over columns 2 to 4 for width -3, would still land on the surface and
    // show.
    const Rect empties[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, -3, 4}, {5, 5, 4, -3}};
    for (const Rect& r : empties) fillRect(*s, r, rgb(255, 255, 255));
    for (int i = 0; i < 400; ++i) ASSERT_EQ(s->buffer[i], 0u);
}

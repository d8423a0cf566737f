// Layout rectangles and solid fills.
#include <gtest/gtest.h>

#include <memory>

#include "render/layout.h"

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
    EXPECT_EQ(small.rightRect.x, 480);
}

TEST(FillRect, FillsExactlyTheRectangleIncludingOddWidths) {
    std::unique_ptr<Surface> s(kiv::video::newSurface(400, 100));
    const uint32_t black = rgb(0, 0, 0).value();
    fillRect(*s, {15, 35, 325, 45}, rgb(0, 0, 0));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool inside = x >= 15 && x < 340 && y >= 35 && y < 80;
            ASSERT_EQ(s->buffer[y * 400 + x], inside ? black : 0u) << x << "," << y;
        }
    }
}

TEST(FillRect, EmptyRectanglesFillNothing) {
    std::unique_ptr<Surface> s(kiv::video::newSurface(20, 20));
    const Rect empties[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, -3, 4}, {5, 5, 4, -3}};
    for (const Rect& r : empties) fillRect(*s, r, rgb(255, 255, 255));
    for (int i = 0; i < 400; ++i) ASSERT_EQ(s->buffer[i], 0u);
}

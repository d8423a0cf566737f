// The pixel effects: their arithmetic on known pixels, which pixels each pass writes, the order
// and number of random draws, the mixing weight, and surfaces of every small size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/zorn.h"
#include "kiv/random.h"

namespace {

using kiv::video::Color;
using kiv::video::newSurface;
using kiv::video::rgb;
using kiv::video::Surface;

uint32_t word(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Color c(r, g, b);
    c.a = a;
    return c.value();
}

std::unique_ptr<Surface> filled(int w, int h, uint32_t value) {
    std::unique_ptr<Surface> s(newSurface(w, h));
    for (int i = 0; i < w * h; ++i) s->buffer[i] = value;
    return s;
}

// Gives the effects object four w x h pictures, each one flat colour.
void setPictures(zorn& fx, int w, int h, const uint32_t (&colours)[4]) {
    for (int k = 0; k < 4; ++k) {
        delete fx.images[k].surface;
        fx.images[k].surface = filled(w, h, colours[k]).release();
    }
}

// The draws that follow seeding with seed, n of them.
std::vector<int> drawsAfter(unsigned seed, int n) {
    kiv::random::seed(seed);
    std::vector<int> draws(n);
    for (int& d : draws) d = kiv::random::next();
    return draws;
}

// Whether exactly count draws were made since the generator was seeded with seed.
::testing::AssertionResult madeDraws(unsigned seed, int count) {
    const int next = kiv::random::next();
    const std::vector<int> expected = drawsAfter(seed, count + 1);
    if (next == expected.back()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the generator did not advance by " << count;
}

// A seed whose first draw modulo 4 is pick.
unsigned seedWithFirstPick(int pick) {
    for (unsigned seed = 1;; ++seed)
        if (drawsAfter(seed, 1)[0] % 4 == pick) return seed;
}

// Morph's three samples of a pixel are (100, 40, 0) everywhere: red 300/4 + 1 = 76, green
// 120/4 - 1 = 29; blue takes the first pick's red and the others' blue, so 100/4 - 1 = 24 unless
// the first pick is the never-written fourth word, when 0 - 1 wraps to 255.
TEST(Morph, ThreeEqualSamplesByFirstPick) {
    const struct {
        int pick;
        uint32_t want;
    } cases[] = {{0, word(76, 29, 24)},
                 {1, word(76, 29, 24)},
                 {2, word(76, 29, 24)},
                 {3, word(76, 29, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        auto s = filled(3, 3, word(100, 40, 0, 9));
        zorn fx;
        kiv::random::seed(seedWithFirstPick(c.pick));
        fx.Morph(s.get());
        EXPECT_EQ(s->buffer[0], c.want);
    }
}

// On black every written pixel flashes to (1, 255, 255); the last two columns and rows stay.
TEST(Morph, BlackBecomesTheFlashColourOutsideTheLastTwoColumnsAndRows) {
    const int w = 6, h = 5;
    auto s = filled(w, h, 0);
    zorn fx;
    kiv::random::seed(3);
    fx.Morph(s.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(s->buffer[y * w + x], x < w - 2 && y < h - 2 ? word(1, 255, 255) : 0u)
                << x << "," << y;
}

// Every pixel comes from the picture as it was before the pass, with the draws taken column by
// column: the pass reads only pixels it has not yet written.
TEST(Morph, EqualsComputingFromTheOriginalColumnByColumn) {
    const int w = 7, h = 5;
    std::unique_ptr<Surface> s(newSurface(w, h));
    kiv::random::seed(99);
    for (int i = 0; i < w * h; ++i)
        s->buffer[i] = static_cast<uint32_t>(kiv::random::next()) * 2654435761u;
    const std::vector<uint32_t> before(s->buffer, s->buffer + w * h);
    const std::vector<int> draws = drawsAfter(5, 3 * (w - 2) * (h - 2));

    zorn fx;
    kiv::random::seed(5);
    fx.Morph(s.get());

    auto byte = [](uint32_t p, int n) { return (p >> (8 * n)) & 0xFFu; };
    size_t d = 0;
    for (int x = 0; x < w - 2; ++x)
        for (int y = 0; y < h - 2; ++y) {
            const uint32_t colors[4] = {before[y * w + x], before[y * w + x + 1],
                                        before[(y + 1) * w + x], 0};
            const uint32_t r = (byte(colors[0], 0) + byte(colors[1], 0) + byte(colors[2], 0)) / 4;
            const uint32_t g = (byte(colors[0], 1) + byte(colors[1], 1) + byte(colors[2], 1)) / 4;
            const int p = draws[d] % 4, q = draws[d + 1] % 3, t = draws[d + 2] % 4;
            d += 3;
            const uint32_t bl = (byte(colors[p], 0) + byte(colors[q], 2) + byte(colors[t], 2)) / 4;
            EXPECT_EQ(s->buffer[y * w + x],
                      word(static_cast<uint8_t>(r + 1), static_cast<uint8_t>(g - 1),
                           static_cast<uint8_t>(bl - 1)))
                << x << "," << y;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x >= w - 2 || y >= h - 2) {
                EXPECT_EQ(s->buffer[y * w + x], before[y * w + x]);
            }
}

// With weight 1 over opaque black, the picture becomes the first effect picture, keeping the
// neighbour's alpha; with weight 2, red 200 over a neighbour's 10 is 410, which wraps to 154.
TEST(ShiftPixels, AddsTheFirstEffectPictureByTheWeight) {
    const struct {
        float weight;
        uint32_t under, picture, want;
    } cases[] = {
        {1.0f, word(0, 0, 0), word(30, 60, 90, 7), word(30, 60, 90)},
        {2.0f, word(10, 0, 5, 40), word(200, 100, 0), word(154, 200, 5, 40)},
        // Sums far beyond any int wrap to zero, without undefined conversions.
        {1e9f, word(10, 20, 30), word(200, 0, 0), word(0, 20, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        const int w = 5, h = 4;
        auto s = filled(w, h, c.under);
        zorn fx;
        setPictures(fx, w, h, {c.picture, 0, 0, 0});
        fx.blendFactor = c.weight;
        fx.ShiftPixels(s.get());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(s->buffer[y * w + x], x < w - 2 && y < h - 2 ? c.want : c.under)
                    << x << "," << y;
    }
}

// With a black effect picture the pass only moves the picture one pixel up and to the left.
TEST(ShiftPixels, MovesThePictureUpAndLeftByOnePixel) {
    const int w = 6, h = 5;
    std::unique_ptr<Surface> s(newSurface(w, h));
    for (int i = 0; i < w * h; ++i)
        s->buffer[i] = word(static_cast<uint8_t>(i), 3, 4, static_cast<uint8_t>(i));
    const std::vector<uint32_t> before(s->buffer, s->buffer + w * h);
    zorn fx;
    setPictures(fx, w, h, {0, 0, 0, 0});
    kiv::random::seed(8);
    fx.ShiftPixels(s.get());
    EXPECT_TRUE(madeDraws(8, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(s->buffer[y * w + x],
                      x < w - 2 && y < h - 2 ? before[(y + 1) * w + x + 1] : before[y * w + x]);
}

// Pixels beyond the effect picture read it as the all-zero word: a start picture larger than the
// window only moves there.
TEST(ShiftPixels, OutsideTheEffectPictureAddsNothing) {
    const int w = 6, h = 6;
    auto s = filled(w, h, word(10, 10, 10));
    zorn fx;
    setPictures(fx, 2, 3, {word(5, 5, 5), 0, 0, 0});
    fx.ShiftPixels(s.get());
    for (int y = 0; y < h - 2; ++y)
        for (int x = 0; x < w - 2; ++x)
            EXPECT_EQ(s->buffer[y * w + x], x < 2 && y < 3 ? word(15, 15, 15) : word(10, 10, 10))
                << x << "," << y;
}

// Red comes from the first picture, green adds its red to the old green and the chosen picture's
// weighted blue, and blue is that weighted blue negated: 100 gives 156.
TEST(ColorBlend, MixesTheEffectPictures) {
    const int w = 4, h = 3;
    auto s = filled(w, h, word(1, 20, 3, 77));
    zorn fx;
    setPictures(fx, w, h, {word(50, 0, 100), word(0, 0, 100), word(9, 9, 100), word(0, 0, 100)});
    fx.ColorBlend(s.get());
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(s->buffer[i], word(50, 170, 156, 77)) << i;

    // With weight 2.5 the blue of 100 counts 250: green 50 + 20 + 250 = 320 wraps to 64, blue to 6.
    auto t = filled(w, h, word(1, 20, 3, 77));
    fx.blendFactor = 2.5f;
    fx.ColorBlend(t.get());
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(t->buffer[i], word(50, 64, 6, 77)) << i;
}

// Each pixel takes its blue from the picture that its own draw picks, row by row.
TEST(ColorBlend, OneDrawPerPixelPicksThePicture) {
    const int w = 5, h = 3;
    auto s = filled(w, h, 0);
    zorn fx;
    setPictures(fx, w, h, {word(0, 0, 10), word(0, 0, 20), word(0, 0, 30), word(0, 0, 40)});
    const std::vector<int> draws = drawsAfter(21, w * h);
    kiv::random::seed(21);
    fx.ColorBlend(s.get());
    EXPECT_TRUE(madeDraws(21, w * h));
    for (int i = 0; i < w * h; ++i) {
        const int blue = 10 * (draws[i] % 4 + 1);
        EXPECT_EQ(s->buffer[i],
                  word(0, static_cast<uint8_t>(blue), static_cast<uint8_t>(256 - blue), 0))
            << i;
    }
}

// Surfaces of every small size: which pixels each effect writes, how many draws it makes, and
// that only the mixing effects move the weight. The sanitizer builds check that nothing is read
// or written outside the surfaces.
TEST(Effects, SmallSurfaces) {
    const struct {
        int w, h;
        int changedByMorphAndShift;  // pixels, all in the top-left corner
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 7, 0},
                 {7, 2, 0}, {3, 3, 1}, {3, 4, 2}, {4, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        const uint32_t start = word(90, 90, 90);
        zorn fx;
        setPictures(fx, c.w, c.h, {word(10, 0, 0), word(0, 0, 1), word(0, 0, 1), word(0, 0, 1)});

        auto s = filled(c.w, c.h, start);
        kiv::random::seed(4);
        fx.Morph(s.get());
        EXPECT_TRUE(madeDraws(4, 3 * c.changedByMorphAndShift));
        int changed = 0;
        for (int i = 0; i < c.w * c.h; ++i) changed += s->buffer[i] != start;
        EXPECT_EQ(changed, c.changedByMorphAndShift);
        EXPECT_FLOAT_EQ(fx.blendFactor, 1.0f);

        auto t = filled(c.w, c.h, start);
        fx.ShiftPixels(t.get());
        changed = 0;
        for (int i = 0; i < c.w * c.h; ++i) changed += t->buffer[i] != start;
        EXPECT_EQ(changed, c.changedByMorphAndShift);
        EXPECT_FLOAT_EQ(fx.blendFactor, 1.1f);

        auto u = filled(c.w, c.h, start);
        kiv::random::seed(4);
        fx.ColorBlend(u.get());
        EXPECT_TRUE(madeDraws(4, c.w * c.h));
        for (int i = 0; i < c.w * c.h; ++i) EXPECT_NE(u->buffer[i], start);
        EXPECT_FLOAT_EQ(fx.blendFactor, 1.2f);
    }
}

// The weight grows by the step after every mixing pass, whether or not the surface has pixels and
// whether or not the effect pictures were built.
TEST(Effects, TheWeightGrowsByTheStepAfterEveryMixingPass) {
    zorn fx;
    fx.blendStep = 0.001f;
    Surface empty;
    auto s = filled(4, 4, word(1, 2, 3));
    fx.ShiftPixels(&empty);
    fx.ShiftPixels(s.get());
    fx.ColorBlend(&empty);
    fx.ColorBlend(s.get());
    fx.Morph(s.get());
    EXPECT_FLOAT_EQ(fx.blendFactor, 1.004f);
}

}  // namespace

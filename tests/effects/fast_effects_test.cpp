// The fast pixel effects against the plain ones: the same pixels, the same weight afterwards and
// the generator left where rand is, on the game's own pictures, on every awkward size, on
// surfaces larger than the effect pictures and with weights that make the sums wrap; with lanes
// four and eight pixels wide, on one thread and on two. No effect allocates once its scratch is
// sized.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "effects/lane_kernels.h"
#include "effects/reference_effects.h"
#include "effects/zorn.h"
#include "kiv/random.h"
#include "tests/effects/noise.h"

// Every allocation of this test program is counted, so a test can see that an effect made none.
namespace {
std::atomic<long> allocations{0};
}
void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The replacements pair malloc with free; the compiler cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t /*size*/) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using kiv::video::newSurface;
using kiv::video::Surface;

const std::string kResources = FOURFALL_RESOURCES_DIR;
constexpr int kWidth = 1280, kHeight = 720;

enum Effect { MorphEffect, ShiftEffect, BlendEffect };
const char* const kEffectNames[] = {"Morph", "ShiftPixels", "ColorBlend"};
constexpr Effect kEffects[] = {MorphEffect, ShiftEffect, BlendEffect};

using fourfall::test::noise;

std::unique_ptr<Surface> copyOf(const Surface& s) {
    std::unique_ptr<Surface> c(newSurface(s.width, s.height));
    if (s.width > 0 && s.height > 0)
        std::memcpy(c->buffer, s.buffer, sizeof(uint32_t) * s.width * s.height);
    return c;
}

// How the fast effects spread a pass: vector width and threads.
struct Spread {
    int width, threads;
};
const Spread kSpreads[] = {{4, 1}, {4, 2}, {8, 1}, {8, 2}};

void PrintTo(const Spread& spread, std::ostream* os) {
    *os << spread.width << " lanes on " << spread.threads << " threads";
}

std::string spreadName(const ::testing::TestParamInfo<Spread>& info) {
    return "Width" + std::to_string(info.param.width) + "Threads" +
           std::to_string(info.param.threads);
}

// Skips the test where the processor lacks the width (AVX2 for eight) or the machine a second
// thread; otherwise spreads fx's passes that way.
#define SPREAD_OR_SKIP(fx, how)                                                                \
    if (!(fx).spread((how).width, (how).threads))                                              \
    GTEST_SKIP() << "this machine cannot run " << (how).width << " lanes on " << (how).threads \
                 << " threads"

// Two effects objects with the same pictures (copies) and weights: one for each implementation.
struct Twins {
    zorn fast, plain;

    void setPicture(int k, const Surface* picture) {
        for (zorn* fx : {&fast, &plain}) {
            delete fx->images[k].surface;
            fx->images[k].surface = picture ? copyOf(*picture).release() : nullptr;
        }
    }
    void setWeight(float factor, float step) {
        fast.blendFactor = plain.blendFactor = factor;
        fast.blendStep = plain.blendStep = step;
    }

    // Runs the effect on a copy of s each way, from the same seed, and compares everything it
    // leaves behind; on success s holds the result, ready for the next frame. The passes that
    // show their picture show it in a surface a little larger, whose other pixels they leave: as
    // wide as the picture for an even seed, wider for an odd one (where ColorBlend copies its rows
    // once it is done instead of writing each pixel as it is made).
    ::testing::AssertionResult same(Effect effect, Surface& s, unsigned seed) {
        std::unique_ptr<Surface> mine = copyOf(s);
        std::unique_ptr<Surface> shown(newSurface(s.width + (seed % 2 == 0 ? 0 : 3), s.height + 2));
        constexpr uint32_t kUnshown = 0x5A5A5A5Au;
        std::fill(shown->buffer, shown->buffer + shown->width * shown->height, kUnshown);
        kiv::random::seed(seed);
        std::srand(seed);
        switch (effect) {
            case MorphEffect:
                fast.Morph(mine.get());
                reference::Morph(plain, &s);
                break;
            case ShiftEffect:
                fast.ShiftPixels(mine.get(), shown.get());
                reference::ShiftPixels(plain, &s);
                break;
            case BlendEffect:
                fast.ColorBlend(mine.get(), shown.get());
                reference::ColorBlend(plain, &s);
                break;
        }
        for (int i = 0; i < s.width * s.height; ++i)
            if (mine->buffer[i] != s.buffer[i])
                return ::testing::AssertionFailure()
                       << kEffectNames[effect] << ": pixel (" << i % s.width << ", " << i / s.width
                       << ") is " << std::hex << mine->buffer[i] << ", not " << s.buffer[i];
        // An empty picture is not shown; neither is anything by Morph.
        const bool showing = effect != MorphEffect && s.width > 0 && s.height > 0;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) {
                const bool inside = showing && x < s.width && y < s.height;
                const uint32_t expected = inside ? s.buffer[y * s.width + x] : kUnshown;
                if (shown->buffer[y * shown->width + x] != expected)
                    return ::testing::AssertionFailure()
                           << kEffectNames[effect] << ": shown pixel (" << x << ", " << y << ") is "
                           << std::hex << shown->buffer[y * shown->width + x] << ", not "
                           << expected;
            }
        if (std::bit_cast<uint32_t>(fast.blendFactor) != std::bit_cast<uint32_t>(plain.blendFactor))
            return ::testing::AssertionFailure()
                   << kEffectNames[effect] << ": weight " << fast.blendFactor << ", not "
                   << plain.blendFactor;
        for (int n = 0; n < 40; ++n)
            if (kiv::random::next() != std::rand())
                return ::testing::AssertionFailure()
                       << kEffectNames[effect] << ": the generator is not where rand is";
        return ::testing::AssertionSuccess();
    }
};

// The game's generated pictures, window-sized, as the program builds them.
class GamePictures : public ::testing::TestWithParam<Spread> {
  protected:
    void SetUp() override {
        SPREAD_OR_SKIP(twins.fast, GetParam());
        char* previous = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(kResources.c_str()), 0) << "no generated pictures in " << kResources;
        zorn built;
        const bool ok = built.buildImages("img/list.txt", kWidth, kHeight);
        const int loaded = kiv::video::loadImage(start, "img/start.jpg");
        ASSERT_EQ(chdir(previous), 0);
        std::free(previous);
        ASSERT_TRUE(ok) << "the effect pictures in " << kResources << " do not build";
        ASSERT_EQ(loaded, kiv::video::ImageLoaded) << "no start picture in " << kResources;
        for (int k = 0; k < 4; ++k) twins.setPicture(k, built.images[k].surface);
    }
    Twins twins;
    Surface start;
};

// The start screen's and the game-over screen's effects, frame after frame on the same picture,
// with the slow weight of the start and the fast one after a key release.
TEST_P(GamePictures, ScreensFrameAfterFrame) {
    twins.setWeight(1.0f, 0.001f);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(twins.same(MorphEffect, start, 100 + frame));
        ASSERT_TRUE(twins.same(ShiftEffect, start, 200 + frame));
    }
    twins.setWeight(1.0f, 0.1f);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(twins.same(MorphEffect, start, 300 + frame));
        ASSERT_TRUE(twins.same(BlendEffect, start, 400 + frame));
    }
}

// A playing frame morphs the whole window; a start picture larger than the window reads the
// effect pictures beyond their edges as zero.
TEST_P(GamePictures, WindowAndLargerSurfaces) {
    const struct {
        int w, h;
    } sizes[] = {{kWidth, kHeight}, {kWidth + 21, kHeight + 3}, {kWidth - 5, kHeight + 9}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
        auto s = noise(size.w, size.h, 7);
        twins.setWeight(2.5f, 0.1f);
        for (Effect effect : kEffects) EXPECT_TRUE(twins.same(effect, *s, 11 + effect));
    }
}

// Awkward sizes: nothing, slivers, and widths that leave every remainder of four; the effect
// pictures are the surface's size, smaller, or of different sizes, or missing.
class FastEffects : public ::testing::TestWithParam<Spread> {};

TEST_P(FastEffects, AwkwardSizesAndPictures) {
    const struct {
        int w, h;
    } sizes[] = {{0, 0}, {0, 5},   {5, 0},  {1, 1},    {2, 2},    {1, 9},    {9, 1},
                 {2, 9}, {9, 2},   {3, 3},  {4, 3},    {5, 4},    {6, 3},    {7, 5},
                 {8, 8}, {13, 11}, {3, 40}, {1281, 7}, {7, 1281}, {1282, 4}, {1283, 3}};
    for (int layout = 0; layout < 3; ++layout) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h << " layout " << layout);
            Twins twins;
            SPREAD_OR_SKIP(twins.fast, GetParam());
            for (int k = 0; k < 4; ++k) {
                // 0: pictures of the surface's size; 1: each a different, smaller size;
                // 2: the first two missing.
                if (layout == 2 && k < 2) continue;
                const int w = layout == 1 ? size.w / (k + 1) : size.w;
                const int h = layout == 1 ? size.h - k : size.h;
                twins.setPicture(k, noise(w > 0 ? w : 0, h > 0 ? h : 0, 50 + k).get());
            }
            auto s = noise(size.w, size.h, 3);
            twins.setWeight(1.3f, 0.1f);
            for (Effect effect : kEffects) EXPECT_TRUE(twins.same(effect, *s, 31 + effect));
        }
    }
}

// Weights that make the sums wrap, reach beyond any int, or are no number at all.
TEST_P(FastEffects, WeightsThatWrap) {
    const float weights[] = {0.0f,
                             1.0f,
                             1.001f,
                             2.5f,
                             -3.75f,
                             300.0f,
                             7.9e6f,
                             8.1e6f,
                             1e9f,
                             -1e9f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (float weight : weights) {
        SCOPED_TRACE(weight);
        Twins twins;
        SPREAD_OR_SKIP(twins.fast, GetParam());
        for (int k = 0; k < 4; ++k) twins.setPicture(k, noise(37, 9, 60 + k).get());
        auto s = noise(37, 9, 5);
        twins.setWeight(weight, 0.1f);
        EXPECT_TRUE(twins.same(ShiftEffect, *s, 1));
        twins.setWeight(weight, 0.1f);
        EXPECT_TRUE(twins.same(BlendEffect, *s, 2));
    }
}

// Once an effect has run on a surface of a size, later frames of that size allocate nothing.
TEST_P(FastEffects, NoAllocationAfterTheFirstFrame) {
    zorn fx;
    SPREAD_OR_SKIP(fx, GetParam());
    for (int k = 0; k < 4; ++k) fx.images[k].surface = noise(64, 48, 70 + k).release();
    auto s = noise(64, 48, 9);
    fx.Morph(s.get());
    fx.ColorBlend(s.get());
    const long before = allocations.load();
    for (int frame = 0; frame < 3; ++frame) {
        fx.Morph(s.get());
        fx.ShiftPixels(s.get());
        fx.ColorBlend(s.get());
    }
    EXPECT_EQ(allocations.load(), before);
}

// The eight-wide loops are AVX2 instructions: a processor without AVX2 is handed the four-wide
// ones, whatever the build has. Decided here for both kinds of processor, whichever runs the test.
TEST(LaneChoice, OnlyAProcessorWithAvx2GetsTheEightWideLoops) {
    using namespace zorn_lanes;
    EXPECT_EQ(kernelsOfWidth(8, false), nullptr);
    EXPECT_EQ(&widestKernels(false), &narrowKernels());
    EXPECT_EQ(kernelsOfWidth(4, false), &narrowKernels());
    EXPECT_EQ(kernelsOfWidth(4, true), &narrowKernels());
    if (const Kernels* wide = kernelsOfWidth(8, true)) {
        EXPECT_EQ(wide->width, 8);
        EXPECT_EQ(&widestKernels(true), wide);
    } else {
        EXPECT_EQ(&widestKernels(true), &narrowKernels()) << "a build without the wide loops";
    }
    EXPECT_EQ(widestKernels().width == 8, processorHasAvx2() && kernelsOfWidth(8, true));
    // Run on a processor that an emulator makes up (emulated_processor_test.sh), the test is told
    // whether that one has AVX2: this machine's own answer cannot show one with AVX but no AVX2.
    if (const char* told = std::getenv("FOURFALL_PROCESSOR_HAS_AVX2")) {
        const bool avx2 = std::string(told) == "1";
        EXPECT_EQ(widestKernels().width, avx2 && kernelsOfWidth(8, true) ? 8 : 4) << told;
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, GamePictures, ::testing::ValuesIn(kSpreads), spreadName);
INSTANTIATE_TEST_SUITE_P(Spreads, FastEffects, ::testing::ValuesIn(kSpreads), spreadName);

}  // namespace

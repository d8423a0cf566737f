// The effects' second thread: frames of every effect split over two threads, with helpers started,
// moved and stopped between them, give the plain effects' pixels and draws. The test command also
// runs this program under ThreadSanitizer, which sees every hand-over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "effects/reference_effects.h"
#include "effects/zorn.h"
#include "kiv/random.h"
#include "tests/effects/noise.h"

namespace {

using kiv::video::newSurface;
using kiv::video::Surface;

using fourfall::test::noise;

bool samePixels(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.buffer, b.buffer, sizeof(uint32_t) * a.width * a.height) == 0;
}

// Frame after frame as the screens run them, on a picture large enough that every pass is split,
// with the object moved to a new owner halfway (its helper stops and the new owner starts its own).
TEST(TwoThreads, FramesGiveThePlainPixels) {
    constexpr int kWidth = 320, kHeight = 200;
    auto fx = std::make_unique<zorn>();
    zorn plain;
    if (!fx->spread(0, 2)) GTEST_SKIP() << "this machine has one processor";
    for (int k = 0; k < 4; ++k) {
        fx->images[k].surface = noise(kWidth, kHeight, 20 + k).release();
        plain.images[k].surface = noise(kWidth, kHeight, 20 + k).release();
    }
    fx->blendStep = plain.blendStep = 0.1f;
    auto mine = noise(kWidth, kHeight, 3);
    auto theirs = noise(kWidth, kHeight, 3);
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 6) {
            auto moved = std::make_unique<zorn>(std::move(*fx));
            fx = std::move(moved);
            ASSERT_TRUE(fx->spread(0, 2));
        }
        kiv::random::seed(100 + frame);
        std::srand(100 + frame);
        fx->Morph(mine.get());
        reference::Morph(plain, theirs.get());
        if (frame % 2 == 0) {
            fx->ShiftPixels(mine.get());
            reference::ShiftPixels(plain, theirs.get());
        } else {
            fx->ColorBlend(mine.get());
            reference::ColorBlend(plain, theirs.get());
        }
        ASSERT_TRUE(samePixels(*mine, *theirs));
        ASSERT_EQ(kiv::random::next(), std::rand()) << "the generator is not where rand is";
    }
    // Back to one thread and again to two: the helper stops and starts between frames.
    ASSERT_TRUE(fx->spread(0, 1));
    fx->Morph(mine.get());
    ASSERT_TRUE(fx->spread(0, 2));
    fx->Morph(mine.get());
}

}  // namespace

// The effects' second thread: frames of every effect split over two threads, with helpers started,
// moved and stopped between them, give the plain effects' pixels and draws. The test command also
// runs this program under ThreadSanitizer, which sees every hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "effects/pass_helper.h"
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

// Every frame crosses the hand-over several times, so a wake-up lost once in a hundred thousand is
// a game that stops within the hour. Thousands of hand-overs in a row, most caught while the other
// side spins and some after it has gone to sleep, each done before the next; a watchdog ends the
// program by name if one of them never comes back, instead of leaving the test to its time limit.
TEST(TwoThreads, HandOversInARowAllComeBack) {
    zornHelper helper;
    if (!helper.start()) GTEST_SKIP() << "this machine has one processor";
    constexpr int kHandOvers = 20000;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread watchdog([&done] {
        if (done.wait_for(std::chrono::seconds(120)) == std::future_status::ready) return;
        std::fputs("a hand-over never came back: the helper or the caller sleeps for ever\n",
                   stderr);
        std::abort();
    });
    // The task counts itself, and now and then takes long enough for the caller to go to sleep.
    struct Work {
        int count = 0;
        bool slow = false;
    } work;
    auto task = [](void* argument) {
        Work& w = *static_cast<Work*>(argument);
        ++w.count;
        if (w.slow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int n = 0; n < kHandOvers; ++n) {
        work.slow = n % 200 == 50;
        helper.begin(task, &work);
        // Now and then the caller comes late to the helper's answer, or hands the next task over
        // after the helper has gone to sleep.
        if (n % 200 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        helper.finish();
        if (n % 200 == 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    finished.set_value();
    watchdog.join();
    EXPECT_EQ(work.count, kHandOvers);
    helper.stop();
}

}  // namespace

// Surfaces and colours: byte order, zeroed pixels, refused sizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "kiv/pixel_memory.h"
#include "kiv/video.h"

using kiv::video::rgb;
using kiv::video::Surface;

TEST(Color, WordsHaveRedInTheFirstByte) {
    EXPECT_EQ(rgb(0, 0, 0).value(), 0xFF000000u);
    EXPECT_EQ(rgb(255, 0, 0).value(), 0xFF0000FFu);
    EXPECT_EQ(rgb(255, 255, 255).value(), 0xFFFFFFFFu);
    EXPECT_EQ(rgb(1, 2, 3).value(), 0xFF030201u);
    const uint32_t word = rgb(10, 20, 30).value();
    unsigned char bytes[4];
    std::memcpy(bytes, &word, 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 255);
}

TEST(Surface, StartsEmptyAndOwning) {
    Surface s;
    EXPECT_EQ(s.owns_buffer, 1);
    EXPECT_EQ(s.buffer, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.pixel_size, 0);
}

TEST(Surface, NewSurfaceIsAllZero) {
    std::unique_ptr<Surface> s(kiv::video::newSurface(1280, 720));
    ASSERT_NE(s->buffer, nullptr);
    EXPECT_EQ(s->width, 1280);
    EXPECT_EQ(s->height, 720);
    EXPECT_EQ(s->pixel_size, 4);
    for (int i = 0; i < 1280 * 720; ++i) ASSERT_EQ(s->buffer[i], 0u) << "pixel " << i;
}

TEST(Surface, RefusesOverflowingOrNegativeSizesAndStaysAsItWas) {
    struct Case {
        int w, h, size;
    };
    const Case cases[] = {{65536, 65536, 4},
                          {46341, 46341, 1},
                          {-1, 10, 4},
                          {10, -1, 4},
                          {10, 10, -4},
                          {1 << 30, 2, 1},
                          // Pixel counts that fit 32 bits, byte counts that do not: four times
                          // 2^30 would wrap to 0, four times 1.6e9 to a block of 2 GB.
                          {32768, 32768, 4},
                          {40000, 40000, 4},
                          {1 << 29, 1, 4},
                          // Products beyond even 64 bits must not wrap into small counts.
                          {INT32_MAX, INT32_MAX, 4},
                          {INT32_MAX, INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        Surface s;
        try {
            s.createSurface(c.w, c.h, c.size);
            ADD_FAILURE() << c.w << "x" << c.h << "x" << c.size << " was accepted";
        } catch (const kiv::Exception& e) {
            EXPECT_EQ(e.message, "Could not allocate Memory!");
        }
        EXPECT_EQ(s.buffer, nullptr);
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
        EXPECT_EQ(s.pixel_size, 0);
    }
}

TEST(Surface, NewSurfaceRefusesTheLargestSides) {
    EXPECT_THROW(delete kiv::video::newSurface(INT32_MAX, INT32_MAX), kiv::Exception);
    EXPECT_THROW(delete kiv::video::newSurface(32768, 32768), kiv::Exception);
}

// A second createSurface replaces the pixels: the new block is zeroed and of the new size, and the
// old one is released (the leak checker of the sanitized build would report it otherwise).
TEST(Surface, CreatingAgainReplacesThePixels) {
    Surface s;
    ASSERT_EQ(s.createSurface(4, 4, 4), 1);
    s.buffer[15] = 0xFFFFFFFFu;
    ASSERT_EQ(s.createSurface(5, 3, 4), 1);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(s.buffer[i], 0u) << i;
}

// A move hands the pixels over once: the Surface moved from is empty, and the pixels a Surface
// held before it was assigned to are freed (the AddressSanitizer build would find them lost).
TEST(Surface, MovingHandsThePixelsOver) {
    Surface from;
    from.createSurface(3, 2, 4);
    from.buffer[5] = 77;
    uint32_t* const pixels = from.buffer;
    Surface moved(std::move(from));
    Surface assigned;
    assigned.createSurface(1, 1, 4);
    assigned = std::move(moved);
    // What a move leaves behind is what is checked here.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    for (const Surface* emptied : {&from, &moved}) {
        EXPECT_EQ(emptied->buffer, nullptr);
        EXPECT_EQ(emptied->width, 0);
        EXPECT_EQ(emptied->height, 0);
        EXPECT_EQ(emptied->owns_buffer, 1);
    }
    EXPECT_EQ(assigned.buffer, pixels);
    EXPECT_EQ(assigned.buffer[5], 77u);
    EXPECT_EQ(assigned.width, 3);
    EXPECT_EQ(assigned.height, 2);
    EXPECT_EQ(assigned.pixel_size, 4);
}

TEST(Surface, ZeroSizedSurfaceHasABuffer) {
    Surface s;
    EXPECT_EQ(s.createSurface(0, 0, 4), 1);
    EXPECT_NE(s.buffer, nullptr);
    EXPECT_EQ(s.width, 0);
}

// Blocks from a quarter of a huge page up start on a huge-page boundary, so that their first
// touch takes a few faults instead of one per small page. Every block is zeroed, also when it
// reuses memory an earlier block left dirty (the rounds free and allocate the same sizes).
TEST(Surface, LargeBlocksStartOnHugePagesAndEveryBlockIsZeroed) {
    using kiv::video::kHugeBlockMinimum;
    using kiv::video::kHugePageBytes;
    const struct {
        int w, h;
        bool aligned;
    } cases[] = {{1280, 720, true},
                 {int(kHugeBlockMinimum / 4), 1, true},
                 {int(kHugeBlockMinimum / 4) - 1, 1, false},
                 {640, 360, true},
                 {16, 16, false}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " round " << round);
            std::unique_ptr<Surface> s(kiv::video::newSurface(c.w, c.h));
            const size_t pixels = size_t(c.w) * c.h;
            if (c.aligned) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(s->buffer) % kHugePageBytes, 0u);
            }
            EXPECT_EQ(std::count(s->buffer, s->buffer + pixels, 0u), std::ptrdiff_t(pixels));
            std::fill(s->buffer, s->buffer + pixels, 0xDEADBEEFu);
        }
    }
}

namespace {

// The pages of this process that are in memory now, in bytes.
int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

// A new block costs no memory until its pixels are written, however large it is: a picture whose
// data fails early never makes its pixels resident. Another block left dirty first makes sure the
// zeroing is not done by writing.
TEST(Surface, ALargeNewBlockStaysOutOfMemoryUntilWritten) {
    constexpr int w = 4096, h = 4096;  // 64 MiB, the largest picture a file may hold
    {
        std::unique_ptr<Surface> dirty(kiv::video::newSurface(w, h));
        std::fill(dirty->buffer, dirty->buffer + size_t{w} * h, 0xDEADBEEFu);
    }
    const int64_t before = residentBytes();
    std::unique_ptr<Surface> s(kiv::video::newSurface(w, h));
    EXPECT_LT(residentBytes() - before, int64_t{8} << 20);
    EXPECT_EQ(s->buffer[0], 0u);
    EXPECT_EQ(s->buffer[size_t{w} * h - 1], 0u);
}

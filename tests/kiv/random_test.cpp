// The generator against the C library's own srand/rand: the same draws for the same seed, one at a
// time and in bulk, mixed in any order; jumps ahead and lanes against plain steps.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kiv/random.h"

namespace {

// Seeds of every kind: 0 (which the C library takes as 1), 1, a time of day, the largest, and
// ones whose top bit makes them negative as an int.
const unsigned kSeeds[] = {0u, 1u, 2u, 1765950000u, 0x80000000u, UINT_MAX};

TEST(Random, NextGivesTheCLibrarySequence) {
    for (unsigned s : kSeeds) {
        SCOPED_TRACE(s);
        std::srand(s);
        kiv::random::seed(s);
        int mismatches = 0;
        for (int n = 0; n < 2000000; ++n) mismatches += kiv::random::next() != std::rand();
        EXPECT_EQ(mismatches, 0);
    }
}

// Bulk draws of every length, short ones below the block size included, interleaved with single
// draws: the sequence goes on exactly where the last draw left it.
TEST(Random, FillContinuesTheSequence) {
    const size_t lengths[] = {0, 1, 3, 35, 39, 40, 41, 43, 64, 100, 2154, 65536, 1000003};
    for (unsigned s : kSeeds) {
        SCOPED_TRACE(s);
        std::srand(s);
        kiv::random::seed(s);
        std::vector<int> got;
        int mismatches = 0;
        for (size_t length : lengths) {
            got.assign(length + 1, -1);
            kiv::random::fill(got.data(), length);
            for (size_t j = 0; j < length; ++j) mismatches += got[j] != std::rand();
            EXPECT_EQ(got[length], -1) << "fill wrote past its count";
            mismatches += kiv::random::next() != std::rand();
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Draws the next count values one at a time, as the plain sequence gives them.
std::vector<int> plainDraws(size_t count) {
    std::vector<int> draws(count);
    for (int& d : draws) d = kiv::random::next();
    return draws;
}

bool samePlace(const kiv::random::Position& a, const kiv::random::Position& b) {
    for (unsigned i = 0; i < kiv::random::kLag; ++i)
        if (a.value[i] != b.value[i]) return false;
    return true;
}

// Jumps of every size land where as many single draws do: short ones, ones around the lag and the
// length of the ring, the size of a frame's draws, and ones past a 32-bit count (there as the sum
// of two jumps, since stepping that far takes too long).
TEST(Random, JumpLandsWhereStepsDo) {
    const uint64_t steps[] = {0,  1,  2,   3,    30,   31,   32,   33,      63,
                              64, 65, 310, 4095, 4096, 4097, 2154, 2752596, 1000003};
    for (unsigned s : kSeeds) {
        SCOPED_TRACE(s);
        for (uint64_t n : steps) {
            SCOPED_TRACE(n);
            kiv::random::seed(s);
            kiv::random::next();
            const kiv::random::Position from = kiv::random::position();
            const kiv::random::Position jumped = kiv::random::Jump(n)(from);
            for (uint64_t k = 0; k < n; ++k) kiv::random::next();
            EXPECT_TRUE(samePlace(jumped, kiv::random::position()));
            // skip goes the same way from the same place, and the draws go on from there.
            const std::vector<int> after = plainDraws(40);
            kiv::random::set_position(from);
            kiv::random::skip(n);
            EXPECT_EQ(plainDraws(40), after);
        }
    }
    kiv::random::seed(9);
    const kiv::random::Position from = kiv::random::position();
    const uint64_t far = (uint64_t{1} << 40) + 12345, farther = ~uint64_t{0} - 77;
    EXPECT_TRUE(samePlace(kiv::random::Jump(far + 1000)(from),
                          kiv::random::Jump(1000)(kiv::random::Jump(far)(from))));
    EXPECT_TRUE(samePlace(kiv::random::Jump(farther)(kiv::random::Jump(77)(from)),
                          kiv::random::Jump(far)(kiv::random::Jump(farther - far + 77)(from))));
    EXPECT_FALSE(samePlace(kiv::random::Jump(far)(from), kiv::random::Jump(far + 1)(from)));
}

// Lanes started a fixed spacing apart and stepped together each give the sequence from their own
// place: fewer lanes than a group, exactly a group, and more with a group left over; lanes in a
// ring wider than they are.
TEST(Random, LanesStartSpacedApart) {
    const size_t laneCounts[] = {1, 2, 15, 16, 17, 40};
    const size_t spacing = 2154, steps = 70;
    for (size_t lanes : laneCounts) {
        SCOPED_TRACE(lanes);
        kiv::random::seed(1765950000u);
        const kiv::random::Position first = kiv::random::position();
        const std::vector<int> plain = plainDraws(lanes * spacing);
        const size_t stride = lanes + 5;
        std::vector<uint32_t> ring(kiv::random::kLaneSlots * stride, 0xDEADBEEF);
        kiv::random::start_lanes(first, kiv::random::Jump(spacing), ring.data(), stride, lanes);
        int mismatches = 0;
        for (uint32_t n = 0; n < steps; ++n)
            for (size_t l = 0; l < lanes; ++l)
                mismatches += static_cast<int>(kiv::random::step_lane(ring.data(), stride, l, n) >>
                                               1) != plain[l * spacing + n];
        EXPECT_EQ(mismatches, 0);
        for (size_t k = 0; k < kiv::random::kLaneSlots; ++k)
            for (size_t l = lanes; l < stride; ++l)
                ASSERT_EQ(ring[k * stride + l], 0xDEADBEEF)
                    << "a lane beyond the count was written";
        // Where the last lane stands is where its draws after the steps go on.
        kiv::random::set_position(
            kiv::random::lane_position(ring.data(), stride, lanes - 1, steps));
        EXPECT_EQ(kiv::random::next(), plain[(lanes - 1) * spacing + steps]);
    }
}

// Lanes that have made whole rings of steps jump on together and go on from where the jump lands:
// fewer lanes than a group, and a group and a few.
TEST(Random, LanesJumpOnTogether) {
    const size_t spacing = 1000, made = 64, skipped = 5000, after = 40;
    for (size_t lanes : {3, 19}) {
        SCOPED_TRACE(lanes);
        kiv::random::seed(77);
        const kiv::random::Position first = kiv::random::position();
        const std::vector<int> plain = plainDraws(lanes * spacing + skipped + made + after);
        std::vector<uint32_t> ring(kiv::random::kLaneSlots * lanes);
        kiv::random::start_lanes(first, kiv::random::Jump(spacing), ring.data(), lanes, lanes);
        for (uint32_t n = 0; n < made; ++n)
            for (size_t l = 0; l < lanes; ++l) kiv::random::step_lane(ring.data(), lanes, l, n);
        kiv::random::jump_lanes(kiv::random::Jump(skipped), ring.data(), lanes, lanes);
        int mismatches = 0;
        for (uint32_t n = 0; n < after; ++n)
            for (size_t l = 0; l < lanes; ++l)
                mismatches += static_cast<int>(kiv::random::step_lane(ring.data(), lanes, l, n) >>
                                               1) != plain[l * spacing + made + skipped + n];
        EXPECT_EQ(mismatches, 0);
    }
}

// A run made by lanes is the run fill makes, for every length and count of lanes: none, lengths
// that lanes do not divide, more lanes than draws, batches of lanes with one left over; the
// sequence goes on after it as after the plain draws.
TEST(Random, FillLanesGivesTheSequence) {
    const size_t lengths[] = {0, 1, 2, 7, 8, 9, 31, 32, 33, 64, 100, 1001, 2155, 65537};
    const size_t laneCounts[] = {0, 1, 2, 3, 4, 7, 8, 9, 16, 17, 33, 1000};
    for (unsigned s : {1u, 0x80000000u}) {
        for (size_t length : lengths) {
            for (size_t lanes : laneCounts) {
                SCOPED_TRACE(::testing::Message()
                             << "seed " << s << " length " << length << " lanes " << lanes);
                kiv::random::seed(s);
                kiv::random::next();
                const kiv::random::Position from = kiv::random::position();
                const std::vector<int> plain = plainDraws(length + 3);
                kiv::random::set_position(from);
                std::vector<int> got(length + 1, -1);
                kiv::random::fill_lanes(got.data(), length, lanes);
                EXPECT_EQ(got[length], -1) << "fill_lanes wrote past its count";
                got.resize(length);
                for (int k = 0; k < 3; ++k) got.push_back(kiv::random::next());
                ASSERT_EQ(got, plain);
            }
        }
    }
}

}  // namespace

// The generator against the C library's own srand/rand: the same draws for the same seed, one at a
// time and in bulk, mixed in any order.
#include <gtest/gtest.h>

#include <climits>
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

}  // namespace

// tests/game/block_test.cpp: the shapes of a piece, its random draw and its colour rotation.
#include <array>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/block.h"
#include "kiv/random.h"

namespace brel {
namespace {

using Offsets = std::array<std::array<uint32_t, 2>, 4>;

// Copies only the offsets inside the piece, so a comparison ignores its colours, its type and its
// origin.
Offsets offsetsOf(const GameBlock& piece) {
    Offsets offsets{};
    for (int i = 0; i < 4; ++i) offsets[i] = {piece.blocks[i].x, piece.blocks[i].y};
    return offsets;
}

std::array<uint32_t, 4> colorsOf(const GameBlock& piece) {
    return {piece.blocks[0].color, piece.blocks[1].color, piece.blocks[2].color,
            piece.blocks[3].color};
}

// Indexed by blockType. Valid types run from 1 to 3, so entry 0 is all zeros and only fills the
// place. Comparisons go block by block, so the order inside each row counts too: the square runs
// (0,0), (0,1), (1,1), (1,0).
const Offsets shapeOffsets[4] = {
    {},
    {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
};

// The four colours differ, so a lost or swapped one shows, and the origin (7, 9) is not zero, so a
// call that reset it would be noticed.
GameBlock colouredPiece(uint32_t type) {
    GameBlock piece;
    piece.setBlockType(type);
    for (uint32_t i = 0; i < 4; ++i) piece.blocks[i].color = i + 1;
    piece.x = 7;
    piece.y = 9;
    return piece;
}

TEST(GameBlock, DefaultIsAllZeros) {
    const GameBlock piece;
    EXPECT_EQ(offsetsOf(piece), Offsets{});
    EXPECT_EQ(colorsOf(piece), (std::array<uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(piece.x, 0u);
    EXPECT_EQ(piece.y, 0u);
    EXPECT_EQ(piece.blockType, 0u);
}

// Every change from one shape to another is tried, the same shape included, because an offset left
// over from the old shape would show only in some pairs.
TEST(GameBlock, SetBlockTypeGivesEachShapeAndKeepsColours) {
    for (uint32_t from = 1; from <= 3; ++from) {
        for (uint32_t to = 1; to <= 3; ++to) {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            GameBlock piece = colouredPiece(from);
            piece.setBlockType(to);
            EXPECT_EQ(offsetsOf(piece), shapeOffsets[to]);
            EXPECT_EQ(colorsOf(piece), (std::array<uint32_t, 4>{1, 2, 3, 4}));
            EXPECT_EQ(piece.blockType, to);
            EXPECT_EQ(piece.x, 7u);
            EXPECT_EQ(piece.y, 9u);
        }
    }
}

// A refused type is still stored in blockType while the offsets stay those of the square, so after
// the error the two no longer agree.
TEST(GameBlock, SetBlockTypeOutsideTheTableComplainsAndKeepsOffsets) {
    for (uint32_t bad : {0u, 4u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        GameBlock piece = colouredPiece(3);
        // Capturing starts after the piece is built, so the text belongs to the bad call alone.
        // Each turn must fetch it, since only one capture can be open at a time.
        testing::internal::CaptureStderr();
        piece.setBlockType(bad);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error setBlockType failed..\n");
        EXPECT_EQ(offsetsOf(piece), shapeOffsets[3]);
        EXPECT_EQ(piece.blockType, bad);
    }
}

TEST(GameBlock, RotateColorsMovesEachColourOnePlaceDown) {
    GameBlock piece = colouredPiece(3);
    piece.rotateColors();
    // Block 0 takes the colour of block 1 and so on, and the first colour goes round to block 3.
    EXPECT_EQ(colorsOf(piece), (std::array<uint32_t, 4>{2, 3, 4, 1}));
    EXPECT_EQ(offsetsOf(piece), shapeOffsets[3]);
    EXPECT_EQ(piece.blockType, 3u);
    EXPECT_EQ(piece.x, 7u);
    EXPECT_EQ(piece.y, 9u);
}

TEST(GameBlock, RotateColorsFourTimesIsTheIdentity) {
    kiv::random::seed(11);
    for (int n = 0; n < 50; ++n) {
        GameBlock piece;
        piece.randomize(8);
        const auto before = colorsOf(piece);
        for (int i = 0; i < 4; ++i) piece.rotateColors();
        EXPECT_EQ(colorsOf(piece), before);
    }
}

// Fewer colours make an all-equal draw likelier, so each count gets many pieces.
TEST(GameBlock, RandomizeNeverGivesFourEqualColours) {
    kiv::random::seed(1234);
    for (uint32_t colorCount : {2u, 5u, 8u}) {
        SCOPED_TRACE(colorCount);
        std::set<uint32_t> types;
        std::set<uint32_t> colours;
        bool repeated = false;
        // Four draws from n colours are all equal once in n * n * n times: 1 in 8 for two colours,
        // 1 in 512 for eight. So 3000 pieces should meet the case about six times even with eight
        // colours.
        for (int n = 0; n < 3000; ++n) {
            GameBlock piece;
            piece.x = 20;
            piece.y = 3;
            piece.randomize(colorCount);
            const auto c = colorsOf(piece);
            ASSERT_FALSE(c[0] == c[1] && c[1] == c[2] && c[2] == c[3]);
            ASSERT_GE(piece.blockType, 1u);
            ASSERT_LE(piece.blockType, 3u);
            ASSERT_EQ(offsetsOf(piece), shapeOffsets[piece.blockType]);
            ASSERT_EQ(piece.x, 20u);
            ASSERT_EQ(piece.y, 3u);
            types.insert(piece.blockType);
            colours.insert(c.begin(), c.end());
            repeated = repeated || std::set<uint32_t>(c.begin(), c.end()).size() < 4;
        }
        // The set is sorted and holds no duplicates, so its size, smallest and largest value
        // together prove that exactly the colours 1 to colorCount came up.
        EXPECT_EQ(types.size(), 3u);
        EXPECT_EQ(colours.size(), colorCount);
        EXPECT_EQ(*colours.begin(), 1u);
        EXPECT_EQ(*colours.rbegin(), colorCount);
        EXPECT_TRUE(repeated) << "colours may repeat among a piece's blocks";
    }
}

// The shape is the first draw, then blocks 0 to 3; a draw of four equal colours is redrawn whole.
TEST(GameBlock, RandomizeDrawsTypeThenColoursInBlockOrder) {
    int redrawn = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        kiv::random::seed(seed);
        std::vector<uint32_t> draws;
        draws.reserve(41);
        // One draw for the shape and ten rounds of four colours make 41.
        for (int i = 0; i < 41; ++i) draws.push_back(static_cast<uint32_t>(kiv::random::next()));
        const uint32_t colorCount = 2;
        std::array<uint32_t, 4> expected{};
        // Draw 0 is the shape, so the colours start at draw 1.
        size_t next = 1;
        // Repeats the rule by hand on the recorded draws. After the tenth round next is 41, and 41
        // + 4 exceeds the 41 draws, so the loop ends before reading past them.
        do {
            for (auto& c : expected) c = draws[next++] % colorCount + 1;
        } while (expected[0] == expected[1] && expected[1] == expected[2] &&
                 expected[2] == expected[3] && next + 4 <= draws.size());
        // One round leaves next at 5, so a larger value means the first four colours were equal.
        if (next > 5) ++redrawn;

        // Seeding again makes randomize see the very draws recorded above.
        kiv::random::seed(seed);
        GameBlock piece;
        piece.randomize(colorCount);
        EXPECT_EQ(piece.blockType, draws[0] % 3 + 1);
        EXPECT_EQ(colorsOf(piece), expected);
    }
    // With two colours about one seed in eight redraws, some 25 of the 200; without any, the loop
    // above would prove nothing about redrawing.
    EXPECT_GT(redrawn, 0) << "no seed exercised the redraw";
}

// With fewer than two colours the redraw could never end: the program stops instead, in every
// build, optimised ones included.
TEST(GameBlockDeathTest, RandomizeWithFewerThanTwoColoursStops) {
    // In this style the child process runs the test program afresh instead of going on from a
    // fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t colorCount : {0u, 1u}) {
        GameBlock piece;
        EXPECT_DEATH(piece.randomize(colorCount), "colorCount >= 2") << colorCount;
    }
}

}  // namespace
}  // namespace brel

// tests/assets/colour_vision_test.cpp: the colour-vision measure gives the known Lab values and
// merges the colours each kind of colour blindness confuses; by that measure the eight block
// pictures stay apart in normal and colour-blind vision, and by lightness alone.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "kiv/video.h"
#include "render/layout.h"
#include "tests/assets/colour_vision.h"

namespace {

using kiv::video::Surface;
using vision::Vision;

// The painter shows the top-left cell-sized square of each picture.
constexpr int kShown = fourfall::kCellSize;
constexpr int kBlocks = 8;

// Two blocks must differ by at least this mean CIE76 difference in every vision, and by at least
// this mean lightness difference.
constexpr double kLeastDeltaE = 20.0;
constexpr double kLeastLightness = 8.0;

vision::Linear linearOf(uint8_t r, uint8_t g, uint8_t b) {
    return {vision::toLinear(r), vision::toLinear(g), vision::toLinear(b)};
}

TEST(ColourVision, LabOfKnownColours) {
    struct Case {
        uint8_t r, g, b;
        vision::Lab lab;
    };
    // Reference values of the sRGB primaries and greys under D65.
    const Case cases[] = {
        {255, 255, 255, {100.0, 0.0, 0.0}},     {0, 0, 0, {0.0, 0.0, 0.0}},
        {128, 128, 128, {53.585, 0.0, 0.0}},    {255, 0, 0, {53.241, 80.092, 67.203}},
        {0, 255, 0, {87.735, -86.183, 83.179}}, {0, 0, 255, {32.297, 79.188, -107.860}},
    };
    for (const Case& c : cases) {
        vision::Lab lab = vision::toLab(linearOf(c.r, c.g, c.b));
        EXPECT_NEAR(lab.L, c.lab.L, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab.a, c.lab.a, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab.b, c.lab.b, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(ColourVision, SimulationKeepsGreysAndMergesEachConfusedPair) {
    struct Case {
        Vision vision;
        // Two colours that this kind of vision is known to confuse.
        uint8_t first[3];
        uint8_t second[3];
    };
    const Case cases[] = {
        {Vision::Protanopia, {255, 0, 0}, {90, 90, 0}},       // red and olive
        {Vision::Deuteranopia, {230, 80, 0}, {130, 140, 0}},  // orange and yellow-green
        {Vision::Tritanopia, {0, 160, 255}, {0, 200, 110}},   // sky blue and sea green
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vision::visionName(c.vision));
        for (uint8_t grey : {0, 60, 128, 200, 255}) {
            vision::Linear g = linearOf(grey, grey, grey);
            EXPECT_LT(
                vision::deltaE(vision::toLab(vision::simulate(g, c.vision)), vision::toLab(g)),
                0.01)
                << int(grey);
        }
        vision::Linear x = linearOf(c.first[0], c.first[1], c.first[2]);
        vision::Linear y = linearOf(c.second[0], c.second[1], c.second[2]);
        double normal = vision::deltaE(vision::toLab(x), vision::toLab(y));
        double simulated = vision::deltaE(vision::toLab(vision::simulate(x, c.vision)),
                                          vision::toLab(vision::simulate(y, c.vision)));
        EXPECT_LT(simulated, normal / 4) << "normal " << normal << ", simulated " << simulated;
    }
}

struct BlockPictures {
    Surface pictures[kBlocks];
};

// Loads img/block1.jpg to img/block8.jpg as the game does; false with a message if one fails.
::testing::AssertionResult loadBlocks(BlockPictures& blocks) {
    for (int n = 1; n <= kBlocks; ++n) {
        std::string path =
            std::string(FOURFALL_RESOURCES_DIR) + "/img/block" + std::to_string(n) + ".jpg";
        Surface& picture = blocks.pictures[n - 1];
        if (kiv::video::loadImage(picture, path) != 1)
            return ::testing::AssertionFailure() << "cannot load " << path;
        if (picture.width < kShown || picture.height < kShown)
            return ::testing::AssertionFailure() << path << " is smaller than a cell";
    }
    return ::testing::AssertionSuccess();
}

// The closest pair of blocks in one vision: the smallest mean colour difference, the smallest
// mean lightness difference, and which blocks (1 to 8) give them.
struct Closest {
    double deltaE = 1e9;
    int deltaPair[2] = {0, 0};
    double lightness = 1e9;
    int lightnessPair[2] = {0, 0};
};

Closest closestPair(const BlockPictures& blocks, Vision vision) {
    Closest closest;
    for (int a = 0; a < kBlocks; ++a)
        for (int b = a + 1; b < kBlocks; ++b) {
            vision::Difference d =
                vision::meanDifference(blocks.pictures[a], blocks.pictures[b], kShown, vision);
            if (d.deltaE < closest.deltaE) {
                closest.deltaE = d.deltaE;
                closest.deltaPair[0] = a + 1, closest.deltaPair[1] = b + 1;
            }
            if (d.lightness < closest.lightness) {
                closest.lightness = d.lightness;
                closest.lightnessPair[0] = a + 1, closest.lightnessPair[1] = b + 1;
            }
        }
    return closest;
}

TEST(ColourVision, EveryTwoBlocksLookDifferentInEveryVision) {
    BlockPictures blocks;
    ASSERT_TRUE(loadBlocks(blocks));
    for (Vision v :
         {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
        Closest closest = closestPair(blocks, v);
        // The figures go to the output as well, so a change of the pictures can be weighed.
        std::cout << vision::visionName(v) << ": closest blocks " << closest.deltaPair[0] << " and "
                  << closest.deltaPair[1] << ", mean deltaE " << closest.deltaE << "\n";
        EXPECT_GE(closest.deltaE, kLeastDeltaE)
            << vision::visionName(v) << ": blocks " << closest.deltaPair[0] << " and "
            << closest.deltaPair[1];
        if (v == Vision::Normal) {
            std::cout << "lightness: closest blocks " << closest.lightnessPair[0] << " and "
                      << closest.lightnessPair[1] << ", mean difference " << closest.lightness
                      << "\n";
            EXPECT_GE(closest.lightness, kLeastLightness)
                << "blocks " << closest.lightnessPair[0] << " and " << closest.lightnessPair[1];
        }
    }
}

}  // namespace

// tests/assets/colour_vision_test.cpp: the colour-vision measure gives the known Lab values and
// merges the colours each kind of colour blindness confuses.
#include <gtest/gtest.h>

#include "tests/assets/colour_vision.h"

namespace {

using vision::Vision;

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

}  // namespace

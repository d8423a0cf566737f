// tests/assets/colour_vision.h: how far apart two pictures look, to normal eyes and to eyes
// that lack one kind of cone, measured as CIE76 colour differences in CIE Lab.
#pragma once

#include <cstdint>

#include "kiv/video.h"

namespace vision {

// Normal vision, or the complete absence of the long (protanopia), medium (deuteranopia) or
// short (tritanopia) wavelength cones.
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

// The name of a kind of vision, in lower case.
const char* visionName(Vision vision);

// A colour in CIE Lab under the D65 white: L from 0 (black) to 100 (white).
struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// One linear-light RGB colour, channels 0 to 1.
struct Linear {
    double r = 0;
    double g = 0;
    double b = 0;
};

// An 8-bit sRGB channel in linear light, and back (rounded, clamped to 0..255).
double toLinear(uint8_t channel);
uint8_t toSrgb(double linear);

// The linear colour as seen with the given vision, clamped to 0..1.
Linear simulate(Linear colour, Vision vision);

// The Lab colour of a linear colour.
Lab toLab(Linear colour);

// The CIE76 difference: the straight distance between two Lab colours.
double deltaE(Lab x, Lab y);

// The Lab colour of a picture's pixel word (red in the low byte) seen with the given vision.
Lab pixelLab(uint32_t word, Vision vision);

// The means over the top-left size by size pixels of two pictures of the pixel-by-pixel colour
// difference (deltaE) and of the pixel-by-pixel lightness difference |L1 - L2|.
struct Difference {
    double deltaE = 0;
    double lightness = 0;
};
Difference meanDifference(const kiv::video::Surface& x, const kiv::video::Surface& y, int size,
                          Vision vision);

// Rewrites every pixel of the picture as it looks with the given vision (alpha kept).
void simulatePicture(kiv::video::Surface& picture, Vision vision);

}  // namespace vision

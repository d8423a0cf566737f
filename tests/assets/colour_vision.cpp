// tests/assets/colour_vision.cpp: colour-vision simulation and CIE Lab colour differences.
#include "tests/assets/colour_vision.h"

#include <algorithm>
#include <cmath>

namespace vision {

namespace {

using Matrix = double[3][3];

// Full-severity (1.0) simulation matrices for linear RGB from Machado, Oliveira and Fernandes,
// "A Physiologically-based Model for Simulation of Color Vision Deficiency", IEEE Transactions
// on Visualization and Computer Graphics 15(6), 2009. Each row sums to 1, so greys stay grey.
constexpr Matrix kProtanopia = {
    {0.152286, 1.052583, -0.204868},
    {0.114503, 0.786281, 0.099216},
    {-0.003882, -0.048116, 1.051998},
};
constexpr Matrix kDeuteranopia = {
    {0.367322, 0.860646, -0.227968},
    {0.280085, 0.672501, 0.047413},
    {-0.011820, 0.042940, 0.968881},
};
constexpr Matrix kTritanopia = {
    {1.255528, -0.076749, -0.178779},
    {-0.078411, 0.930809, 0.147602},
    {0.004733, 0.691367, 0.303900},
};

const Matrix* matrixFor(Vision vision) {
    switch (vision) {
        case Vision::Protanopia:
            return &kProtanopia;
        case Vision::Deuteranopia:
            return &kDeuteranopia;
        case Vision::Tritanopia:
            return &kTritanopia;
        case Vision::Normal:
            break;
    }
    return nullptr;
}

// The D65 white of sRGB in XYZ, Y = 1.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

// Lab's cube root, with the straight piece near black that keeps its slope finite.
double labF(double t) {
    constexpr double delta = 6.0 / 29.0;
    if (t > delta * delta * delta) return std::cbrt(t);
    return t / (3.0 * delta * delta) + 4.0 / 29.0;
}

}  // namespace

const char* visionName(Vision vision) {
    switch (vision) {
        case Vision::Normal:
            return "normal";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    return "?";
}

double toLinear(uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t toSrgb(double linear) {
    double l = std::clamp(linear, 0.0, 1.0);
    double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255.0));
}

Linear simulate(Linear colour, Vision vision) {
    const Matrix* m = matrixFor(vision);
    if (m == nullptr) return colour;
    const double in[3] = {colour.r, colour.g, colour.b};
    double out[3];
    for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int column = 0; column < 3; ++column) sum += (*m)[row][column] * in[column];
        out[row] = std::clamp(sum, 0.0, 1.0);
    }
    return {out[0], out[1], out[2]};
}

Lab toLab(Linear c) {
    double x = 0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b;
    double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
    double z = 0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b;
    double fx = labF(x / kWhiteX);
    double fy = labF(y / kWhiteY);
    double fz = labF(z / kWhiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double deltaE(Lab x, Lab y) {
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

Lab pixelLab(uint32_t word, Vision vision) {
    Linear c{toLinear(word & 0xff), toLinear((word >> 8) & 0xff), toLinear((word >> 16) & 0xff)};
    // Going back to sRGB and on to linear light again would change nothing but the rounding, so
    // the simulated colour goes straight on to Lab.
    return toLab(simulate(c, vision));
}

Difference meanDifference(const kiv::video::Surface& x, const kiv::video::Surface& y, int size,
                          Vision vision) {
    Difference sum;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            Lab p = pixelLab(x.buffer[row * x.width + column], vision);
            Lab q = pixelLab(y.buffer[row * y.width + column], vision);
            sum.deltaE += deltaE(p, q);
            sum.lightness += std::fabs(p.L - q.L);
        }
    double pixels = static_cast<double>(size) * size;
    return {sum.deltaE / pixels, sum.lightness / pixels};
}

void simulatePicture(kiv::video::Surface& picture, Vision vision) {
    for (int i = 0; i < picture.width * picture.height; ++i) {
        uint32_t word = picture.buffer[i];
        Linear c = simulate(
            {toLinear(word & 0xff), toLinear((word >> 8) & 0xff), toLinear((word >> 16) & 0xff)},
            vision);
        picture.buffer[i] = (word & 0xff000000u) | toSrgb(c.r) |
                            (static_cast<uint32_t>(toSrgb(c.g)) << 8) |
                            (static_cast<uint32_t>(toSrgb(c.b)) << 16);
    }
}

}  // namespace vision

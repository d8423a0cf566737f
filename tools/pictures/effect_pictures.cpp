// tools/pictures/effect_pictures.cpp: four soft patterns: plasma, diagonal waves, rings, aurora.
//
// The game-over effect takes each pixel's blue from one of the four pictures at random and
// negates it, so all four keep their blue in the same narrow band (16 to 32): the screen then
// shimmers gently instead of turning into salt and pepper where the pictures differ.
#include "tools/pictures/effect_pictures.h"

#include <cmath>

#include "tools/pictures/paint.h"

namespace pictures {

namespace {

constexpr float kPi = 3.14159265f;

// 0..1 from a sine, so patterns stay within their colour's range.
float wave(float v) {
    return 0.5f + 0.5f * std::sin(v);
}

// A slow plasma of crossing sines in violet and teal.
Rgb plasma(float u, float v) {
    float a = wave(u * 9.0f + std::sin(v * 5.0f));
    float b = wave(v * 7.0f - u * 4.0f + 1.3f);
    float c = wave(std::hypot(u - 0.6f, v - 0.4f) * 14.0f);
    return {10 + 26 * a * c, 6 + 20 * b, 16 + 16 * (1 - a) * b};
}

// Soft diagonal waves in blue.
Rgb diagonalWaves(float u, float v) {
    float d = wave((u * 1.78f + v) * 2 * kPi * 3.0f + 2.0f * std::sin(v * 4.0f));
    return {4 + 8 * d, 8 + 14 * d, 16 + 16 * d};
}

// Rings spreading from the centre, warm amber fading outward.
Rgb rings(float u, float v) {
    float r = std::hypot((u - 0.5f) * 1.78f, v - 0.5f);
    float ring = wave(r * 2 * kPi * 9.0f);
    float fade = std::exp(-r * 2.2f);
    return {12 + 40 * ring * fade, 6 + 22 * ring * fade, 16 + 14 * (1 - ring) * fade};
}

// Green-cyan curtains hanging from the top, like an aurora.
Rgb aurora(float u, float v) {
    float sway = u * 2 * kPi * 2.0f + 1.6f * std::sin(u * 2 * kPi * 1.3f + v * 3.0f);
    float curtain = std::pow(wave(sway * 3.0f), 3.0f);
    float drop = std::exp(-v * 2.4f);
    return {4 + 10 * curtain * drop, 10 + 42 * curtain * drop, 16 + 16 * curtain * drop};
}

}  // namespace

void drawEffectPicture(kiv::video::Surface& s, int k, int width, int height) {
    using Pattern = Rgb (*)(float, float);
    const Pattern patterns[4] = {plasma, diagonalWaves, rings, aurora};
    makePicture(s, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(width);
            float v = static_cast<float>(y) / static_cast<float>(height);
            put(s, x, y, patterns[k](u, v));
        }
}

}  // namespace pictures

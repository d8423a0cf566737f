// tools/pictures/paint.cpp: colour arithmetic and pixel access for the picture tool.
#include "tools/pictures/paint.h"

#include <algorithm>

namespace pictures {

// t is not clamped, so a value outside 0..1 runs past a or b.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

Rgb add(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

namespace {

// Clamping comes before the cast, so 300 becomes 255.5 and then 255 instead of overflowing the
// byte.
uint8_t channel(float v) {
    // Adding a half rounds correctly here, as the value is clamped to 0..255 first.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

bool inside(const kiv::video::Surface& s, int x, int y) {
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

}  // namespace

void put(kiv::video::Surface& s, int x, int y, Rgb c) {
    if (!inside(s, x, y)) return;
    s.buffer[y * s.width + x] = kiv::video::rgb(channel(c.r), channel(c.g), channel(c.b)).value();
}

Rgb get(const kiv::video::Surface& s, int x, int y) {
    if (!inside(s, x, y)) return {};
    // Red sits in the lowest byte, then green, then blue; the top byte, the opacity, is dropped.
    uint32_t word = s.buffer[y * s.width + x];
    return {static_cast<float>(word & 0xff), static_cast<float>((word >> 8) & 0xff),
            static_cast<float>((word >> 16) & 0xff)};
}

// Reads back the already rounded pixel, so each further layer builds on whole channel values.
void blend(kiv::video::Surface& s, int x, int y, Rgb c, float alpha) {
    if (!inside(s, x, y)) return;
    put(s, x, y, mix(get(s, x, y), c, alpha));
}

void makePicture(kiv::video::Surface& s, int width, int height) {
    s.createSurface(width, height, 4);
}

// A state of zero would stay zero forever, so any seed must be nonzero.
uint32_t Random::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// n must be above zero; the unsigned remainder keeps the result from going negative.
int Random::below(int n) {
    return static_cast<int>(next() % static_cast<uint32_t>(n));
}

float Random::unit() {
    // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(next() >> 8) / 16777216.0f;
}

}  // namespace pictures

// tools/pictures/paint.h: the few drawing helpers the picture tool needs, over kiv Surfaces.
#pragma once

#include <cstdint>

#include "kiv/video.h"

namespace pictures {

// A colour with float channels on the 0..255 scale, so shading can overshoot before clamping.
struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

// a at t = 0, b at t = 1.
Rgb mix(Rgb a, Rgb b, float t);

// Every channel multiplied by k.
Rgb scale(Rgb a, float k);

// a + b channel by channel.
Rgb add(Rgb a, Rgb b);

// Writes an opaque pixel, channels clamped to 0..255; pixels outside the surface are skipped.
void put(kiv::video::Surface& s, int x, int y, Rgb c);

// The pixel at (x, y) as an Rgb; black outside the surface.
Rgb get(const kiv::video::Surface& s, int x, int y);

// Lays c over the pixel at (x, y) with opacity alpha (0..1).
void blend(kiv::video::Surface& s, int x, int y, Rgb c, float alpha);

// Makes s a new zeroed picture of the given size.
void makePicture(kiv::video::Surface& s, int width, int height);

// A small fixed-seed generator, so that every build draws the same pictures.
struct Random {
    uint32_t state = 0x9e3779b9u;

    // The next 32 random bits (xorshift32).
    uint32_t next();
    // A number from 0 to n - 1.
    int below(int n);
    // A number from 0 up to but not including 1.
    float unit();
};

}  // namespace pictures

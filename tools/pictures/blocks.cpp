// tools/pictures/blocks.cpp: draws a bevelled block at any size.
#include "tools/pictures/blocks.h"

#include <algorithm>

namespace pictures {

const Rgb blockColours[brel::BlockColorCount] = {
    {222, 38, 44},    // red
    {246, 138, 24},   // orange
    {244, 220, 40},   // yellow
    {54, 196, 64},    // green
    {36, 204, 226},   // cyan
    {48, 92, 232},    // blue
    {162, 62, 222},   // purple
    {214, 214, 224},  // silver
};

namespace {

const Rgb kWhite{255, 255, 255};

// The colour of one pixel (a across, b down) of a block of the given size.
Rgb blockPixel(int a, int b, int size, Rgb face) {
    int bevel = std::max(1, size / 8);
    int last = size - 1;
    int edge = std::min({a, b, last - a, last - b});
    if (edge < bevel) {
        // Which side the pixel belongs to: top and left catch the light, bottom and right lie in
        // shadow; the corners are split along their diagonals.
        bool lit = (a < last - b) && (a == edge || b == edge);
        bool outer = edge == 0;
        if (lit) return mix(face, kWhite, outer ? 0.62f : 0.36f);
        return scale(face, outer ? 0.38f : 0.62f);
    }
    // The face: a little brighter at the top, with a soft 2 by 2 glint near the lit corner
    // (two pixels square, so that the JPEG coder keeps it round instead of smearing a point).
    float t = static_cast<float>(b) / static_cast<float>(last);
    Rgb c = scale(face, 1.06f - 0.16f * t);
    int glint = 2 * bevel;
    if (a >= glint && a < glint + bevel && b >= glint && b < glint + bevel)
        c = mix(c, kWhite, 0.5f);
    return c;
}

}  // namespace

void drawBlock(kiv::video::Surface& s, int x, int y, int size, Rgb face) {
    for (int b = 0; b < size; ++b)
        for (int a = 0; a < size; ++a) put(s, x + a, y + b, blockPixel(a, b, size, face));
}

}  // namespace pictures

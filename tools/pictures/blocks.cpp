// tools/pictures/blocks.cpp: draws a bevelled, marked block at any size.
#include "tools/pictures/blocks.h"

#include <algorithm>
#include <cmath>

namespace pictures {

const BlockLook blockLooks[brel::BlockColorCount] = {
    {{222, 38, 44}, Mark::Frame, true},     // red
    {{240, 122, 16}, Mark::Diamond, true},  // orange
    {{244, 220, 40}, Mark::Bars, false},    // yellow
    {{70, 200, 50}, Mark::Saltire, false},  // green
    {{0, 172, 228}, Mark::Cross, false},    // cyan
    {{30, 62, 204}, Mark::Triangle, true},  // blue
    {{172, 74, 228}, Mark::Ring, true},     // purple
    {{214, 214, 224}, Mark::Dot, false},    // white
};

namespace {

const Rgb kWhite{255, 255, 255};

// Whether the point (u, v) lies on the mark; u runs across and v down the block, both from -1 at
// one outer edge to 1 at the other, so a mark keeps its shape at every size. At 16 pixels a step
// of one pixel is 0.125; every mark keeps within 0.63 of the middle, which leaves a ring of plain
// face one pixel wide inside the bevel, and its strokes are two to four pixels wide.
bool onMark(Mark mark, float u, float v) {
    float au = std::fabs(u);
    float av = std::fabs(v);
    float r = std::hypot(u, v);
    switch (mark) {
        case Mark::Dot:
            return r <= 0.42f;
        case Mark::Ring:
            return r >= 0.3f && r <= 0.62f;
        case Mark::Cross:
            return std::min(au, av) <= 0.19f && std::max(au, av) <= 0.62f;
        case Mark::Diamond:
            return au + av <= 0.63f;
        case Mark::Bars:  // two, above and below the middle
            return std::fabs(av - 0.38f) <= 0.19f && au <= 0.62f;
        case Mark::Triangle:  // pointing up
            return v >= -0.56f && v <= 0.5f && au <= (v + 0.56f) * 0.6f;
        case Mark::Saltire:  // a diagonal cross
            return std::fabs(au - av) <= 0.22f && std::max(au, av) <= 0.62f;
        case Mark::Frame:  // a square outline
            return std::max(au, av) >= 0.38f && std::max(au, av) <= 0.62f;
    }
    return false;
}

// The mark's colour: a deep shade or a pale tint of the face, so that it reads by lightness
// alone.
Rgb markColour(const BlockLook& look) {
    return look.lightMark ? mix(look.face, kWhite, 0.8f) : scale(look.face, 0.28f);
}

// The colour of one pixel (a across, b down) of a block of the given size.
Rgb blockPixel(int a, int b, int size, const BlockLook& look) {
    Rgb face = look.face;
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
    float half = static_cast<float>(size) / 2.0f;
    float u = (static_cast<float>(a) + 0.5f - half) / half;
    float v = (static_cast<float>(b) + 0.5f - half) / half;
    if (onMark(look.mark, u, v)) return markColour(look);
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

void drawBlock(kiv::video::Surface& s, int x, int y, int size, const BlockLook& look) {
    for (int b = 0; b < size; ++b)
        for (int a = 0; a < size; ++a) put(s, x + a, y + b, blockPixel(a, b, size, look));
}

}  // namespace pictures

// tools/pictures/icon.cpp: draws the desktop icon from the game's bevelled blocks.
#include "tools/pictures/icon.h"

#include <cmath>

#include "tools/pictures/blocks.h"
#include "tools/pictures/paint.h"

namespace pictures {

namespace {

// The plate behind the blocks: the deep blue of the game's backdrop, lighter at the top.
const Rgb kPlateTop{34, 40, 78};
const Rgb kPlateBottom{12, 14, 32};

// The blocks lie on a 4 by 4 grid; its middle 2 by 2 cells stay empty, like the centre of the
// window, and each bar of three blocks is one field's colour: red above, yellow on the right,
// green below, blue on the left (block colours 1, 3, 4 and 6).
struct IconCell {
    int column;
    int row;
    int colour;  // index into blockLooks
};
constexpr IconCell kCells[] = {
    {0, 0, 0}, {1, 0, 0}, {2, 0, 0},  // top bar, left to right
    {3, 0, 2}, {3, 1, 2}, {3, 2, 2},  // right bar, downward
    {3, 3, 3}, {2, 3, 3}, {1, 3, 3},  // bottom bar, right to left
    {0, 3, 5}, {0, 2, 5}, {0, 1, 5},  // left bar, upward
};
constexpr int kGridCells = 4;

// How much of the pixel (x, y) lies inside a rounded square of the given size and corner
// radius, 0 to 1, judged at the pixel's centre with a one-pixel soft edge.
float plateCoverage(int x, int y, int size, float radius) {
    float px = static_cast<float>(x) + 0.5f;
    float py = static_cast<float>(y) + 0.5f;
    float half = static_cast<float>(size) / 2.0f;
    // Distance outside the rounded square, negative inside.
    float dx = std::fabs(px - half) - (half - radius);
    float dy = std::fabs(py - half) - (half - radius);
    float outside = std::hypot(std::fmax(dx, 0.0f), std::fmax(dy, 0.0f)) +
                    std::fmin(std::fmax(dx, dy), 0.0f) - radius;
    return std::fmin(std::fmax(0.5f - outside, 0.0f), 1.0f);
}

// Writes c with opacity alpha (0..1) into a pixel of a picture that starts transparent.
void putWithAlpha(kiv::video::Surface& s, int x, int y, Rgb c, float alpha) {
    // put clamps and rounds the channels; read them back and add the opacity.
    put(s, x, y, c);
    Rgb stored = get(s, x, y);
    kiv::video::Color pixel(static_cast<uint8_t>(stored.r), static_cast<uint8_t>(stored.g),
                            static_cast<uint8_t>(stored.b));
    pixel.a = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    s.buffer[y * s.width + x] = pixel.value();
}

// The blocks: whole pixels each, the grid centred on the icon.
void drawCells(kiv::video::Surface& s, int size, int block) {
    int origin = (size - kGridCells * block) / 2;
    for (const IconCell& cell : kCells)
        drawBlock(s, origin + cell.column * block, origin + cell.row * block, block,
                  blockLooks[cell.colour]);
}

}  // namespace

void drawIcon(kiv::video::Surface& s, int size) {
    makePicture(s, size, size);
    // The plate fills the icon but for a small margin, as hicolor icons leave round their shape.
    int margin = size / 24;
    int plate = size - 2 * margin;
    float radius = static_cast<float>(plate) / 6.0f;
    for (int y = 0; y < plate; ++y)
        for (int x = 0; x < plate; ++x) {
            float coverage = plateCoverage(x, y, plate, radius);
            if (coverage <= 0.0f) continue;
            Rgb c = mix(kPlateTop, kPlateBottom, static_cast<float>(y) / static_cast<float>(plate));
            putWithAlpha(s, margin + x, margin + y, c, coverage);
        }
    drawCells(s, size, plate * 3 / 16);
}

void drawMaskableIcon(kiv::video::Surface& s, int size) {
    makePicture(s, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            putWithAlpha(
                s, x, y,
                mix(kPlateTop, kPlateBottom, static_cast<float>(y) / static_cast<float>(size)),
                1.0f);
    // The grid's corners lie on the safe circle: its diagonal is 80 % of the width.
    drawCells(s, size, static_cast<int>(0.8 * size / (std::sqrt(2.0) * kGridCells)));
}

}  // namespace pictures

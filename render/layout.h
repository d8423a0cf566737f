// render/layout.h: where things go on the screen: the six layout rectangles, and the two pixel
// loops that every screen shares: solid fills and copies of a block of pixels.
#pragma once

#include <cstdint>

#include "kiv/video.h"

namespace fourfall {

// The side of a field cell's square on the screen, in pixels; a field has as many cells as fit
// its rectangle, and a block picture gives its top-left square of this size.
inline constexpr int kCellSize = 16;

// A rectangle of screen pixels: columns x to x+w-1, rows y to y+h-1.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The screen's layout for a W x H window: the whole window, the status line's background, and
// the rectangles of fields 0 (top), 1 (bottom), 2 (left) and 3 (right).
struct Layout {
    Rect screenRect;
    Rect statusRect;
    Rect topRect;
    Rect bottomRect;
    Rect leftRect;
    Rect rightRect;
};

// The layout of a W x H window.
constexpr Layout makeLayout(int32_t W, int32_t H) {
    return Layout{
        {0, 0, W, H},
        {15, 35, 325, 45},  // fixed: the status line does not scale with the window
        {W / 4, 0, W / 2, H / 2},
        {W / 4, H / 2, W / 2, H / 2},
        {0, H / 4, W / 4, H / 2},
        {W - W / 4, H / 4, W / 4, H / 2},
    };
}

// The black boxes behind the texts of the start and the game-over screens; fixed, as the texts
// in them are.
inline constexpr Rect startTextBox{100, 100, 350, 150};
inline constexpr Rect gameOverTextBox{100, 100, 650, 50};

// Our own boxes under those two, in the same style: the result of the game just finished, under
// the game-over box, and the best games kept, under the start screen's box. Everything outside
// them stays as the two screens draw it.
inline constexpr Rect resultTextBox{100, 170, 650, 140};

// The kept games' box holds a heading and then one row every this many pixels.
inline constexpr int32_t kRecordRowPitch = 28;

// The kept games' box for this many rows: no taller than they need, and nothing without rows.
constexpr Rect recordsTextBox(int32_t rows) {
    return Rect{100, 270, 700, rows > 0 ? 47 + kRecordRowPitch * rows : 0};
}

// The paused screen's box over the middle of a W x H window, where the four fields meet.
constexpr Rect pausedTextBox(int32_t W, int32_t H) {
    return Rect{W / 2 - 230, H / 2 - 60, 460, 120};
}

// Fills the rectangle with the colour; an empty rectangle fills nothing. The rectangle must lie
// inside the surface.
void fillRect(kiv::video::Surface& surface, const Rect& rect, kiv::video::Color color);

// Copies the pixels of area in from, all four bytes, to the same size at (x, y) in to. Both
// rectangles must lie inside their surfaces.
void copyRect(const kiv::video::Surface& from, const Rect& area, kiv::video::Surface& to, int32_t x,
              int32_t y);

}  // namespace fourfall

// render/field_painter.h: draws one play field, its cells and (when active) its falling piece.
#pragma once

#include <cstdint>

#include "game/grid.h"
#include "kiv/video.h"
#include "render/layout.h"

namespace fourfall {

// Where the top-left pixel of the square of column c, row r lands for field index (0 top,
// 1 bottom, 2 left, 3 right) drawn into rect: row 0 lies toward the window's centre.
struct CellPosition {
    int x;
    int y;
};
CellPosition cellPosition(int index, const Rect& rect, uint32_t column, uint32_t row);

// Draws the field with the given index into rect: occupied cells as the top-left 16 x 16 pixels
// of their colour's picture (blockImages[colour - 1]), clearing cells and every cell of a full
// field in a new random colour each frame, and the falling piece when index is the active one.
// A colour whose picture is missing or smaller than 16 x 16 is drawn as a solid square of its own.
void drawGrid(const brel::Grid& grid, kiv::video::Surface& surface, const Rect& rect, int index,
              uint32_t activeIndex,
              const kiv::video::Surface (&blockImages)[brel::BlockColorCount]);

}  // namespace fourfall

// render/field_painter.cpp: the one painter for all four fields; the index picks the placement.
#include "render/field_painter.h"

#include "kiv/random.h"

namespace fourfall {
namespace {

using kiv::video::Surface;

// Stand-ins for block pictures that did not load, one clearly different colour each.
const kiv::video::Color kFallbackColors[brel::BlockColorCount] = {
    {220, 40, 40},  {240, 140, 20}, {235, 220, 40}, {50, 190, 60},
    {40, 200, 210}, {50, 90, 230},  {160, 60, 210}, {235, 235, 235},
};

bool fitsSquare(const Surface& surface, CellPosition at) {
    return at.x >= 0 && at.y >= 0 && at.x + kCellSize <= surface.width &&
           at.y + kCellSize <= surface.height;
}

// The square of a cell at a position.
Rect square(CellPosition at) {
    return Rect{at.x, at.y, kCellSize, kCellSize};
}

// A new random colour for every call, so clearing cells flash; each channel 0 to 254.
void flashSquare(Surface& surface, CellPosition at) {
    const auto red = static_cast<uint8_t>(kiv::random::next() % 255);
    const auto green = static_cast<uint8_t>(kiv::random::next() % 255);
    const auto blue = static_cast<uint8_t>(kiv::random::next() % 255);
    fillRect(surface, square(at), kiv::video::rgb(red, green, blue));
}

// Copies the top-left 16 x 16 pixels of colour's picture, black pixels included.
void blockSquare(Surface& surface, CellPosition at, uint32_t colour,
                 const Surface (&blockImages)[brel::BlockColorCount]) {
    if (colour < 1 || colour > brel::BlockColorCount) return;
    const Surface& picture = blockImages[colour - 1];
    if (picture.buffer == nullptr || picture.width < kCellSize || picture.height < kCellSize) {
        fillRect(surface, square(at), kFallbackColors[colour - 1]);
        return;
    }
    copyRect(picture, Rect{0, 0, kCellSize, kCellSize}, surface, at.x, at.y);
}

}  // namespace

CellPosition cellPosition(int index, const Rect& rect, uint32_t column, uint32_t row) {
    const int c = static_cast<int>(column);
    const int r = static_cast<int>(row);
    // Row 0 lies toward the centre; rows grow the way the field's pieces fall.
    switch (brel::fieldSide(index)) {
        case brel::FallsUp:
            return {rect.x + kCellSize * c, rect.y + rect.h - kCellSize * r};
        case brel::FallsDown:
            return {rect.x + kCellSize * c, rect.y + kCellSize * r};
        case brel::FallsLeft:
            return {rect.x + rect.w + kCellSize - kCellSize * r, rect.y + kCellSize * c};
        case brel::FallsRight:
            return {rect.x - 2 * kCellSize + kCellSize * r, rect.y + kCellSize * c};
        default:
            // No field: a place off every surface, so nothing is drawn.
            return {-kCellSize, -kCellSize};
    }
}

void drawGrid(const brel::Grid& grid, Surface& surface, const Rect& rect, int index,
              uint32_t activeIndex, const Surface (&blockImages)[brel::BlockColorCount]) {
    if (grid.cells != nullptr) {
        for (uint32_t c = 0; c < grid.columns; ++c) {
            for (uint32_t r = 0; r < grid.rows; ++r) {
                const uint32_t colour = grid.cells[c][r].color;
                if (colour == brel::EmptyColor) continue;
                const CellPosition at = cellPosition(index, rect, c, r);
                if (!fitsSquare(surface, at)) continue;
                // A cell being cleared flashes; so does every block of a finished field.
                if (colour == brel::ClearingColor || grid.full)
                    flashSquare(surface, at);
                else
                    blockSquare(surface, at, colour, blockImages);
            }
        }
    }
    if (activeIndex != static_cast<uint32_t>(index)) return;
    const brel::GameBlock& piece = grid.piece;
    for (const brel::Cell& block : piece.blocks) {
        if (block.color == brel::EmptyColor) continue;
        const CellPosition at = cellPosition(index, rect, piece.x + block.x, piece.y + block.y);
        if (fitsSquare(surface, at)) blockSquare(surface, at, block.color, blockImages);
    }
}

}  // namespace fourfall

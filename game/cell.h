// game/cell.h: one square of a field's matrix, which also serves as one block of a falling piece.
#pragma once

#include <cstdint>

namespace brel {

// The colour of an empty cell.
inline constexpr uint32_t EmptyColor = 0;

// The colour of a cell on its way out: it still blocks pieces and still falls, but never matches.
inline constexpr uint32_t ClearingColor = 254;

// Block colours run from 1 to this many; a game starts with five of them in play.
inline constexpr uint32_t BlockColorCount = 8;

// One square: offsets (meaningful in a piece block only), colour 0 to 8 or 254, clearing ticks.
struct Cell {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t color = 0;
    uint32_t counter = 0;
};

}  // namespace brel

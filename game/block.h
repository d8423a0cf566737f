// game/block.h: the falling piece, four coloured blocks in one of three fixed shapes.
#pragma once

#include <cstdint>

#include "game/cell.h"

namespace brel {

// A piece: block i sits at column x + blocks[i].x and row y + blocks[i].y of its field.
struct GameBlock {
    Cell blocks[4];
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t blockType = 0;

    // Gives the blocks the offsets of shape 1, 2 or 3, keeping their colours; any other type
    // only complains on the error stream (the value is still stored).
    void setBlockType(uint32_t type);

    // A random shape and random colours from 1 to colorCount (at least 2), never all four equal.
    void randomize(uint32_t colorCount);

    // Moves every colour one block down the order: block 0 takes block 1's, block 3 block 0's.
    void rotateColors();
};

}  // namespace brel

// game/block.cpp: the shapes of a piece, its random draw and its colour rotation.
#include "game/block.h"

#include <iostream>

#include "kiv/assert.h"
#include "kiv/random.h"

namespace brel {

namespace {

struct Offset {
    uint32_t x;
    uint32_t y;
};

// The shapes never turn; block 0 is always the origin.
constexpr Offset shapes[3][4] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},  // 1: a bar lying across the fall
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}},  // 2: a bar standing along the fall
    {{0, 0}, {0, 1}, {1, 1}, {1, 0}},  // 3: a two-by-two square
};

uint32_t draw() {
    return static_cast<uint32_t>(kiv::random::next());
}

}  // namespace

void GameBlock::setBlockType(uint32_t type) {
    if (type >= 1 && type <= 3) {
        for (int i = 0; i < 4; ++i) {
            blocks[i].x = shapes[type - 1][i].x;
            blocks[i].y = shapes[type - 1][i].y;
        }
    } else {
        std::cerr << "Error setBlockType failed..\n";
    }
    blockType = type;
}

void GameBlock::randomize(uint32_t colorCount) {
    // With fewer than two colours the redraw below could never end.
    KIV_ASSERT(colorCount >= 2);
    setBlockType(draw() % 3 + 1);
    // A piece of one colour would be too easy to clear, so such a draw is thrown away whole.
    do {
        for (Cell& block : blocks) block.color = draw() % colorCount + 1;
    } while (blocks[0].color == blocks[1].color && blocks[1].color == blocks[2].color &&
             blocks[2].color == blocks[3].color);
}

void GameBlock::rotateColors() {
    const uint32_t first = blocks[0].color;
    blocks[0].color = blocks[1].color;
    blocks[1].color = blocks[2].color;
    blocks[2].color = blocks[3].color;
    blocks[3].color = first;
}

}  // namespace brel

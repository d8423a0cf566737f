// tools/pictures/blocks.h: the bevelled blocks the player stacks, in the game's eight colours,
// each with a mark of its own.
#pragma once

#include "game/cell.h"
#include "kiv/video.h"
#include "tools/pictures/paint.h"

namespace pictures {

// The shape pressed into a block's face, so that blocks stay apart for players who tell some of
// the colours apart poorly or not at all.
enum class Mark { Dot, Ring, Cross, Diamond, Bars, Triangle, Saltire, Frame };

// How a block looks: the colour of its face, its mark, and whether the mark is a pale tint of
// the face or a deep shade of it.
struct BlockLook {
    Rgb face;
    Mark mark;
    bool lightMark;
};

// The looks of block colours 1 to 8 (index 0 to 7): eight hues a player tells apart at a glance,
// also by their brightness, and eight marks told apart without any colour.
extern const BlockLook blockLooks[brel::BlockColorCount];

// Draws one block of size by size pixels with its top-left corner at (x, y): a lit top-left
// bevel, a shaded bottom-right bevel and a glint, so that two equal neighbours stay apart, and
// the block's mark in the middle of its face.
void drawBlock(kiv::video::Surface& s, int x, int y, int size, const BlockLook& look);

}  // namespace pictures

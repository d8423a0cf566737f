// tools/pictures/blocks.h: the bevelled blocks the player stacks, in the game's eight colours.
#pragma once

#include "game/cell.h"
#include "kiv/video.h"
#include "tools/pictures/paint.h"

namespace pictures {

// The face colours of block colours 1 to 8 (index 0 to 7): eight hues a player tells apart at a
// glance, also by their brightness.
extern const Rgb blockColours[brel::BlockColorCount];

// Draws one block of size by size pixels with its top-left corner at (x, y): a lit top-left
// bevel, a shaded bottom-right bevel and a glint, so that two equal neighbours stay apart.
void drawBlock(kiv::video::Surface& s, int x, int y, int size, Rgb face);

}  // namespace pictures

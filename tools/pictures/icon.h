// tools/pictures/icon.h: the game's desktop icon, drawn from its own blocks at any size.
#pragma once

#include "kiv/video.h"

namespace pictures {

// Makes s a size by size icon: four bars of game blocks in four colours turn around a dark
// centre, as the four fields surround the middle of the window, on a dark rounded plate; the
// corners outside the plate stay fully transparent.
void drawIcon(kiv::video::Surface& s, int size);

// Makes s the same icon for a home screen that cuts it to its own shape (a "maskable" icon): the
// plate fills every pixel, opaque, and the blocks lie inside the middle circle of 80 % of the
// width, the part that every such shape keeps.
void drawMaskableIcon(kiv::video::Surface& s, int size);

}  // namespace pictures

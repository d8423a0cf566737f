// tools/pictures/icon.h: the game's desktop icon, drawn from its own blocks at any size.
#pragma once

#include "kiv/video.h"

namespace pictures {

// Makes s a size by size icon: four bars of game blocks in four colours turn around a dark
// centre, as the four fields surround the middle of the window, on a dark rounded plate; the
// corners outside the plate stay fully transparent.
void drawIcon(kiv::video::Surface& s, int size);

}  // namespace pictures

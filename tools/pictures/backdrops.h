// tools/pictures/backdrops.h: the game background and the start-screen picture.
#pragma once

#include "kiv/video.h"

namespace pictures {

// The calm backdrop of play: a dark blue gradient with a faint cell grid.
void drawGameBackground(kiv::video::Surface& s, int width, int height);

// The title picture: the four fields around the centre with stacks of landed blocks, and the
// game's name written in blocks across the middle; the upper left stays quiet for the text box.
void drawStartPicture(kiv::video::Surface& s, int width, int height);

}  // namespace pictures

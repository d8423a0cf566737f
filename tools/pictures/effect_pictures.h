// tools/pictures/effect_pictures.h: the four pictures the screen effects mix into the start and
// game-over backgrounds.
#pragma once

#include "kiv/video.h"

namespace pictures {

// Draws effect picture k (0 to 3) at the given size. The effects add the first one to the
// moving start picture every frame and mix all four into the game-over picture, so they are
// soft, dim patterns: a bright picture would saturate the screen within a few frames.
void drawEffectPicture(kiv::video::Surface& s, int k, int width, int height);

}  // namespace pictures

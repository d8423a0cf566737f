// app/screens.h: one frame of each screen: start, playing and game over.
#pragma once

#include "kiv/video.h"

namespace fourfall {

// Whether the l key has turned the shifting overlay on.
extern bool shiftOverlay;

// The start screen: the start picture with the title texts in a black box.
void drawStartScreen(kiv::video::Surface& screen);

// A frame of play: the status line and the four fields.
void drawPlayingFrame(kiv::video::Surface& screen);

// The game-over screen, drawn over a black window.
void drawGameOverScreen(kiv::video::Surface& screen);

}  // namespace fourfall

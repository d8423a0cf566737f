// app/screens.h: one frame of each screen: start, playing and game over.
#pragma once

#include "kiv/video.h"

namespace fourfall {

// The start screen: the start picture, moving and drifting in colour, with the title texts in a
// black box.
void drawStartScreen(kiv::video::Surface& screen);

// A frame of play: the previous frame morphed, the status line and the four fields, and the
// shifting overlay when it is on.
void drawPlayingFrame(kiv::video::Surface& screen);

// A paused game: the fields covered in black, so that a pause cannot be used to plan, the status
// line, and a box that says how to play on. The corners keep what the last frame of play left.
void drawPausedScreen(kiv::video::Surface& screen);

// The game-over screen, drawn over a black window: the start picture, its colours mixed from the
// effect pictures.
void drawGameOverScreen(kiv::video::Surface& screen);

}  // namespace fourfall

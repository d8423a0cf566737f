// app/screens.h: one frame of each screen: start, playing and game over.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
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

// The game-over screen: the start picture over a black window, its colours mixed from the effect
// pictures.
void drawGameOverScreen(kiv::video::Surface& screen);

// Our box under the game-over box: the finished game's score, level and cleared count, its place
// among the kept games, and the key for the next game.
void drawResultBox(kiv::video::Surface& screen, const GameResult& result);

// Our box under the start screen's box: the kept games, one row each, best first. With none kept
// it draws nothing, and the start screen is the rules' own frame.
void drawRecordsBox(kiv::video::Surface& screen, const std::vector<std::string>& rows);

}  // namespace fourfall

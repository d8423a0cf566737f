// app/loop.h: the main loop: events, joystick, drawing by screen, presentation.
#pragma once

#include "kiv/event.h"
#include "kiv/video.h"

namespace fourfall {

// Acts on one event as the current screen wants; clears running when the player asks to leave.
void handleEvent(const kiv::event::Event& event, bool& running);

// Draws the frame of the current screen into screen.
void drawFrame(kiv::video::Surface& screen);

// One pass: events, joystick 0, the frame drawn and shown; false once the player asked to leave.
bool loopPass(kiv::video::Surface& screen);

// Runs passes until one says stop. It never waits: game speed comes from the timers, not from
// the frame rate.
void mainLoop(kiv::video::Surface& screen);

}  // namespace fourfall

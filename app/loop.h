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
// A paused game's frame is drawn and shown once, and again only when the window lost it; shown
// (when given) tells whether this pass showed a frame.
bool loopPass(kiv::video::Surface& screen, bool* shown = nullptr);

// Runs passes until one says stop, then the shutdown, and gives the status the shutdown gives.
// On the desktop it never waits while a screen moves: game speed comes from the timers, not from
// the frame rate; a paused game, which shows a still frame, waits for the next event instead. In a
// browser, where a tab must get control back between frames, the browser runs one pass per
// animation frame instead: mainLoop then never returns, and the program's end (after the
// shutdown, or after a pass that threw) is told to the page by programEnded.
int mainLoop(kiv::video::Surface& screen, int (*shutdown)());

// Tells whoever waits for the program that it has ended with this status: the page, in a
// browser; on the desktop nobody but the process's parent, so it does nothing.
void programEnded(int status);

// Puts the program back as it starts: the game timers stopped, the start screen without the
// overlay, and the effects at the pace a key release gives them.
void resetProgramState();

}  // namespace fourfall

// app/desktop_loop.cpp: the main loop on the desktop, as fast as the passes go while play moves.
#include "app/loop.h"
#include "app/program.h"
#include "kiv/event.h"

namespace fourfall {

int mainLoop(kiv::video::Surface& screen, int (*shutdown)()) {
    while (loopPass(screen)) {
        // A paused game shows a still frame: it waits for the player instead of spinning.
        if (program.gameState == Paused) kiv::event::wait_event();
    }
    return shutdown();
}

void programEnded(int /*status*/) {
    // The status is the process's own exit status.
}

}  // namespace fourfall

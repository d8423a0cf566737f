// app/desktop_loop.cpp: the main loop on the desktop, as fast as the passes go.
#include "app/loop.h"

namespace fourfall {

int mainLoop(kiv::video::Surface& screen, int (*shutdown)()) {
    while (loopPass(screen)) {
    }
    return shutdown();
}

void programEnded(int /*status*/) {
    // The status is the process's own exit status.
}

}  // namespace fourfall

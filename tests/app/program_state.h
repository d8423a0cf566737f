// tests/app/program_state.h: the one place where tests put the program back to how it starts.
#pragma once

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/screens.h"

namespace fourfall::test {

// Stops the game timers and returns the screen, the overlay and the effects' speed to their
// values at start-up.
inline void freshProgramState() {
    stopTimers();
    gameState = StartScreen;
    shiftOverlay = false;
    assets.effects.blendFactor = 1.0f;
    assets.effects.blendStep = 0.1f;
}

}  // namespace fourfall::test

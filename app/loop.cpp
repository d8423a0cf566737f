// app/loop.cpp: one pass per frame; every key and timer event is applied before the frame is drawn.
#include "app/loop.h"

#include "app/assets.h"
#include "app/controller.h"
#include "app/controls.h"
#include "app/keys.h"
#include "app/program.h"
#include "app/screens.h"
#include "app/sounds.h"
#include "kiv/system.h"
#include "render/window.h"

namespace fourfall {

namespace {

using namespace kiv::event;

// The column of the controls table for the screen shown.
ControlScreen shownScreen() {
    switch (program.gameState) {
        case StartScreen:
            return OnStartScreen;
        case Playing:
            return OnPlaying;
        case Paused:
            return OnPaused;
        case GameOver:
            return OnGameOver;
    }
    return ControlScreens;
}

// Carries out what one of our own keys does on this screen; false when it does nothing here.
bool act(ControlAction action) {
    switch (action) {
        case PauseGame:
            pauseGame();
            return true;
        case PlayOn:
            resumeGame();
            return true;
        case NewGame:
            startGame();
            return true;
        case ToggleSound:
            toggleMute();
            return true;
        case ToggleOverlay:
            program.shiftOverlay = !program.shiftOverlay;
            return true;
        case NoAction:
            break;
    }
    return false;
}

void handleKeyPress(int32_t key, bool& running) {
    if (key == KeyEscape) {
        running = false;
        return;
    }
    // Our own keys do what the controls table gives them on this screen.
    if (key != KeyOverlay && act(actionForKey(key, shownScreen()))) return;
    if (program.gameState == StartScreen) {
        if (key == KeyReturn) startGame();
    } else if (program.gameState == Paused) {
        // Return plays on here; it does not also change the piece's shape.
        if (key == KeyReturn) resumeGame();
    } else if (program.gameState == Playing) {
        const brel::Grid& field = game.grids[game.activeIndex()];
        const int32_t direction = directionForKey(key, field.orientation);
        if (direction < 0) return;
        game.move(static_cast<uint32_t>(direction));
        playMoveSounds(game.happened);
    }
}

}  // namespace

void handleEvent(const Event& event, bool& running) {
    switch (event.kind) {
        case KindQuit:
            running = false;
            break;
        case KindKeyReleased:
            speedUpEffects(assets);
            // The overlay's key acts when it is released.
            if (event.sym == KeyOverlay) act(actionForKey(KeyOverlay, shownScreen()));
            break;
        case KindKeyPressed:
            soundGesture();
            handleKeyPress(event.key, running);
            break;
        case KindMouseButton:
            soundGesture();
            break;
        case KindUser:
            onTimerEvent(event.key);
            break;
        case KindFocusLost:
            // A player who cannot see the window or type into it comes back to a paused game.
            pauseGame();
            break;
        case KindExposed:
            program.pausedFrameShown = false;
            break;
        default:
            break;
    }
}

void drawFrame(kiv::video::Surface& screen) {
    switch (program.gameState) {
        case Playing:
            drawPlayingFrame(screen);
            break;
        case GameOver:
            drawGameOverScreen(screen);
            drawResultBox(screen, program.result);
            break;
        case StartScreen:
            drawStartScreen(screen);
            drawRecordsBox(screen, program.recordRows);
            break;
        case Paused:
            drawPausedScreen(screen);
            break;
        default:
            break;
    }
}

bool loopPass(kiv::video::Surface& screen, bool* shown) {
    Event event;
    bool running = true;
    beginSoundPass();
    // A window turned away pauses before anything queued with it is applied: the timers' events
    // of a hidden tab wait in front of the news that it was hidden.
    if (program.gameState == Playing && focus_lost_queued()) pauseGame();
    while (event.poll()) handleEvent(event, running);
    // Button 1 of the first joystick ends the program, as Escape does.
    if (joystick_pressed(0, JoystickButton1)) running = false;
    // The pass that ends the program still draws and shows its frame. A paused game's frame
    // stands still, so it is drawn once.
    const bool draw = program.gameState != Paused || !program.pausedFrameShown;
    if (draw) {
        drawFrame(screen);
        kiv::system::copy_surface(screen);
        program.pausedFrameShown = program.gameState == Paused;
    }
    if (shown != nullptr) *shown = draw;
    return running;
}

void resetProgramState() {
    stopTimers();
    program = ProgramState{};
    speedUpEffects(assets);
}

}  // namespace fourfall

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

void handleKeyPress(int32_t key, bool& running) {
    if (key == KeyEscape) {
        running = false;
        return;
    }
    if (program.gameState == StartScreen) {
        if (key == KeyReturn) startGame();
    } else if (program.gameState == Paused) {
        // Return plays on here; it does not also change the piece's shape.
        if (key == KeyPause || key == KeyReturn) resumeGame();
    } else if (program.gameState == Playing) {
        if (key == KeyPause) {
            pauseGame();
            return;
        }
        const brel::Grid& field = game.grids[game.activeIndex()];
        const int32_t direction = directionForKey(key, field.orientation);
        if (direction < 0) return;
        game.move(static_cast<uint32_t>(direction));
        playMoveSounds(game.happened);
    } else if (program.gameState == GameOver) {
        // The next game, one key away; Return does nothing here. A pad has no N, so its Start,
        // which gives P, starts it too.
        if (key == KeyNewGame || key == KeyPause) startGame();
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
            if (event.sym == 'l') program.shiftOverlay = !program.shiftOverlay;
            break;
        case KindKeyPressed:
            soundGesture();
            // M turns sound off and on, on every screen.
            if (event.key == KeyMute) toggleMute();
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
            fillRect(screen, layout.screenRect, kiv::video::rgb(0, 0, 0));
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

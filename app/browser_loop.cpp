// app/browser_loop.cpp: the main loop in a browser. A tab must get control back between frames,
// so the browser calls one pass per animation frame, in the order of the desktop's passes. The
// page hears of every frame put on its canvas, of each change of screen, and of the program's end.
#include <emscripten.h>

#include <stdexcept>

#include "app/escapes.h"
#include "app/loop.h"
#include "app/program.h"

namespace fourfall {
namespace {

// The page's hooks; a page without them runs the game all the same.
EM_JS(void, page_frame_shown, (unsigned frames, double milliseconds), {
    if (Module.frameShown) Module.frameShown(frames, milliseconds);
});
EM_JS(void, page_program_ended, (int status), {
    if (Module.programEnded) Module.programEnded(status);
});
EM_JS(void, page_state_changed, (const char* state), {
    if (Module.gameStateChanged) Module.gameStateChanged(UTF8ToString(state));
});

// The names the page knows the screens by.
const char* stateName(GameState state) {
    switch (state) {
        case Playing:
            return "playing";
        case GameOver:
            return "game over";
        case StartScreen:
            return "start";
        case Paused:
            return "paused";
    }
    return "";
}

// What the passes run on. It outlives main, which the browser leaves when the loop starts.
struct Loop {
    kiv::video::Surface* screen = nullptr;
    int (*shutdown)() = nullptr;
    unsigned frames = 0;
    // The screen the page last heard of: it keeps the display awake only while a game is played.
    int toldState = -1;
} loop;

// Stops the passes for good and tells the page.
void end(int status) {
    emscripten_cancel_main_loop();
    programEnded(status);
}

// Set by the page's tests: the next pass throws, as a pass with a fault would.
bool throwInNextPass = false;

void pass(void* /*unused*/) {
    const double start = emscripten_get_now();
    bool running = true;
    bool shown = false;
    // An exception a pass lets out ends the program with its message and status 1. The shutdown
    // still runs: a tab lives on after the program, and timers left running would fill the media
    // library's queue for as long as the page stays open.
    const int failed = reportEscapes([&] {
        if (throwInNextPass) {
            throwInNextPass = false;
            throw std::runtime_error("a pass failed on purpose (test hook)");
        }
        running = loopPass(*loop.screen, &shown);
        return 0;
    });
    if (failed != 0) {
        reportEscapes(loop.shutdown);
        end(failed);
        return;
    }
    // A paused pass puts nothing on the canvas.
    if (shown) page_frame_shown(++loop.frames, emscripten_get_now() - start);
    if (program.gameState != loop.toldState) {
        loop.toldState = program.gameState;
        page_state_changed(stateName(program.gameState));
    }
    if (!running) end(reportEscapes(loop.shutdown));
}

}  // namespace

int mainLoop(kiv::video::Surface& screen, int (*shutdown)()) {
    loop = Loop{&screen, shutdown, 0, -1};
    // A rate of 0 asks for the animation frame; simulating an endless loop leaves main here, as
    // the desktop's loop leaves it only at the end.
    emscripten_set_main_loop_arg(pass, nullptr, 0, 1);
    return 0;  // not reached
}

void programEnded(int status) {
    page_program_ended(status);
}

}  // namespace fourfall

// For the page's tests, which call it as Module._fourfall_throw_in_next_pass(): the next pass
// throws, so that a test sees what a fault in a pass leaves behind.
extern "C" EMSCRIPTEN_KEEPALIVE void fourfall_throw_in_next_pass() {
    fourfall::throwInNextPass = true;
}

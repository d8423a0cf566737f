// app/browser_loop.cpp: the main loop in a browser. A tab must get control back between frames,
// so the browser calls one pass per animation frame, in the order of the desktop's passes. The
// page hears of every frame put on its canvas, and of the program's end.
#include <emscripten.h>

#include "app/escapes.h"
#include "app/loop.h"

namespace fourfall {
namespace {

// The page's hooks; a page without them runs the game all the same.
EM_JS(void, page_frame_shown, (unsigned frames, double milliseconds), {
    if (Module.frameShown) Module.frameShown(frames, milliseconds);
});
EM_JS(void, page_program_ended, (int status), {
    if (Module.programEnded) Module.programEnded(status);
});

// What the passes run on. It outlives main, which the browser leaves when the loop starts.
struct Loop {
    kiv::video::Surface* screen = nullptr;
    int (*shutdown)() = nullptr;
    unsigned frames = 0;
} loop;

// Stops the passes for good and tells the page.
void end(int status) {
    emscripten_cancel_main_loop();
    programEnded(status);
}

void pass(void* /*unused*/) {
    const double start = emscripten_get_now();
    bool running = true;
    bool shown = false;
    // An exception a pass lets out ends the program with its message, as on the desktop, where it
    // leaves main without the shutdown.
    const int failed = reportEscapes([&] {
        running = loopPass(*loop.screen, &shown);
        return 0;
    });
    if (failed != 0) {
        end(failed);
        return;
    }
    // A paused pass puts nothing on the canvas.
    if (shown) page_frame_shown(++loop.frames, emscripten_get_now() - start);
    if (!running) end(reportEscapes(loop.shutdown));
}

}  // namespace

int mainLoop(kiv::video::Surface& screen, int (*shutdown)()) {
    loop = Loop{&screen, shutdown, 0};
    // A rate of 0 asks for the animation frame; simulating an endless loop leaves main here, as
    // the desktop's loop leaves it only at the end.
    emscripten_set_main_loop_arg(pass, nullptr, 0, 1);
    return 0;  // not reached
}

void programEnded(int status) {
    page_program_ended(status);
}

}  // namespace fourfall

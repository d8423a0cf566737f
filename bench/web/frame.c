// bench/web/frame.c: the bare pages' module: a 1280x720 frame in its memory, drawn anew each
// frame in WebAssembly as the game draws its own, so that every way of showing it starts from
// the same fresh pixels in the module's memory.
#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>

static uint32_t* frame;

// The frame's pixels, made once: width * height words, red in the low byte, alpha 255.
EMSCRIPTEN_KEEPALIVE uint32_t* make_frame(int width, int height) {
    frame = malloc((size_t)width * (size_t)height * 4);
    return frame;
}

// Draws frame number t: moving bands of colour, every word opaque, as the engine's present
// leaves them.
EMSCRIPTEN_KEEPALIVE void draw(int width, int height, int t) {
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame + (size_t)y * (size_t)width;
        const uint32_t green = (uint32_t)((y + t) & 0xFF) << 8;
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (uint32_t)((x + 3 * t) & 0xFF) << 16 | green |
                     (uint32_t)((x ^ y) & 0xFF);
    }
}

// kiv/present_browser.cpp: the only file that draws on the page's canvas; in a browser it takes
// the place of SDL's window surface and its update.
#include <SDL.h>
#include <emscripten.h>

#include "kiv/present.h"

namespace kiv::system {
namespace {

// Puts width x height opaque words at `pixels` in the module's memory onto the page's canvas.
//
// The canvas's picture is an ImageData over those very words, so nothing is copied in script (SDL
// copies them into a picture of its own and sets every alpha byte in a loop first). The canvas's
// 2D context is opaque (nothing under it shows through, and no pixel is blended with the page) and
// kept in main memory (willReadFrequently). Kept on the graphics processor, as engines keep a
// canvas by default, each frame goes through the graphics library once more on its way to the
// canvas; where that library runs in software, as WebKit's does on a machine without a graphics
// processor, that step alone took more processor time than the game's whole pass.
//
// The picture is made again only when it no longer covers the words: another place or size, or a
// memory that has grown, which leaves the old buffer empty.
EM_JS(void, put_on_canvas, (const void* pixels, int width, int height), {
    var canvas = Module["canvas"];
    var page = Module["kivPage"];
    if (!page || page.canvas != canvas) {
        page = Module["kivPage"] = {
            canvas : canvas,
            context : canvas.getContext("2d", {alpha : false, willReadFrequently : true}),
            image : null
        };
    }
    var image = page.image;
    if (!image || image.data.buffer != HEAPU8.buffer || image.data.byteOffset != pixels ||
        image.width != width || image.height != height) {
        var words = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        image = page.image = new ImageData(words, width, height);
    }
    page.context.putImageData(image, 0, 0);
});

// The words the canvas shows: SDL's own window surface format in a browser (xBGR, red in the low
// byte), so that the writing and the library's blending give the very words they gave there.
SDL_Surface* page = nullptr;

}  // namespace

void present_on_page(SDL_Surface* frame) {
    if (page == nullptr || page->w != frame->w || page->h != frame->h) {
        SDL_FreeSurface(page);
        page = SDL_CreateRGBSurfaceWithFormat(0, frame->w, frame->h, 32, SDL_PIXELFORMAT_BGR888);
        // Without the words nothing can be shown; the next frame tries again, as a failed
        // transfer does on the desktop.
        if (page == nullptr) return;
    }
    // The canvas takes each word's fourth byte as opacity, where SDL's path set it to 255.
    lay_over_black(frame, page, UnusedByte::Opaque, nullptr);
    // ImageData wants the rows one after the other: a 32-bit surface's pitch is its width's bytes.
    put_on_canvas(page->pixels, page->w, page->h);
}

}  // namespace kiv::system

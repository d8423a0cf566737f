// kiv/present.h: the engine's own way of putting a frame on the window surface, without the media
// library's blending, where the frame allows it, and in a browser onto the page's canvas. Internal
// to the engine and its tests.
#pragma once

#include <SDL.h>

#include "kiv/system.h"

namespace kiv::system {

// Writes `frame` (the engine's byte order, red first) laid over black into `window`, word for word
// as the media library's blending over a black surface gives: an opaque pixel keeps its colour
// (and its alpha in the unused byte), a fully transparent one becomes all zero.
//
// It does so only where that is all there is to do: `window` is an xRGB or xBGR surface (the
// desktop's and the browser's window surfaces) of `frame`'s size needing no lock, and no pixel of
// `frame` is partly transparent. Then it returns true. Otherwise it returns false, and `window`
// holds either what it held or, when a partly transparent pixel is met, new rows up to and with
// that pixel's row: the caller must then have the whole frame blended by the library.
//
// With UnusedByte::Opaque every word's unused byte is 255 instead: the pixels are the same, and a
// surface that something reads as opacity (a page's canvas) shows them as the window system does.
enum class UnusedByte { Alpha, Opaque };
bool write_unblended(const SDL_Surface* frame, SDL_Surface* window,
                     UnusedByte unused = UnusedByte::Alpha);

// Lays `frame` over black into `target`: word for word as write_unblended writes where it can,
// with `runner` (when not null) writing the upper and lower halves of the rows on two threads, and
// else through the media library's blending, with every unused byte set to 255 after it when
// `unused` asks for opaque words.
void lay_over_black(SDL_Surface* frame, SDL_Surface* target, UnusedByte unused,
                    HalvesRunner runner);

// In a browser: lays `frame` (a surface of the engine's byte order and the window's size) over
// black onto the page's canvas, past the media library's window surface, with the very pixels the
// library's path there would show.
void present_on_page(SDL_Surface* frame);

}  // namespace kiv::system

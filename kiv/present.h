// kiv/present.h: the engine's own way of putting a frame on the window surface, without the media
// library's blending, where the frame allows it. Internal to the engine and its tests.
#pragma once

#include <SDL.h>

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
bool write_unblended(const SDL_Surface* frame, SDL_Surface* window);

// Whether write_unblended can write frame into window at all (every pixel opaque or transparent
// aside): window's kind, size and lock allow it.
bool unblended_fits(const SDL_Surface* frame, SDL_Surface* window);

// write_unblended's work on rows [begin, end) alone, where unblended_fits: two threads can share
// a frame this way, each taking its own rows. False when a row holds a partly transparent pixel.
bool write_unblended_rows(const SDL_Surface* frame, SDL_Surface* window, int begin, int end);

}  // namespace kiv::system

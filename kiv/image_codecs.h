// kiv/image_codecs.h: the PNG and JPEG codecs behind loadImage and saveImage; engine-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kiv/video.h"

namespace kiv::video {

// Every load has a budget, checked against the size a file declares before anything is
// allocated. The game's own pictures are at most window-sized (0.9 million pixels); the effect
// pictures may be any photograph, scaled to the window when they are used: a 4K frame has 8.3
// million pixels, a 16-megapixel camera picture about 16 million. 16384 pixels on a side and
// 16 Mi pixels in all (a 64 MB Surface) hold every one of them, and keep a whole load, the Surface
// plus a decoder's own memory, below 256 MB. Larger declarations are refused as too large.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{16} * 1024 * 1024;

// Whether a picture of this declared size fits the budget.
inline bool fitsImageBudget(uint64_t width, uint64_t height) {
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}

// Reads a PNG file; an ImageResult.
int loadPng(Surface& surface, const std::string& path);

// Reads a JPEG file; an ImageResult.
int loadJpeg(Surface& surface, const std::string& path);

// Writes the Surface as an 8-bit RGBA PNG; failures are reported on the error stream.
void savePng(const Surface& surface, const std::string& path);

// Writes the Surface as a JPEG with the library's default settings; alpha is dropped.
void saveJpeg(const Surface& surface, const std::string& path);

// A zeroed block of width * height pixel words for a decoder to write into, or null when the
// memory cannot be had; the size must fit the budget.
uint32_t* allocatePixels(uint32_t width, uint32_t height);

// Hands a fully decoded block from allocatePixels to an empty Surface, which then owns it.
void adoptPixels(Surface& surface, uint32_t* pixels, uint32_t width, uint32_t height);

}  // namespace kiv::video

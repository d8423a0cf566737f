// kiv/image_codecs.h: the PNG and JPEG codecs behind loadImage and saveImage; engine-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kiv/video.h"

namespace kiv::video {

// Pictures with more pixels than this cannot be held by a Surface, whose byte count is a
// signed 32-bit int.
inline constexpr int64_t kMaxImagePixels = INT32_MAX / 4;

// Reads a PNG file; an ImageResult.
int loadPng(Surface& surface, const std::string& path);

// Reads a JPEG file; an ImageResult.
int loadJpeg(Surface& surface, const std::string& path);

// Writes the Surface as an 8-bit RGBA PNG; failures are reported on the error stream.
void savePng(const Surface& surface, const std::string& path);

// Writes the Surface as a JPEG with the library's default settings; alpha is dropped.
void saveJpeg(const Surface& surface, const std::string& path);

// Moves a fully decoded picture (rows of width * channels bytes, red, green, blue first) into
// the Surface with alpha 255, and releases the block in every case. Throws like createSurface.
void storePixels(Surface& surface, unsigned char* pixels, int width, int height, int channels);

}  // namespace kiv::video

// kiv/surface.cpp: Surface memory and Color words.
#include <cstdlib>
#include <cstring>

#include "kiv/video.h"

namespace kiv::video {

uint32_t Color::value() const {
    uint32_t word;
    std::memcpy(&word, this, sizeof word);
    return word;
}

Color rgb(uint8_t r, uint8_t g, uint8_t b) {
    return Color(r, g, b);
}

Surface::~Surface() {
    if (owns_buffer != 0 && buffer != nullptr) {
        std::free(buffer);
        buffer = nullptr;
    }
}

int Surface::createSurface(int w, int h, int size) {
    // The byte count must fit a signed 32-bit int; a negative or larger request is refused like a
    // failed allocation. Each partial product is checked by division before it is made, so no
    // request can wrap around into a small count.
    if (w < 0 || h < 0 || size < 0) throw outOfMemory();
    if (w != 0 && h > INT32_MAX / w) throw outOfMemory();
    const int32_t pixels = w * h;
    if (pixels != 0 && size > INT32_MAX / pixels) throw outOfMemory();
    const int32_t bytes = pixels * size;
    // calloc of zero bytes may give null; one element of at least one byte keeps that apart from
    // a real failure.
    void* block = std::calloc(1, bytes > 0 ? static_cast<size_t>(bytes) : 1);
    if (block == nullptr) throw outOfMemory();
    // A second call replaces the pixels the Surface owned instead of losing them.
    if (owns_buffer != 0) std::free(buffer);
    width = w;
    height = h;
    pixel_size = size;
    buffer = static_cast<uint32_t*>(block);
    return 1;
}

Surface* newSurface(int width, int height) {
    auto* surface = new Surface;
    try {
        surface->createSurface(width, height, 4);
    } catch (...) {
        delete surface;
        throw;
    }
    return surface;
}

}  // namespace kiv::video

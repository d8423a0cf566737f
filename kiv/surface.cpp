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

Color rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(r, g, b); }

Surface::~Surface() {
    if (owns_buffer != 0 && buffer != nullptr) {
        std::free(buffer);
        buffer = nullptr;
    }
}

int Surface::createSurface(int w, int h, int size) {
    // The byte count must fit a signed 32-bit int; a negative or larger request is refused like a
    // failed allocation.
    int64_t bytes = int64_t{w} * h * size;
    if (w < 0 || h < 0 || size < 0 || bytes > INT32_MAX)
        throw Exception("Could not allocate Memory!");
    // calloc of zero bytes may give null; one element of at least one byte keeps that apart from
    // a real failure.
    void* block = std::calloc(1, bytes > 0 ? static_cast<size_t>(bytes) : 1);
    if (block == nullptr) throw Exception("Could not allocate Memory!");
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

// kiv/surface.cpp: Surface memory and Color words.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kiv/pixel_memory.h"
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

Surface::Surface(Surface&& other) noexcept
    : owns_buffer(std::exchange(other.owns_buffer, 1)),
      buffer(std::exchange(other.buffer, nullptr)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      pixel_size(std::exchange(other.pixel_size, 0)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this == &other) return *this;
    if (owns_buffer != 0) std::free(buffer);
    owns_buffer = std::exchange(other.owns_buffer, 1);
    buffer = std::exchange(other.buffer, nullptr);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    pixel_size = std::exchange(other.pixel_size, 0);
    return *this;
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
    void* block = allocatePixelBlock(static_cast<size_t>(bytes));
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

// effects/pixel_words.h: the byte arithmetic of pixel words that every effect shares: reading
// the four bytes, building a word, wrapping a sum into a byte, reading an effect picture.
#pragma once

#include <cmath>
#include <cstdint>

#include "kiv/video.h"

namespace zorn_pixels {

inline uint32_t red(uint32_t p) {
    return p & 0xFFu;
}
inline uint32_t green(uint32_t p) {
    return (p >> 8) & 0xFFu;
}
inline uint32_t blue(uint32_t p) {
    return (p >> 16) & 0xFFu;
}
inline uint32_t alpha(uint32_t p) {
    return p >> 24;
}

// A pixel word from its four bytes; each value keeps only its low 8 bits.
inline uint32_t pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xFFu) | (g & 0xFFu) << 8 | (b & 0xFFu) << 16 | (a & 0xFFu) << 24;
}

// The low 8 bits of a sum truncated toward zero, so values from 256 on wrap around. A float of
// 2^31 or more is a multiple of 256, whose low bits are zero; so is every value no int can hold.
inline uint32_t wrapByte(float v) {
    if (!(std::fabs(v) < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
}

// Pixel (x, y) of an effect picture; outside it, or with no picture at all, the all-zero word.
inline uint32_t pictureAt(const kiv::video::Surface* picture, int x, int y) {
    if (picture == nullptr || picture->buffer == nullptr || x >= picture->width ||
        y >= picture->height)
        return 0;
    return picture->buffer[static_cast<int64_t>(y) * picture->width + x];
}

}  // namespace zorn_pixels

// effects/reference_effects.cpp: the plain Morph, ShiftPixels and ColorBlend, each one in-place
// pass over a picture per frame, drawing from the C library's rand. Kept as they were first
// written: the fast effects must give the same pixels and leave rand's sequence where these do.
//
// Each pass relies on its visiting order: a pixel is computed only from pixels the pass has not
// yet written, so the picture moves and smears as if every pixel were computed from the picture
// as it stood before the pass.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "effects/reference_effects.h"

namespace {

using kiv::video::Surface;

uint32_t red(uint32_t p) {
    return p & 0xFFu;
}
uint32_t green(uint32_t p) {
    return (p >> 8) & 0xFFu;
}
uint32_t blue(uint32_t p) {
    return (p >> 16) & 0xFFu;
}
uint32_t alpha(uint32_t p) {
    return p >> 24;
}

// A pixel word from its four bytes; each value keeps only its low 8 bits.
uint32_t pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xFFu) | (g & 0xFFu) << 8 | (b & 0xFFu) << 16 | (a & 0xFFu) << 24;
}

// The low 8 bits of a sum truncated toward zero, so values from 256 on wrap around. A float of
// 2^31 or more is a multiple of 256, whose low bits are zero; so is every value no int can hold.
uint32_t wrapByte(float v) {
    if (!(std::fabs(v) < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
}

// Pixel (x, y) of an effect picture; outside it, or with no picture at all, the all-zero word.
uint32_t pictureAt(const Surface* picture, int x, int y) {
    if (picture == nullptr || picture->buffer == nullptr || x >= picture->width ||
        y >= picture->height)
        return 0;
    return picture->buffer[static_cast<int64_t>(y) * picture->width + x];
}

uint32_t& at(Surface& s, int x, int y) {
    return s.buffer[static_cast<int64_t>(y) * s.width + x];
}

}  // namespace

namespace reference {

void Morph(zorn& /*fx*/, Surface* s) {
    if (s->buffer == nullptr || s->width < 3 || s->height < 3) return;
    // Three samples per pixel; the fourth word is never written, so a pick of 3 adds nothing.
    uint32_t colors[4] = {0, 0, 0, 0};
    for (int i = 0; i <= s->width - 3; ++i) {
        for (int z = 0; z <= s->height - 3; ++z) {
            colors[0] = at(*s, i, z);
            colors[1] = at(*s, i + 1, z);
            colors[2] = at(*s, i, z + 1);
            // The sum of three is divided by four, so the picture darkens.
            const uint32_t r = (red(colors[0]) + red(colors[1]) + red(colors[2])) >> 2;
            const uint32_t g = (green(colors[0]) + green(colors[1]) + green(colors[2])) >> 2;
            const int p = std::rand() % 4;
            const int q = std::rand() % 3;
            const int t = std::rand() % 4;
            const uint32_t bl = (red(colors[p]) + blue(colors[q]) + blue(colors[t])) >> 2;
            // Green and blue wrap from 0 to 255, which makes dark areas flash.
            at(*s, i, z) = pixel(r + 1, g - 1, bl - 1, 255);
        }
    }
}

void ShiftPixels(zorn& fx, Surface* s) {
    const Surface* m = fx.images[0].surface;
    if (s->buffer != nullptr) {
        for (int z = 0; z <= s->height - 3; ++z) {
            for (int i = 0; i <= s->width - 3; ++i) {
                const uint32_t d = at(*s, i + 1, z + 1);
                const uint32_t e = pictureAt(m, i, z);
                at(*s, i, z) = pixel(wrapByte(red(e) * fx.blendFactor + red(d)),
                                     wrapByte(green(e) * fx.blendFactor + green(d)),
                                     wrapByte(blue(e) * fx.blendFactor + blue(d)), alpha(d));
            }
        }
    }
    fx.blendFactor += fx.blendStep;
}

void ColorBlend(zorn& fx, Surface* s) {
    const Surface* m0 = fx.images[0].surface;
    if (s->buffer != nullptr) {
        for (int z = 0; z < s->height; ++z) {
            for (int i = 0; i < s->width; ++i) {
                const uint32_t o = at(*s, i, z);
                const uint32_t a = pictureAt(m0, i, z);
                const int k = std::rand() % 4;
                const uint32_t b = pictureAt(fx.images[k].surface, i, z);
                const float v = blue(b) * fx.blendFactor;
                const float g = static_cast<float>(red(a)) + static_cast<float>(green(o)) + v;
                at(*s, i, z) = pixel(red(a), wrapByte(g), wrapByte(0.0f - v), alpha(o));
            }
        }
    }
    fx.blendFactor += fx.blendStep;
}

}  // namespace reference

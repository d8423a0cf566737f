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

#include "effects/pixel_words.h"
#include "effects/reference_effects.h"

namespace {

using kiv::video::Surface;
using namespace zorn_pixels;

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

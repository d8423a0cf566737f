// effects/reference_effects.h: the plain pixel effects, written the simplest way and drawing from
// the C library's rand: the yardstick that the fast effects are measured and tested against.
#pragma once

#include "effects/zorn.h"
#include "kiv/video.h"

namespace reference {

// zorn::Morph, pixel by pixel, column by column, three calls of rand per pixel.
void Morph(zorn& fx, kiv::video::Surface* s);

// zorn::ShiftPixels, pixel by pixel, row by row.
void ShiftPixels(zorn& fx, kiv::video::Surface* s);

// zorn::ColorBlend, pixel by pixel, row by row, one call of rand per pixel.
void ColorBlend(zorn& fx, kiv::video::Surface* s);

}  // namespace reference

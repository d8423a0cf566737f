// render/text.h: bitmap text: glyphs scaled into square cells, and the status line.
#pragma once

#include <cstdint>

#include "kiv/font.h"
#include "kiv/video.h"

namespace fourfall {

// Draws text with the font into the surface from the pen start (x, y), each glyph resampled into
// a cell x cell square, ink in one colour. A line feed returns to x and moves down by the deepest
// row painted so far. Pixels outside the surface are not painted.
void printText(kiv::video::Surface& surface, const kiv::font::Font& font, const char* text, int x,
               int y, int cell, kiv::video::Color colour);

// The status line, "Level: <level> Score: <score> Cleared: <cleared>", written into out (which
// holds size bytes, room for 64 is plenty).
void formatStatusLine(char* out, int size, uint32_t level, uint32_t score, uint32_t cleared);

// Draws the status line in white at (20, 45) with 25-pixel cells.
void drawStatusLine(kiv::video::Surface& surface, const kiv::font::Font& font, uint32_t level,
                    uint32_t score, uint32_t cleared);

}  // namespace fourfall

// render/text.h: bitmap text: glyphs scaled into square cells, and the status line.
#pragma once

#include <cstdint>
#include <vector>

#include "kiv/font.h"
#include "kiv/video.h"

namespace fourfall {

// Draws text with the font into the surface from the pen start (x, y), each glyph resampled into
// a cell x cell square, ink in one colour. A line feed returns to x and moves down by the deepest
// row painted so far. Pixels outside the surface are not painted.
void printText(kiv::video::Surface& surface, const kiv::font::Font& font, const char* text, int x,
               int y, int cell, kiv::video::Color colour);

// Texts drawn once and kept as the pixels they paint, for a surface of width x height: a text
// that stays the same frame after frame is drawn again by those stores alone.
struct KeptText {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // y * width + x of each pixel, in the order printText paints
    std::vector<uint32_t> words;
};

// Adds a text to kept: the pixels printText would paint on a surface of kept's size.
void keepText(KeptText& kept, const kiv::font::Font& font, const char* text, int x, int y, int cell,
              kiv::video::Color colour);

// Paints the kept texts into a surface of their size, as printText would have (in the same
// order, so a later text covers an earlier one); a surface of another size is left alone.
void drawKeptText(kiv::video::Surface& surface, const KeptText& kept);

// The status line, "Level: <level> Score: <score> Cleared: <cleared>", written into out (which
// holds size bytes, room for 64 is plenty).
void formatStatusLine(char* out, int size, uint32_t level, uint32_t score, uint32_t cleared);

// Draws the status line in white at (20, 45) with 25-pixel cells.
void drawStatusLine(kiv::video::Surface& surface, const kiv::font::Font& font, uint32_t level,
                    uint32_t score, uint32_t cleared);

}  // namespace fourfall

// assets/font_data.h: the game's bitmap font, in the engine's font data format, compiled in.
#pragma once

#include <cstddef>

#include "kiv/font.h"

namespace fourfall {

// The size of the game's glyphs in cells, and the values of their cells.
inline constexpr int fontWidth = 20;
inline constexpr int fontHeight = 25;
inline constexpr int fontFill = 0;
inline constexpr int fontInk = 255;

// The length of fontData in bytes: the header, then the cells of glyphs 0 to 126 and only the
// first cell of glyph 127, which therefore stays empty.
inline constexpr std::size_t fontDataSize =
    kiv::font::kFontHeaderBytes + (127 * fontWidth * fontHeight + 1) * kiv::font::kFontCellBytes;

// The font data: header (mark, width, height, fill) and cells. Made at build time from
// assets/font/glyphs.txt.
extern const unsigned char fontData[];

}  // namespace fourfall

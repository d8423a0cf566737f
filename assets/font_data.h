// assets/font_data.h: the game's bitmap font, in the engine's font data format, compiled in.
#pragma once

#include <cstddef>

namespace fourfall {

// Header (-100, width 20, height 25, fill 0) and the cells of glyphs 0 to 126 plus the first
// cell of glyph 127, little-endian 32-bit ints; ink cells are 255. Made at build time from
// assets/font/glyphs.txt.
extern const unsigned char fontData[];

// The length of fontData in bytes.
inline constexpr std::size_t fontDataSize = 254020;

}  // namespace fourfall

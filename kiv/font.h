// kiv/font.h: a bitmap font of 128 glyphs of integer cells; text drawing reads the tables directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::font {

// Font data: a header of four little-endian 32-bit ints (the mark, width, height, fill), then
// the cells glyph by glyph, column by column, row by row, one little-endian 32-bit int each.
inline constexpr int32_t kFontDataMark = -100;
inline constexpr size_t kFontHeaderBytes = 16;
inline constexpr size_t kFontCellBytes = 4;

// 128 glyphs of width x height cells, glyphs[code][column][row]; cells equal to transparent are
// background.
struct Font {
    int32_t width = 0;
    int32_t height = 0;
    int32_t transparent = 0;
    int32_t** glyphs[128] = {};
    int32_t table_width = 0;  // 0: no tables exist
    int32_t table_height = 0;

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Makes glyph tables of the given size with every cell set to fill; transparent becomes 0.
    // Throws kiv::Exception when memory runs out.
    void initFont(int width, int height, int fill);

    // Fills the font from font data in memory (size bytes); true on success.
    bool loadFont(const unsigned char* data, size_t size);

    // Fills the font from a font file; true on success.
    bool loadFont(const char* path);
};

}  // namespace kiv::font

// render/text.cpp: nearest-lower sampling of glyphs into square cells.
#include "render/text.h"

#include <cstdio>

namespace fourfall {
namespace {

// The glyph table for code, or null when there is none to draw: codes the font has no glyph for,
// and every code of a font that never loaded.
int32_t* const* glyphFor(const kiv::font::Font& font, unsigned code) {
    if (code >= 128 || font.table_width == 0 || font.table_height == 0) return nullptr;
    return font.glyphs[code];
}

// Calls paint(px, py) for each pixel of the text's ink inside a surface of width x height, in the
// order the pen paints them.
template <typename Paint>
void forEachInkPixel(int width, int height, const kiv::font::Font& font, const char* text, int x,
                     int y, int cell, Paint paint) {
    const int A = font.width;
    const int B = font.height;
    int penX = x;
    int penY = y;
    int lastCol = 0;
    int maxRow = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned code = static_cast<unsigned char>(*p);
        if (code == '\n') {
            penX = x;
            penY += maxRow;
            continue;
        }
        // A character without a glyph paints nothing, and the pen moves on all the same.
        int32_t* const* glyph = glyphFor(font, code);
        for (int cx = 0; glyph != nullptr && cx < cell; ++cx) {
            const int32_t* column = glyph[(A * cx) / cell];
            // The glyph row (B * cy) / cell, carried from one cell row to the next as quotient
            // and remainder rather than divided out for every pixel.
            int glyphRow = 0, remainder = 0;
            for (int cy = 0; cy < cell; ++cy, glyphRow += B / cell, remainder += B % cell) {
                if (remainder >= cell) {
                    ++glyphRow;
                    remainder -= cell;
                }
                if (column[glyphRow] == font.transparent) continue;
                const int px = penX + cx;
                const int py = penY + cy;
                if (px >= 0 && py >= 0 && px < width && py < height) paint(px, py);
                lastCol = cx;
                if (cy > maxRow) maxRow = cy;
            }
        }
        penX += lastCol + 2;
    }
}

}  // namespace

void printText(kiv::video::Surface& surface, const kiv::font::Font& font, const char* text, int x,
               int y, int cell, kiv::video::Color colour) {
    const uint32_t word = colour.value();
    forEachInkPixel(surface.width, surface.height, font, text, x, y, cell,
                    [&](int px, int py) { surface.buffer[py * surface.width + px] = word; });
}

void keepText(KeptText& kept, const kiv::font::Font& font, const char* text, int x, int y, int cell,
              kiv::video::Color colour) {
    const uint32_t word = colour.value();
    forEachInkPixel(kept.width, kept.height, font, text, x, y, cell, [&](int px, int py) {
        kept.pixels.push_back(static_cast<uint32_t>(py) * static_cast<uint32_t>(kept.width) +
                              static_cast<uint32_t>(px));
        kept.words.push_back(word);
    });
}

void drawKeptText(kiv::video::Surface& surface, const KeptText& kept) {
    if (surface.width != kept.width || surface.height != kept.height) return;
    for (size_t i = 0; i < kept.pixels.size(); ++i) surface.buffer[kept.pixels[i]] = kept.words[i];
}

void formatStatusLine(char* out, int size, uint32_t level, uint32_t score, uint32_t cleared) {
    std::snprintf(out, static_cast<size_t>(size), "Level: %u Score: %u Cleared: %u", level, score,
                  cleared);
}

void drawStatusLine(kiv::video::Surface& surface, const kiv::font::Font& font, uint32_t level,
                    uint32_t score, uint32_t cleared) {
    char line[64];
    formatStatusLine(line, sizeof line, level, score, cleared);
    printText(surface, font, line, 20, 45, 25, kiv::video::rgb(255, 255, 255));
}

}  // namespace fourfall

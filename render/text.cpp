// render/text.cpp: nearest-lower sampling of glyphs into square cells.
#include "render/text.h"

#include <cstdio>

namespace fourfall {
namespace {

// Whether the glyph for code has ink at its (column, row). Codes the font has no glyph for, and a
// font that never loaded, have no ink.
bool inked(const kiv::font::Font& font, unsigned code, int column, int row) {
    if (code >= 128 || font.table_width == 0 || column >= font.table_width ||
        row >= font.table_height)
        return false;
    return font.glyphs[code][column][row] != font.transparent;
}

}  // namespace

void printText(kiv::video::Surface& surface, const kiv::font::Font& font, const char* text, int x,
               int y, int cell, kiv::video::Color colour) {
    const uint32_t word = colour.value();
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
        for (int cx = 0; cx < cell; ++cx) {
            for (int cy = 0; cy < cell; ++cy) {
                if (!inked(font, code, (A * cx) / cell, (B * cy) / cell)) continue;
                const int px = penX + cx;
                const int py = penY + cy;
                if (px >= 0 && py >= 0 && px < surface.width && py < surface.height)
                    surface.buffer[py * surface.width + px] = word;
                lastCol = cx;
                if (cy > maxRow) maxRow = cy;
            }
        }
        penX += lastCol + 2;
    }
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

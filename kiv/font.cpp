// kiv/font.cpp: builds the glyph tables of a bitmap font and fills them from font data.
#include <cstdio>
#include <cstdlib>

#include "kiv/font.h"
#include "kiv/video.h"

namespace kiv::font {

namespace {

constexpr int32_t kMaxSide = 250;

// Font data is little-endian whatever the machine.
int32_t littleEndian(const unsigned char* bytes) {
    const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
    return static_cast<int32_t>(word);
}

bool readInt(FILE* file, int32_t* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    *value = littleEndian(bytes);
    return true;
}

bool sizeInRange(int32_t width, int32_t height) {
    if (width >= 0 && width <= kMaxSide && height >= 0 && height <= kMaxSide) return true;
    std::fputs("Error invalid font file format!\n", stderr);
    return false;
}

// Releases every glyph table there is; a table of zero columns is a block all the same.
void releaseTables(Font& font) {
    for (int32_t** glyph : font.glyphs) {
        if (glyph == nullptr) continue;
        for (int32_t x = 0; x < font.table_width; ++x) std::free(glyph[x]);
        std::free(glyph);
    }
    for (int32_t**& glyph : font.glyphs) glyph = nullptr;
    font.table_width = 0;
    font.table_height = 0;
}

}  // namespace

Font::~Font() {
    releaseTables(*this);
}

void Font::initFont(int w, int h, int fill) {
    // Loading a second font replaces the first instead of losing its tables.
    releaseTables(*this);
    table_width = width = w;
    table_height = height = h;
    // Whatever was made before memory ran out is released, so the Font is left empty.
    auto failure = [this] {
        releaseTables(*this);
        width = height = 0;
        return kiv::outOfMemory();
    };
    for (int32_t**& glyph : glyphs) {
        // At least one element each, so an empty glyph or column is still a real block.
        glyph = static_cast<int32_t**>(std::calloc(w > 0 ? size_t(w) : 1, sizeof(int32_t*)));
        if (glyph == nullptr) throw failure();
        for (int x = 0; x < w; ++x) {
            glyph[x] =
                static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (h > 0 ? size_t(h) : 1)));
            if (glyph[x] == nullptr) throw failure();
            for (int y = 0; y < h; ++y) glyph[x][y] = fill;
        }
    }
    transparent = 0;
}

bool Font::loadFont(const unsigned char* data, size_t size) {
    if (size < kFontHeaderBytes || littleEndian(data) != kFontDataMark) {
        std::fputs("Error font corrupted..\n", stderr);
        return false;
    }
    const int32_t w = littleEndian(data + 4);
    const int32_t h = littleEndian(data + 8);
    if (!sizeInRange(w, h)) return false;
    initFont(w, h, littleEndian(data + 12));
    // Cells come glyph by glyph, column by column, row by row; data that ends early leaves the
    // rest at the fill value.
    const unsigned char* next = data + kFontHeaderBytes;
    size_t left = size - kFontHeaderBytes;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                if (left < kFontCellBytes) return true;
                glyphs[c][x][y] = littleEndian(next);
                next += kFontCellBytes;
                left -= kFontCellBytes;
            }
    return true;
}

bool Font::loadFont(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    int32_t magic = 0, w = 0, h = 0, fill = 0;
    if (!readInt(file, &magic) || magic != kFontDataMark) {
        std::fclose(file);
        return false;
    }
    if (!readInt(file, &w) || !readInt(file, &h) || !readInt(file, &fill)) {
        std::fputs("Error invalid font file format!\n", stderr);
        std::fclose(file);
        return false;
    }
    if (!sizeInRange(w, h)) {
        std::fclose(file);
        return false;
    }
    try {
        initFont(w, h, fill);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (!readInt(file, &glyphs[c][x][y])) {
                    std::fclose(file);
                    return true;
                }
    std::fclose(file);
    return true;
}

}  // namespace kiv::font

// fuzz/font_memory_fuzzer.cpp: libFuzzer entry for font data read from memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kiv/font.h"

// Loads one input as font data and reads every cell, so that a table made too small shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::font::Font font;
    if (!font.loadFont(data, size)) return 0;
    volatile uint32_t sum = 0;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y) sum = sum ^ uint32_t(font.glyphs[c][x][y]);
    return 0;
}

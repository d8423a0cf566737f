// fuzz/font_file_fuzzer.cpp: libFuzzer entry for font files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kiv/font.h"

// Loads one input as a font file and reads every cell, so that a table made too small shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kiv_fuzz_" + std::to_string(getpid()) + ".font";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);
    kiv::font::Font font;
    if (!font.loadFont(path.c_str())) return 0;
    volatile uint32_t sum = 0;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < font.width; ++x)
            for (int y = 0; y < font.height; ++y) sum = sum ^ uint32_t(font.glyphs[c][x][y]);
    return 0;
}

// fuzz/png_memory_fuzzer.cpp: libFuzzer entry for the in-memory PNG reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kiv/video.h"

// Reads one input as PNG data in memory; a refused input is as good as a loaded one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::video::Surface surface;
    kiv::video::loadImage(surface, data, size);
    return 0;
}

// fuzz/image_file_fuzzer.cpp: libFuzzer entry for the file loader, built once per format; the
// name's ending (FUZZ_IMAGE_EXTENSION, ".png" or ".jpg") picks the decoder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kiv/video.h"

namespace {

// Writes the input to this process's own scratch file and gives its name.
std::string scratchFile(const uint8_t* data, size_t size) {
    static const std::string path =
        "/tmp/kiv_fuzz_" + std::to_string(getpid()) + FUZZ_IMAGE_EXTENSION;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);
    return path;
}

}  // namespace

// Loads one input as a picture file; a refused input is as good as a loaded one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratchFile(data, size);
    kiv::video::Surface surface;
    kiv::video::loadImage(surface, path);
    return 0;
}

// fuzz/list_file_fuzzer.cpp: libFuzzer entry for the effect pictures' list file: each input is a
// list, read and its pictures built as the program does at start-up, in a scratch directory that
// holds four small pictures for the list to name (a.png, b.jpg, c.png, d.jpg).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "effects/zorn.h"
#include "kiv/video.h"

namespace {

// Small effect-picture sizes keep every run quick; scaling is the same at any size.
constexpr int kWidth = 64;
constexpr int kHeight = 36;

const std::string& listPath() {
    static const std::string path = "list.txt";
    return path;
}

}  // namespace

// Makes the scratch directory with the pictures and enters it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fourfall_list_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    const char* names[4] = {"a.png", "b.jpg", "c.png", "d.jpg"};
    for (int k = 0; k < 4; ++k) {
        std::unique_ptr<kiv::video::Surface> picture(kiv::video::newSurface(3 + k, 2 + k));
        for (int i = 0; i < (3 + k) * (2 + k); ++i)
            picture->buffer[i] = kiv::video::rgb(static_cast<uint8_t>(40 * k), 7, 99).value();
        picture->saveImage(names[k]);
    }
    return 0;
}

// Writes the input as the list file and builds the pictures it names; a refused list is as good
// as a built one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(listPath().c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
    std::fclose(file);
    zorn effects;
    effects.buildImages(listPath(), kWidth, kHeight);
    return 0;
}

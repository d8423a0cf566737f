// fuzz/wav_memory_fuzzer.cpp: libFuzzer entry for the sound loader's WAV decoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kiv/audio.h"

// Decodes one input as a WAV file for a 48 kHz device; a refused input is as good as a decoded
// one. The loader's budget (the file's size, the sound's length) bounds what it converts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int16_t> mono;
    std::string error;
    kiv::audio::decode_wav(data, size, 48000, mono, error);
    return 0;
}

// bench/sound_bench.cpp: what mixing eight sounds costs the audio thread. SDL2_mixer mixes each
// playing voice into the device's buffer with SDL_MixAudioFormat, one call per voice and buffer
// (the game's voices need no effect and no conversion, as they are converted when they load); this
// runs that work for one 10 ms buffer of 48 kHz stereo. The counter core_share is the part of one
// core that mixing takes in real time: processor time per second of sound (printed with an SI
// prefix: "1.7m" is 0.17 %).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kFrames = 480;  // 10 ms at 48 kHz
constexpr int kRate = 48000;

void BM_MixVoices(benchmark::State& state) {
    const auto voices = static_cast<int>(state.range(0));
    // One second of a sound per voice, each at its own place in it.
    std::vector<std::vector<int16_t>> sounds(static_cast<size_t>(voices));
    for (int v = 0; v < voices; ++v) {
        sounds[static_cast<size_t>(v)].resize(2 * static_cast<size_t>(kRate));
        for (int i = 0; i < kRate; ++i) {
            const auto s = static_cast<int16_t>(4000 * std::sin(0.05 * (v + 1) * i));
            sounds[static_cast<size_t>(v)][2 * static_cast<size_t>(i)] = s;
            sounds[static_cast<size_t>(v)][2 * static_cast<size_t>(i) + 1] = s;
        }
    }
    std::vector<int16_t> out(2 * static_cast<size_t>(kFrames));
    size_t position = 0;
    for (auto _ : state) {
        std::memset(out.data(), 0, out.size() * sizeof(int16_t));
        for (const std::vector<int16_t>& sound : sounds)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(sound.data() + position),
                               AUDIO_S16SYS, kFrames * 4, SDL_MIX_MAXVOLUME);
        benchmark::DoNotOptimize(out.data());
        position = (position + 2 * static_cast<size_t>(kFrames)) %
                   (2 * static_cast<size_t>(kRate - kFrames));
    }
    state.counters["core_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / kRate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Arg(8)->Arg(16);

}  // namespace

// tools/make_sounds.cpp: synthesises the game's sounds and writes them as WAV files into
// <resources>/snd. Every sound is a few sine partials under an envelope (plus a little filtered
// noise for the landing's thump), so the files come out the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "assets/sound_names.h"

namespace {

using fourfall::SoundFileRate;

constexpr double kPi = 3.14159265358979323846;

// Equal-tempered notes used below, in Hz.
constexpr double A3 = 220.00, C4 = 261.63, D4 = 293.66, E4 = 329.63, F4 = 349.23, G4 = 392.00,
                 A4 = 440.00, C5 = 523.25, E5 = 659.26, F5 = 698.46, G5 = 783.99, A5 = 880.00,
                 C6 = 1046.50, CSharp6 = 1108.73;

struct Sound {
    std::vector<double> samples;
    explicit Sound(double seconds) : samples(static_cast<size_t>(seconds * SoundFileRate), 0.0) {}
};

// One note: `partials` are the levels of the 1st, 2nd, ... harmonics. The pitch glides
// exponentially from `from` to `to` over the note; the level rises over `attack` seconds and then
// decays with time constant `tau`. The last 8 ms fade out so that no note ends with a click.
struct Note {
    double start = 0.0;
    double length = 0.1;
    double from = 440.0;
    double to = 440.0;
    double level = 1.0;
    double attack = 0.004;
    double tau = 0.1;
    std::initializer_list<double> partials = {1.0};
};

void add(Sound& sound, const Note& note) {
    const auto first = static_cast<size_t>(note.start * SoundFileRate);
    const auto count = static_cast<size_t>(note.length * SoundFileRate);
    const double fade = 0.008 * SoundFileRate;
    double phase = 0.0;
    for (size_t i = 0; i < count && first + i < sound.samples.size(); ++i) {
        const double t = static_cast<double>(i) / SoundFileRate;
        const double frequency = note.from * std::pow(note.to / note.from, t / note.length);
        phase += 2.0 * kPi * frequency / SoundFileRate;
        double value = 0.0;
        int harmonic = 1;
        for (double partial : note.partials) {
            // Higher partials die away sooner, as in a struck bar.
            value +=
                partial * std::sin(harmonic * phase) * std::exp(-t * (harmonic - 1) / note.tau);
            ++harmonic;
        }
        double envelope =
            t < note.attack ? t / note.attack : std::exp(-(t - note.attack) / note.tau);
        const double left = static_cast<double>(count - i);
        if (left < fade) envelope *= left / fade;
        sound.samples[first + i] += note.level * envelope * value;
    }
}

// Low-passed noise with a fast decay: the knock of a block setting down.
void addThump(Sound& sound, double level, double tau, double length) {
    uint32_t state = 0x2545F491u;  // fixed, so every build writes the same file
    double filtered = 0.0;
    const auto count = static_cast<size_t>(length * SoundFileRate);
    for (size_t i = 0; i < count && i < sound.samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / (1u << 24) * 2.0 - 1.0;
        filtered += 0.12 * (white - filtered);
        const double t = static_cast<double>(i) / SoundFileRate;
        sound.samples[i] += level * filtered * std::exp(-t / tau);
    }
}

// Scales the sound so that its highest sample is `peak` of full scale.
void normalise(Sound& sound, double peak) {
    double highest = 0.0;
    for (double s : sound.samples) highest = std::max(highest, std::abs(s));
    if (highest <= 0.0) return;
    for (double& s : sound.samples) s *= peak / highest;
}

Sound start() {
    Sound s(0.6);
    // A rising A major arpeggio; the level's fanfare is in C, so the two never sound alike.
    const double notes[] = {A4, E5, A5, CSharp6};
    for (int i = 0; i < 4; ++i)
        add(s, {.start = 0.08 * i,
                .length = 0.6 - 0.08 * i,
                .from = notes[i],
                .to = notes[i],
                .tau = 0.12,
                .partials = {1.0, 0.25, 0.08}});
    normalise(s, 0.85);
    return s;
}

Sound move() {
    Sound s(0.045);
    add(s, {.length = 0.045,
            .from = 520,
            .to = 460,
            .attack = 0.002,
            .tau = 0.012,
            .partials = {1.0, 0.2}});
    normalise(s, 0.3);
    return s;
}

Sound colors() {
    Sound s(0.1);
    add(s, {.length = 0.045,
            .from = 660,
            .to = 660,
            .attack = 0.002,
            .tau = 0.02,
            .partials = {1.0, 0.15}});
    add(s, {.start = 0.035,
            .length = 0.065,
            .from = 880,
            .to = 880,
            .attack = 0.002,
            .tau = 0.02,
            .partials = {1.0, 0.15}});
    normalise(s, 0.35);
    return s;
}

Sound shape() {
    Sound s(0.11);
    add(s, {.length = 0.11,
            .from = 392,
            .to = 784,
            .attack = 0.005,
            .tau = 0.05,
            .partials = {1.0, 0.0, 0.11, 0.0, 0.04}});
    normalise(s, 0.4);
    return s;
}

Sound refused() {
    Sound s(0.09);
    add(s, {.length = 0.09,
            .from = 98,
            .to = 92,
            .attack = 0.002,
            .tau = 0.03,
            .partials = {1.0, 0.5, 0.3, 0.2}});
    add(s, {.length = 0.09,
            .from = 147,
            .to = 139,
            .level = 0.5,
            .attack = 0.002,
            .tau = 0.03,
            .partials = {1.0, 0.3}});
    normalise(s, 0.45);
    return s;
}

Sound land() {
    Sound s(0.18);
    add(s, {.length = 0.18,
            .from = 150,
            .to = 70,
            .attack = 0.002,
            .tau = 0.05,
            .partials = {1.0, 0.35, 0.1}});
    addThump(s, 0.6, 0.012, 0.06);
    normalise(s, 0.9);
    return s;
}

// Clear sound `step` (0 to ClearSteps - 1): a bell on the pentatonic scale from C5, with a softer
// bell a fifth above just after it; more cells, higher bells.
Sound clear(int step) {
    static constexpr double kRatios[fourfall::ClearSteps] = {1.0,     9.0 / 8, 5.0 / 4,
                                                             3.0 / 2, 5.0 / 3, 2.0};
    const double base = C5 * kRatios[step];
    Sound s(0.35);
    add(s, {.length = 0.35, .from = base, .to = base, .tau = 0.1, .partials = {1.0, 0.4, 0.15}});
    add(s, {.start = 0.06,
            .length = 0.29,
            .from = base * 1.5,
            .to = base * 1.5,
            .level = 0.5,
            .tau = 0.08,
            .partials = {1.0, 0.3}});
    normalise(s, 0.85);
    return s;
}

Sound level() {
    Sound s(0.75);
    const double notes[] = {G4, C5, E5, G5};
    for (int i = 0; i < 4; ++i)
        add(s, {.start = 0.07 * i,
                .length = 0.12,
                .from = notes[i],
                .to = notes[i],
                .tau = 0.05,
                .partials = {1.0, 0.3, 0.1}});
    for (double note : {C5, E5, G5})
        add(s, {.start = 0.28,
                .length = 0.47,
                .from = note,
                .to = note,
                .level = 0.6,
                .attack = 0.01,
                .tau = 0.18,
                .partials = {1.0, 0.3, 0.1}});
    normalise(s, 0.85);
    return s;
}

Sound full() {
    Sound s(0.45);
    add(s, {.length = 0.2, .from = E4, .to = E4, .tau = 0.1, .partials = {1.0, 0.3, 0.15}});
    add(s, {.start = 0.15,
            .length = 0.3,
            .from = C4,
            .to = C4 * 0.97,
            .tau = 0.12,
            .partials = {1.0, 0.3, 0.15}});
    normalise(s, 0.8);
    return s;
}

Sound over() {
    Sound s(1.1);
    const double notes[] = {A4, F4, D4, A3};
    for (int i = 0; i < 4; ++i)
        add(s, {.start = 0.18 * i,
                .length = 1.1 - 0.18 * i,
                .from = notes[i],
                .to = notes[i],
                .attack = 0.01,
                .tau = 0.25,
                .partials = {1.0, 0.3, 0.1}});
    normalise(s, 0.85);
    return s;
}

// A new best game: three quick calls and a held chord in F, a key no other sound uses.
Sound best() {
    Sound s(1.0);
    for (int i = 0; i < 3; ++i)
        add(s, {.start = 0.12 * i,
                .length = 0.1,
                .from = C5,
                .to = C5,
                .tau = 0.05,
                .partials = {1.0, 0.3, 0.1}});
    for (double note : {F5, A5, C6})
        add(s, {.start = 0.36,
                .length = 0.64,
                .from = note,
                .to = note,
                .level = 0.6,
                .attack = 0.01,
                .tau = 0.25,
                .partials = {1.0, 0.2, 0.05}});
    normalise(s, 0.85);
    return s;
}

void put16(std::ofstream& out, uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// Writes a mono 16-bit PCM WAV file.
bool writeWav(const std::filesystem::path& path, const Sound& sound) {
    std::ofstream out(path, std::ios::binary);
    const auto data = static_cast<uint32_t>(sound.samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, SoundFileRate);
    put32(out, SoundFileRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, data);
    for (double s : sound.samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return static_cast<bool>(out);
}

Sound make(int id) {
    using namespace fourfall;
    switch (id) {
        case SoundStart:
            return start();
        case SoundMove:
            return move();
        case SoundColors:
            return colors();
        case SoundShape:
            return shape();
        case SoundRefused:
            return refused();
        case SoundLand:
            return land();
        case SoundLevel:
            return level();
        case SoundFull:
            return full();
        case SoundOver:
            return over();
        case SoundBest:
            return best();
        default:
            return clear(id - SoundClear1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds <resource directory>\n";
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    std::error_code error;
    std::filesystem::create_directories(resources / "snd", error);
    for (int id = 0; id < fourfall::SoundCount; ++id) {
        const std::filesystem::path path = resources / fourfall::soundFiles[id];
        if (!writeWav(path, make(id))) {
            std::cerr << "make_sounds: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    return 0;
}

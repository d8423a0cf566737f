// The game's sounds as the build makes them, and which sound the game picks for what happened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/controller.h"
#include "app/program.h"
#include "app/sounds.h"
#include "assets/sound_names.h"
#include "kiv/audio.h"

namespace {

using namespace fourfall;

// A sound file as the build wrote it, decoded at its own rate.
std::vector<double> readSound(int id) {
    const std::string path = std::string(FOURFALL_RESOURCES_DIR "/") + soundFiles[id];
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<int16_t> mono;
    std::string error;
    EXPECT_TRUE(kiv::audio::decode_wav(bytes.data(), bytes.size(), SoundFileRate, mono, error))
        << path << ": " << error;
    std::vector<double> samples;
    samples.reserve(mono.size());
    for (int16_t s : mono) samples.push_back(s / 32768.0);
    return samples;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (size_t k = 0; k < len / 2; ++k, t *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The sound's power spectrum, averaged over windowed frames of 2048 samples (10.8 Hz a bin).
constexpr size_t kFrame = 2048;
std::vector<double> powerSpectrum(const std::vector<double>& samples) {
    std::vector<double> power(kFrame / 2, 0.0);
    std::vector<double> padded = samples;
    padded.resize(std::max(padded.size(), kFrame), 0.0);
    for (size_t start = 0; start + kFrame <= padded.size(); start += kFrame / 2) {
        std::vector<std::complex<double>> frame(kFrame);
        for (size_t i = 0; i < kFrame; ++i)
            frame[i] = padded[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / kFrame));
        fft(frame);
        for (size_t i = 0; i < kFrame / 2; ++i) power[i] += std::norm(frame[i]);
    }
    return power;
}

double binHz(size_t bin) {
    return static_cast<double>(bin) * SoundFileRate / kFrame;
}

// The spectrum in bands of a semitone from 80 Hz to 8 kHz, in dB below its strongest band
// (floored at -60 dB): what the ear hears as a sound's pitch and colour, apart from loudness.
std::vector<double> bands(const std::vector<double>& power) {
    std::vector<double> result;
    for (double low = 80; low < 8000; low *= std::pow(2.0, 1.0 / 12)) {
        const double high = low * std::pow(2.0, 1.0 / 12);
        double sum = 1e-12;
        for (size_t i = 0; i < power.size(); ++i)
            if (binHz(i) >= low && binHz(i) < high) sum += power[i];
        result.push_back(10 * std::log10(sum));
    }
    const double top = *std::max_element(result.begin(), result.end());
    for (double& b : result) b = std::max(b - top, -60.0);
    return result;
}

double centroidHz(const std::vector<double>& power) {
    double weighted = 0, total = 0;
    for (size_t i = 0; i < power.size(); ++i) weighted += binHz(i) * power[i], total += power[i];
    return weighted / total;
}

// Length in seconds and the range of the peak level (of full scale) of each sound: the moves
// are short and quiet, the landing, clears and the game's milestones clear and full.
struct Expected {
    SoundId id;
    double minSeconds, maxSeconds, minPeak, maxPeak;
};
constexpr Expected kExpected[] = {
    {SoundStart, 0.4, 0.8, 0.7, 0.9},     {SoundMove, 0.02, 0.06, 0.1, 0.35},
    {SoundColors, 0.05, 0.12, 0.1, 0.4},  {SoundShape, 0.05, 0.15, 0.1, 0.45},
    {SoundRefused, 0.05, 0.12, 0.1, 0.5}, {SoundLand, 0.1, 0.25, 0.7, 0.95},
    {SoundClear1, 0.2, 0.5, 0.7, 0.9},    {SoundClear2, 0.2, 0.5, 0.7, 0.9},
    {SoundClear3, 0.2, 0.5, 0.7, 0.9},    {SoundClear4, 0.2, 0.5, 0.7, 0.9},
    {SoundClear5, 0.2, 0.5, 0.7, 0.9},    {SoundClear6, 0.2, 0.5, 0.7, 0.9},
    {SoundLevel, 0.4, 1.0, 0.7, 0.9},     {SoundFull, 0.3, 0.6, 0.6, 0.9},
    {SoundOver, 0.6, 1.5, 0.7, 0.9},      {SoundBest, 0.6, 1.5, 0.7, 0.9},
};
static_assert(std::size(kExpected) == SoundCount);

TEST(GameSounds, HaveTheirLengthPeakAndNothingShrill) {
    size_t bytes = 0;
    for (const Expected& e : kExpected) {
        const std::vector<double> samples = readSound(e.id);
        const double seconds = static_cast<double>(samples.size()) / SoundFileRate;
        double peak = 0;
        for (double s : samples) peak = std::max(peak, std::abs(s));
        EXPECT_GE(seconds, e.minSeconds) << soundFiles[e.id];
        EXPECT_LE(seconds, e.maxSeconds) << soundFiles[e.id];
        EXPECT_GE(peak, e.minPeak) << soundFiles[e.id];
        EXPECT_LE(peak, e.maxPeak) << soundFiles[e.id];
        // Shrill is loud high partials: above 4 kHz lies less than a hundredth of the power.
        const std::vector<double> power = powerSpectrum(samples);
        double high = 0, total = 0;
        for (size_t i = 0; i < power.size(); ++i) {
            total += power[i];
            if (binHz(i) > 4000) high += power[i];
        }
        EXPECT_LT(high / total, 0.01) << soundFiles[e.id];
        // Each sound ends on silence, so that none ends with a click.
        EXPECT_LT(std::abs(samples.back()), 0.01) << soundFiles[e.id];
        std::ifstream file(std::string(FOURFALL_RESOURCES_DIR "/") + soundFiles[e.id],
                           std::ios::binary | std::ios::ate);
        bytes += static_cast<size_t>(file.tellg());
    }
    EXPECT_LE(bytes, 300u * 1024);
}

TEST(GameSounds, DifferFromEachOtherInSpectrum) {
    std::vector<std::vector<double>> spectra;
    spectra.reserve(SoundCount);
    for (int id = 0; id < SoundCount; ++id) spectra.push_back(bands(powerSpectrum(readSound(id))));
    for (int a = 0; a < SoundCount; ++a)
        for (int b = a + 1; b < SoundCount; ++b) {
            double distance = 0;
            for (size_t i = 0; i < spectra[a].size(); ++i)
                distance += std::abs(spectra[a][i] - spectra[b][i]);
            distance /= static_cast<double>(spectra[a].size());
            // On average more than 5 dB apart per semitone band.
            EXPECT_GT(distance, 5.0) << soundFiles[a] << " and " << soundFiles[b];
        }
}

TEST(GameSounds, ClearsRiseInPitchWithTheirStep) {
    double previous = 0;
    for (int id = SoundClear1; id <= SoundClear6; ++id) {
        const double centroid = centroidHz(powerSpectrum(readSound(id)));
        EXPECT_GT(centroid, previous * 1.05) << soundFiles[id];
        previous = centroid;
    }
}

TEST(SoundChoice, PanningFollowsTheField) {
    EXPECT_EQ(panForField(0), kiv::audio::PanCentre);  // top
    EXPECT_EQ(panForField(1), kiv::audio::PanCentre);  // bottom
    EXPECT_EQ(panForField(2), kiv::audio::PanLeft);
    EXPECT_EQ(panForField(3), kiv::audio::PanRight);
    EXPECT_EQ(panForField(4), kiv::audio::PanCentre);
}

TEST(SoundChoice, MoreCellsClearedSoundHigher) {
    const std::pair<uint32_t, SoundId> cases[] = {
        {4, SoundClear1},  {5, SoundClear2},  {6, SoundClear3},  {8, SoundClear4},
        {10, SoundClear5}, {12, SoundClear6}, {40, SoundClear6},
    };
    for (const auto& [cells, id] : cases) EXPECT_EQ(clearSound(cells), id) << cells;
    for (uint32_t cells = 4; cells < 30; ++cells)
        EXPECT_LE(clearSound(cells), clearSound(cells + 1));
}

TEST(SoundChoice, AMoveSoundsAsWhatItDid) {
    const std::pair<brel::PieceChange, SoundId> cases[] = {
        {brel::PieceKept, SoundRefused},   {brel::PieceMoved, SoundMove},
        {brel::ColorsCycled, SoundColors}, {brel::ShapeChanged, SoundShape},
        {brel::PieceLanded, SoundLand},
    };
    for (const auto& [change, id] : cases) EXPECT_EQ(moveSound(change), id) << change;
}

TEST(SoundChoice, EveryGameSoundLoadsIntoTheDevice) {
    ASSERT_TRUE(kiv::audio::open_audio(SoundVoices, 48000, 480));
    for (int id = 0; id < SoundCount; ++id) {
        kiv::audio::Sound sound;
        EXPECT_EQ(
            kiv::audio::load_sound(sound, std::string(FOURFALL_RESOURCES_DIR "/") + soundFiles[id]),
            kiv::audio::SoundLoaded)
            << soundFiles[id];
    }
    kiv::audio::close_audio();
}

// A sound starts once a pass, a pause holds what sounds, and playing on lets it go on: a paused
// game is silent.
TEST(SoundChoice, OnceAPassAndHeldWhilePaused) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("fourfall_hold_" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ASSERT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0);
    startSound(false);
    awaitSoundDevice();
    program.gameState = Playing;
    beginSoundPass();
    playSound(SoundOver);  // the longest sound, over a second
    // Events that queued up start each sound once a pass, not once each.
    playSound(SoundOver);
    EXPECT_EQ(kiv::audio::playing_voices(), 1) << "a sound started twice in one pass";
    pauseGame();
    EXPECT_EQ(kiv::audio::held_voices(), 1) << "a paused game goes on sounding";
    resumeGame();
    EXPECT_EQ(kiv::audio::held_voices(), 0) << "playing on left the sound held";
    EXPECT_EQ(kiv::audio::playing_voices(), 1);
    stopTimers();
    program = ProgramState{};
    stopSound();
    std::filesystem::current_path(before);
    std::filesystem::remove_all(settings);
}

}  // namespace

// kiv/audio.cpp: the only file that talks to the sound device. Sounds are converted once, when
// they load, into ready-made stereo samples for each pan position, so the mixer's callback only
// adds samples: it allocates nothing and runs no effect.
#include "kiv/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kiv/messages.h"

namespace kiv::audio {
namespace {

struct Device {
    bool open = false;
    bool muted = false;
    int voices = 1;
    DeviceFormat format;
};
Device device;

// Frames mixed so far, counted on the audio thread after each buffer is mixed.
std::atomic<uint64_t> framesMixed{0};

void countMixed(void* /*unused*/, Uint8* /*stream*/, int bytes) {
    framesMixed.fetch_add(static_cast<uint64_t>(bytes) / 4, std::memory_order_relaxed);
}

// Near-side and far-side levels of each Pan, left channel first.
constexpr float kPanLevels[PanCount][2] = {
    {1.0f, FarSideLevel},
    {1.0f, 1.0f},
    {FarSideLevel, 1.0f},
};

void fail(const std::string& path, const std::string& reason) {
    kiv::video::reportMessage("Cannot load sound " + path + ": " + reason + "\n");
}

// Reads a whole regular file of at most MaxSoundFileBytes; false with a reason otherwise.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > MaxSoundFileBytes) {
        error = "larger than " + std::to_string(MaxSoundFileBytes) + " bytes";
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = "cannot be read";
        return false;
    }
    return true;
}

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Whether the bytes are a RIFF WAVE file whose chunks all lie within them. The media library's
// reader trusts a chunk's stated length and allocates it before it reads, so a few bytes that
// claim gigabytes must not reach it; a file cut off inside a chunk is refused the same way.
bool chunksFit(const unsigned char* bytes, size_t size) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    if (le32(bytes + 4) > size - 8) return false;
    bool format = false, data = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = le32(bytes + at + 4);
        if (length > size - at - 8) return false;
        format = format || std::memcmp(bytes + at, "fmt ", 4) == 0;
        data = data || std::memcmp(bytes + at, "data", 4) == 0;
        // Chunks are padded to an even length.
        at += 8 + size_t{length} + (length & 1);
    }
    return format && data;
}

}  // namespace

Sound::~Sound() {
    release();
}

void Sound::release() {
    for (Mix_Chunk*& chunk : chunks) {
        // The chunk's samples belong to the vector; freeing the chunk frees only its record.
        if (chunk != nullptr) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    for (std::vector<int16_t>& pan : samples) pan = {};
}

bool open_audio(int voices, int frequency, int bufferFrames) {
    if (device.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(frequency, AUDIO_S16SYS, 2, bufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        std::fprintf(stderr, "sound is off: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&device.format.frequency, &format, &channels);
    device.format.channels = channels;
    device.format.bufferFrames = bufferFrames;
    device.voices = voices < 1 ? 1 : voices;
    // Twice as many voices as the level is made for: a ninth sound still starts, and the quiet
    // ones that overlap in play never reach full scale together.
    Mix_AllocateChannels(2 * device.voices);
    framesMixed.store(0);
    Mix_SetPostMix(countMixed, nullptr);
    device.open = true;
    return true;
}

bool audio_open() {
    return device.open;
}

DeviceFormat device_format() {
    return device.open ? device.format : DeviceFormat{};
}

void close_audio() {
    if (!device.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const bool wasMuted = device.muted;
    device = Device{};
    device.muted = wasMuted;
}

bool decode_wav(const void* bytes, size_t size, int frequency, std::vector<int16_t>& mono,
                std::string& error) {
    if (size > MaxSoundFileBytes) {
        error = "too large";
        return false;
    }
    if (!chunksFit(static_cast<const unsigned char*>(bytes), size)) {
        error = "not a whole WAV file";
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (stream == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(stream, 1, &spec, &raw, &length) == nullptr) {
        error = SDL_GetError();
        return false;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(raw, SDL_FreeWAV);
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0 ||
        length / static_cast<Uint32>(frameBytes) / static_cast<Uint32>(spec.freq) >=
            static_cast<Uint32>(MaxSoundSeconds)) {
        error = "longer than " + std::to_string(MaxSoundSeconds) + " seconds";
        return false;
    }
    SDL_AudioCVT convert{};
    if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1,
                          frequency) < 0) {
        error = SDL_GetError();
        return false;
    }
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(convert.len_mult));
    if (length > 0) std::memcpy(work.data(), raw, length);
    convert.buf = work.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        error = SDL_GetError();
        return false;
    }
    const size_t produced = convert.needed ? static_cast<size_t>(convert.len_cvt) : length;
    mono.resize(produced / sizeof(int16_t));
    if (!mono.empty()) std::memcpy(mono.data(), work.data(), mono.size() * sizeof(int16_t));
    return true;
}

int load_sound(Sound& sound, const std::string& path) {
    if (!device.open) return SoundNoDevice;
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readFile(path, bytes, error)) {
        fail(path, error);
        return SoundNotRead;
    }
    std::vector<int16_t> mono;
    if (!decode_wav(bytes.data(), bytes.size(), device.format.frequency, mono, error)) {
        fail(path, error);
        return error.rfind("longer", 0) == 0 ? SoundTooLong : SoundNotWav;
    }
    const float share = 1.0f / static_cast<float>(device.voices);
    for (int pan = 0; pan < PanCount; ++pan) {
        std::vector<int16_t>& stereo = sound.samples[pan];
        stereo.resize(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i) {
            const float sample = static_cast<float>(mono[i]) * share;
            stereo[2 * i] = static_cast<int16_t>(sample * kPanLevels[pan][0]);
            stereo[2 * i + 1] = static_cast<int16_t>(sample * kPanLevels[pan][1]);
        }
        if (sound.chunks[pan] != nullptr) Mix_FreeChunk(sound.chunks[pan]);
        sound.chunks[pan] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stereo.data()),
                                              static_cast<Uint32>(stereo.size() * 2));
    }
    return SoundLoaded;
}

void play_sound(const Sound& sound, Pan pan) {
    if (!device.open || device.muted || !sound.loaded()) return;
    if (pan < 0 || pan >= PanCount) pan = PanCentre;
    Mix_PlayChannel(-1, sound.chunks[pan], 0);
}

void set_muted(bool muted) {
    device.muted = muted;
    if (muted && device.open) Mix_HaltChannel(-1);
}

bool muted() {
    return device.muted;
}

void pause_sounds(bool paused) {
    if (!device.open) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

uint64_t mixed_frames() {
    return framesMixed.load(std::memory_order_relaxed);
}

int playing_voices() {
    return device.open ? Mix_Playing(-1) : 0;
}

int held_voices() {
    return device.open ? Mix_Paused(-1) : 0;
}

}  // namespace kiv::audio

// kiv/audio.h: the engine's sound: the device, sounds read from WAV files, playing them. The
// device mixes on the media library's audio thread, which touches nothing but the sounds' samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace kiv::audio {

// Where a sound is heard from: the left, the middle, the right.
enum Pan : int { PanLeft = 0, PanCentre = 1, PanRight = 2 };
inline constexpr int PanCount = 3;

// The level of the far side for a sound panned to one side (the near side keeps full level).
inline constexpr float FarSideLevel = 0.4f;

// The largest sound file read, and the longest sound kept: a file beyond either is refused
// before its samples are converted.
inline constexpr size_t MaxSoundFileBytes = size_t{1} << 20;
inline constexpr int MaxSoundSeconds = 10;

// The results of load_sound.
enum SoundResult : int {
    SoundLoaded = 1,
    SoundNotRead = 0,    // missing, unreadable, a directory, or too large
    SoundNotWav = -1,    // not a WAV file the media library can decode
    SoundTooLong = -2,   // longer than MaxSoundSeconds
    SoundNoDevice = -3,  // no device is open to convert it for
};

// A sound ready to play: its samples in the device's format for each Pan, scaled so that as many
// sounds as the device was opened for can sound at once without their sum leaving full scale.
struct Sound {
    std::vector<int16_t> samples[PanCount];
    Mix_Chunk* chunks[PanCount] = {};

    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    // Frees the chunks; the device must not be playing them (close_audio stops every sound).
    ~Sound();
    // Stops the sound wherever it plays and frees it; it is silent afterwards.
    void release();
    // Whether the sound loaded and can be played.
    bool loaded() const { return chunks[PanCentre] != nullptr; }
};

// The device's output, once open.
struct DeviceFormat {
    int frequency = 0;
    int channels = 0;
    // Sample frames per buffer the device asks for at a time.
    int bufferFrames = 0;
};

// Opens the sound device for `voices` sounds at once (each played at 1/voices of full scale),
// 16-bit stereo at `frequency` Hz with buffers of `bufferFrames`. True when sound plays; otherwise
// writes "sound is off: " and the media library's reason on the error stream (a warning, not a
// progress line), and every later call does nothing.
bool open_audio(int voices, int frequency, int bufferFrames);

// Whether a device is open.
bool audio_open();

// The open device's format (all zero when none is open).
DeviceFormat device_format();

// Stops every sound and closes the device; loaded sounds must be freed before it opens again.
void close_audio();

// Reads a WAV file into sound in the open device's format. On failure writes one message line to
// the error stream (or the thread's message capture), leaves sound silent and returns the reason.
int load_sound(Sound& sound, const std::string& path);

// Decodes WAV bytes into mono 16-bit samples at `frequency` Hz; false with a reason in error when
// they are not a WAV file the media library reads, or longer than MaxSoundSeconds. Needs no
// device: the loader and its tests and fuzzer share it.
bool decode_wav(const void* bytes, size_t size, int frequency, std::vector<int16_t>& mono,
                std::string& error);

// Starts sound from pan on a free voice; nothing when muted, when no voice is free, when no
// device is open or the sound did not load.
void play_sound(const Sound& sound, Pan pan);

// Mutes or unmutes; muting also stops what sounds.
void set_muted(bool muted);
bool muted();

// Holds or resumes every sound that is playing (while the game is paused or hidden).
void pause_sounds(bool paused);

// How many sample frames the mixer has handed to the device since it opened: the position in the
// device's output that a sound started now comes after. The device may put out a buffer or two of
// silence while it opens, before the first one counted. The count stays after close_audio, until
// the device opens again.
uint64_t mixed_frames();

// How many voices are sounding now, held ones among them.
int playing_voices();

// How many voices pause_sounds holds.
int held_voices();

}  // namespace kiv::audio

// assets/sound_names.h: the game's sounds and their files in Resources/snd, shared by the program
// and the tool that makes the files.
#pragma once

#include <cstddef>

namespace fourfall {

// One sound per game event; the clears come in six steps of rising pitch.
enum SoundId : int {
    SoundStart,
    SoundMove,
    SoundColors,
    SoundShape,
    SoundRefused,
    SoundLand,
    SoundClear1,
    SoundClear2,
    SoundClear3,
    SoundClear4,
    SoundClear5,
    SoundClear6,
    SoundLevel,
    SoundFull,
    SoundOver,
    SoundBest,
    SoundCount
};

// How many pitch steps the clear sound has.
inline constexpr int ClearSteps = SoundClear6 - SoundClear1 + 1;

// The file of each sound, relative to the resource directory.
inline constexpr const char* soundFiles[SoundCount] = {
    "snd/start.wav",   "snd/move.wav",   "snd/colors.wav", "snd/shape.wav",
    "snd/refused.wav", "snd/land.wav",   "snd/clear1.wav", "snd/clear2.wav",
    "snd/clear3.wav",  "snd/clear4.wav", "snd/clear5.wav", "snd/clear6.wav",
    "snd/level.wav",   "snd/full.wav",   "snd/over.wav",   "snd/best.wav",
};

// The rate and sample format of the files the tool writes: mono, 16-bit.
inline constexpr int SoundFileRate = 22050;

// The number of sounds that may sound at once without their sum reaching full scale: each voice
// is played at this fraction of full level.
inline constexpr int SoundVoices = 8;

}  // namespace fourfall

// app/sounds.cpp: the game's sounds: what plays for which event, and from which side.
#include "app/sounds.h"

#include <bitset>

#include "app/settings.h"
#include "app/sound_device.h"

namespace fourfall {
namespace {

using kiv::audio::Pan;

// Fields 0 and 1 lie above and below the centre, 2 on the left, 3 on the right.
constexpr Pan kFieldPans[4] = {kiv::audio::PanCentre, kiv::audio::PanCentre, kiv::audio::PanLeft,
                               kiv::audio::PanRight};

// The device's output: 16-bit stereo at 48 kHz, in buffers of the target's size.
constexpr int kFrequency = 48000;

kiv::audio::Sound sounds[SoundCount];
// Whether the program wants sound, and whether the device was tried already.
bool wanted = false;
bool tried = false;
// The sounds started in this pass.
std::bitset<SoundCount> startedThisPass;

}  // namespace

Pan panForField(uint32_t field) {
    return field < 4 ? kFieldPans[field] : kiv::audio::PanCentre;
}

SoundId clearSound(uint32_t cells) {
    // Four cells is the smallest clear; a square with its two extra cells makes six, two groups
    // from one landing make eight or more.
    if (cells <= 4) return SoundClear1;
    if (cells == 5) return SoundClear2;
    if (cells == 6) return SoundClear3;
    if (cells <= 8) return SoundClear4;
    if (cells <= 11) return SoundClear5;
    return SoundClear6;
}

SoundId moveSound(brel::PieceChange change) {
    switch (change) {
        case brel::PieceMoved:
            return SoundMove;
        case brel::ColorsCycled:
            return SoundColors;
        case brel::ShapeChanged:
            return SoundShape;
        case brel::PieceLanded:
            return SoundLand;
        case brel::PieceKept:
            break;
    }
    return SoundRefused;
}

void playLandingSounds(const brel::Happened& happened) {
    if (!happened.landed()) return;
    playSound(SoundLand, happened.field);
    // A full field whose piece lands again is not filled again.
    if (happened.filled) playSound(SoundFull, happened.field);
    if (happened.gameOver) playSound(SoundOver);
}

void playTickSounds(const brel::Happened& happened) {
    for (uint32_t field = 0; field < 4; ++field) {
        const uint32_t cells = happened.marked[field];
        if (cells > 0) playSound(clearSound(cells), field);
    }
    if (happened.levelRose()) playSound(SoundLevel);
}

void playSound(SoundId id, uint32_t field) {
    if (id < 0 || id >= SoundCount || startedThisPass.test(id)) return;
    startedThisPass.set(id);
    kiv::audio::play_sound(sounds[id], panForField(field));
}

void beginSoundPass() {
    startedThisPass.reset();
}

bool startedInThisPass(SoundId id) {
    return id >= 0 && id < SoundCount && startedThisPass.test(static_cast<size_t>(id));
}

namespace {

void openDevice() {
    tried = true;
    if (!kiv::audio::open_audio(SoundVoices, kFrequency, soundBufferFrames())) return;
    for (int id = 0; id < SoundCount; ++id) kiv::audio::load_sound(sounds[id], soundFiles[id]);
}

}  // namespace

void startSound(bool muteFromCommandLine) {
    const Settings settings = loadSettings();
    kiv::audio::set_muted(settings.muted || muteFromCommandLine);
    wanted = true;
    if (!soundOpensOnGesture()) openDevice();
}

void soundGesture() {
    if (wanted && !tried) openDevice();
}

void playMoveSounds(const brel::Happened& happened) {
    if (happened.landed())
        playLandingSounds(happened);
    else
        playSound(moveSound(happened.piece), happened.field);
}

void holdSounds(bool held) {
    kiv::audio::pause_sounds(held);
}

void toggleMute() {
    const bool muted = !kiv::audio::muted();
    kiv::audio::set_muted(muted);
    saveSettings(Settings{.muted = muted});
}

void stopSound() {
    wanted = false;
    for (kiv::audio::Sound& sound : sounds) sound.release();
    kiv::audio::close_audio();
}

}  // namespace fourfall

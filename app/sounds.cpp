// app/sounds.cpp: the game's sounds: what plays for which event, and from which side.
#include "app/sounds.h"

#include <atomic>
#include <bitset>

#include "app/settings.h"
#include "app/sound_device.h"
#include "kiv/system.h"

namespace fourfall {
namespace {

using kiv::audio::Pan;

// Fields 0 and 1 lie above and below the centre, 2 on the left, 3 on the right.
constexpr Pan kFieldPans[4] = {kiv::audio::PanCentre, kiv::audio::PanCentre, kiv::audio::PanLeft,
                               kiv::audio::PanRight};

// The device's output: 16-bit stereo at 48 kHz, in buffers of the target's size.
constexpr int kFrequency = 48000;

kiv::audio::Sound sounds[SoundCount];
// Whether the program wants sound: from startSound to stopSound.
bool wanted = false;
// The sounds started in this pass.
std::bitset<SoundCount> startedThisPass;

// The thread that opens the device and loads the sounds: until it is done and joined, it alone
// calls the engine's sound, and ready stays false. A program that ends by an exception still
// waits for it before the sounds it writes are destroyed.
struct Opener {
    kiv::system::Thread* thread = nullptr;
    Opener() = default;
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;
    ~Opener() { join(); }
    bool running() const { return thread != nullptr; }
    void join() {
        kiv::system::join_thread(thread);
        thread = nullptr;
    }
} opener;
std::atomic<bool> openerDone{false};
// Whether the device's outcome is known, open or refused, and the calls go to the engine's sound.
bool ready = false;

// The player's choices, kept here so that they can be made while the device opens; the device
// takes them over when it is ready.
bool mutedNow = false;
bool heldNow = false;

// A sound asked for while the device was opening: it plays once the device is ready, if that is
// soon enough that it still belongs to what the player did.
struct Waiting {
    bool asked = false;
    uint32_t at = 0;  // kiv::system::get_ticks() when it was asked for
    Pan pan = kiv::audio::PanCentre;
};
Waiting waiting[SoundCount];
constexpr uint32_t kWaitingSoundMs = 500;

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
    if (ready)
        kiv::audio::play_sound(sounds[id], panForField(field));
    else if (opener.running() && !mutedNow)
        waiting[id] = Waiting{true, kiv::system::get_ticks(), panForField(field)};
}

namespace {

// The device's outcome is known and the sounds are loaded: from now on the calls go to the
// engine's sound, which takes over the choices made meanwhile and plays what is still due.
void becomeReady() {
    ready = true;
    kiv::audio::set_muted(mutedNow);
    const uint32_t now = kiv::system::get_ticks();
    for (int id = 0; id < SoundCount; ++id) {
        if (waiting[id].asked && now - waiting[id].at <= kWaitingSoundMs)
            kiv::audio::play_sound(sounds[id], waiting[id].pan);
        waiting[id] = Waiting{};
    }
    if (heldNow) kiv::audio::pause_sounds(true);
}

}  // namespace

void beginSoundPass() {
    startedThisPass.reset();
    if (!ready && opener.running() && openerDone.load(std::memory_order_acquire)) {
        opener.join();
        becomeReady();
    }
}

void awaitSoundDevice() {
    if (opener.running()) {
        opener.join();
        becomeReady();
    }
}

bool startedInThisPass(SoundId id) {
    return id >= 0 && id < SoundCount && startedThisPass.test(static_cast<size_t>(id));
}

namespace {

void openDevice() {
    if (!kiv::audio::open_audio(SoundVoices, kFrequency, soundBufferFrames())) return;
    for (int id = 0; id < SoundCount; ++id) kiv::audio::load_sound(sounds[id], soundFiles[id]);
}

// Opens the device and loads the sounds, on a thread of its own where the target wants one (and
// one can be had), otherwise at once.
void beginOpening() {
    if (opener.running()) return;
    if (soundOpensOnItsOwnThread()) {
        openerDone.store(false, std::memory_order_relaxed);
        opener.thread = kiv::system::start_thread(
            "fourfall sound",
            [](void*) {
                openDevice();
                openerDone.store(true, std::memory_order_release);
            },
            nullptr);
        if (opener.running()) return;
        // No thread to spare: the device opens here.
    }
    openDevice();
    becomeReady();
}

}  // namespace

void startSound(bool muteFromCommandLine) {
    const Settings settings = loadSettings();
    mutedNow = settings.muted || muteFromCommandLine;
    // A device that is not ready takes the choice over when it is.
    if (ready) kiv::audio::set_muted(mutedNow);
    wanted = true;
    if (!soundOpensOnGesture()) beginOpening();
}

void soundGesture() {
    // Only the first one opens it: a device opening, open or refused is not tried again.
    if (wanted && !ready && !opener.running()) beginOpening();
}

void playMoveSounds(const brel::Happened& happened) {
    if (happened.landed())
        playLandingSounds(happened);
    else
        playSound(moveSound(happened.piece), happened.field);
}

void holdSounds(bool held) {
    heldNow = held;
    if (ready) kiv::audio::pause_sounds(held);
}

void toggleMute() {
    mutedNow = !mutedNow;
    if (ready) kiv::audio::set_muted(mutedNow);
    // Muting silences what waits for the device as well.
    if (mutedNow)
        for (Waiting& sound : waiting) sound = Waiting{};
    saveSettings(Settings{.muted = mutedNow});
}

void stopSound() {
    wanted = false;
    // A device still opening is waited for: SDL cannot be shut down under it.
    if (opener.running()) opener.join();
    for (kiv::audio::Sound& sound : sounds) sound.release();
    kiv::audio::close_audio();
    ready = false;
    heldNow = false;
    for (Waiting& sound : waiting) sound = Waiting{};
}

}  // namespace fourfall

// app/sounds.cpp: the game's sounds: what plays for which event, and from which side.
#include "app/sounds.h"

#include <bitset>

#include "app/settings.h"
#include "game/score.h"

namespace fourfall {
namespace {

using kiv::audio::Pan;

// Fields 0 and 1 lie above and below the centre, 2 on the left, 3 on the right.
constexpr Pan kFieldPans[4] = {kiv::audio::PanCentre, kiv::audio::PanCentre, kiv::audio::PanLeft,
                               kiv::audio::PanRight};

// The device's output: 16-bit stereo at 48 kHz, in buffers of 10 ms on the desktop; a browser
// asks for a power of two, and its own rate.
constexpr int kFrequency = 48000;
#ifdef __EMSCRIPTEN__
constexpr int kBufferFrames = 1024;
#else
constexpr int kBufferFrames = 480;
#endif

// A page may start sound only once the player has touched it: there the device opens on the
// first key press, click or tap, and the browser has no reason to warn about it.
#ifdef __EMSCRIPTEN__
constexpr bool kOpenOnGesture = true;
#else
constexpr bool kOpenOnGesture = false;
#endif

kiv::audio::Sound sounds[SoundCount];
// Whether the program wants sound, and whether the device was tried already.
bool wanted = false;
bool tried = false;
// The sounds started in this pass.
std::bitset<SoundCount> startedThisPass;

uint32_t newlyFlashing(const brel::Grid& grid) {
    uint32_t cells = 0;
    for (uint32_t column = 0; column < grid.columns; ++column)
        for (uint32_t row = 0; row < grid.rows; ++row) {
            const brel::Cell& cell = grid.cells[column][row];
            // A cell marked in this tick has not been aged yet.
            cells += cell.color == brel::ClearingColor && cell.counter == 0;
        }
    return cells;
}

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

PieceBefore pieceOf(const brel::Grid& grid) {
    PieceBefore piece{grid.piece.x, grid.piece.y, grid.piece.blockType, {}};
    for (int i = 0; i < 4; ++i) piece.colors[i] = grid.piece.blocks[i].color;
    return piece;
}

SoundId moveSound(const PieceBefore& before, const brel::Grid& after) {
    const brel::GameBlock& piece = after.piece;
    if (piece.blockType != before.blockType) return SoundShape;
    if (piece.x != before.x || piece.y != before.y) return SoundMove;
    for (int i = 0; i < 4; ++i)
        if (piece.blocks[i].color != before.colors[i]) return SoundColors;
    return SoundRefused;
}

BoardBefore boardOf(const brel::Game& game) {
    BoardBefore board;
    board.active = game.activeIndex();
    for (int i = 0; i < 4; ++i) board.full[i] = game.grids[i].full;
    board.level = brel::score.level;
    return board;
}

void playLandingSounds(const BoardBefore& before, const brel::Game& after, bool gameOver) {
    // Every landing passes play to another field, or ends the game.
    if (!gameOver && after.activeIndex() == before.active) return;
    const uint32_t field = before.active;
    playSound(SoundLand, field);
    if (field < 4 && after.grids[field].full && !before.full[field]) playSound(SoundFull, field);
    if (gameOver) playSound(SoundOver);
}

void playTickSounds(const BoardBefore& before, const brel::Game& after) {
    for (uint32_t field = 0; field < 4; ++field) {
        const uint32_t cells = newlyFlashing(after.grids[field]);
        if (cells > 0) playSound(clearSound(cells), field);
    }
    if (brel::score.level > before.level) playSound(SoundLevel);
}

void playSound(SoundId id, uint32_t field) {
    if (id < 0 || id >= SoundCount || startedThisPass.test(id)) return;
    startedThisPass.set(id);
    kiv::audio::play_sound(sounds[id], panForField(field));
}

void beginSoundPass() {
    startedThisPass.reset();
}

namespace {

void openDevice() {
    tried = true;
    if (!kiv::audio::open_audio(SoundVoices, kFrequency, kBufferFrames)) return;
    for (int id = 0; id < SoundCount; ++id) kiv::audio::load_sound(sounds[id], soundFiles[id]);
}

}  // namespace

void startSound(bool muteFromCommandLine) {
    const Settings settings = loadSettings();
    kiv::audio::set_muted(settings.muted || muteFromCommandLine);
    wanted = true;
    if (!kOpenOnGesture) openDevice();
}

void soundGesture() {
    if (wanted && !tried) openDevice();
}

void playMoveSounds(const PieceBefore& piece, const BoardBefore& board, const brel::Game& after,
                    bool gameOver) {
    if (gameOver || after.activeIndex() != board.active)
        playLandingSounds(board, after, gameOver);
    else
        playSound(moveSound(piece, after.grids[board.active]), board.active);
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

// app/sounds.h: which sound the game makes for what happened, and from where. The main loop and
// the controller tell it what a model call did by comparing the board before and after it.
#pragma once

#include <cstdint>

#include "app/sound_names.h"
#include "game/game.h"
#include "kiv/audio.h"

namespace fourfall {

// Where a field's sounds come from: the left field's from the left, the right field's from the
// right, the top and bottom fields' from the middle.
kiv::audio::Pan panForField(uint32_t field);

// The clear sound for this many cells marked in one field by one tick: higher for more cells.
SoundId clearSound(uint32_t cells);

// The piece of one field as it was before a move, to tell what the move did.
struct PieceBefore {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t blockType = 0;
    uint32_t colors[4] = {};
};
PieceBefore pieceOf(const brel::Grid& grid);

// The sound of a player's move of a field's piece that did not land it: a move, the colours
// cycled, the shape changed, or a refusal when the piece did not change.
SoundId moveSound(const PieceBefore& before, const brel::Grid& after);

// The board as it was before a drop, a tick or a move, to tell what the call did.
struct BoardBefore {
    uint32_t active = 0;
    bool full[4] = {};
    uint32_t level = 0;
};
BoardBefore boardOf(const brel::Game& game);

// Plays the sounds of what a drop or move did to the board: a landing (the active field passed
// on, or the game ended), a field that became full, the end of the game.
void playLandingSounds(const BoardBefore& before, const brel::Game& after, bool gameOver);

// Plays the sounds of what a tick did: a clear for each field where cells started to flash
// (pitched by their number), and a level rise.
void playTickSounds(const BoardBefore& before, const brel::Game& after);

// Plays sound id from field's side (fields 0 to 3; any other index plays from the middle). Each
// sound starts at most once per pass, so events that queued up while the game was hidden do not
// pile their sounds up.
void playSound(SoundId id, uint32_t field = 4);

// Starts a new pass: every sound may play again.
void beginSoundPass();

// Opens the sound device and loads the sounds; muted when the settings or the command line say
// so. Without a device the game plays silently, after a progress line.
void startSound(bool muteFromCommandLine);

// Tells sound that the player pressed a key, clicked or tapped: in a browser the device opens
// then, the first time.
void soundGesture();

// Plays the sounds of a player's move: of a landing when the move landed the piece, otherwise
// of the move itself, from the moved field's side.
void playMoveSounds(const PieceBefore& piece, const BoardBefore& board, const brel::Game& after,
                    bool gameOver);

// Turns sound off or on, and keeps the choice for the next run.
void toggleMute();

// Stops every sound, frees the sounds and closes the device.
void stopSound();

}  // namespace fourfall

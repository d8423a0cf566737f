// app/sounds.h: which sound the game makes for what happened, and from where. The main loop and
// the controller hand it the board's record of what each model call did, once after the call.
#pragma once

#include <cstdint>

#include "assets/sound_names.h"
#include "game/happened.h"
#include "kiv/audio.h"

namespace fourfall {

// Where a field's sounds come from: the left field's from the left, the right field's from the
// right, the top and bottom fields' from the middle.
kiv::audio::Pan panForField(uint32_t field);

// The clear sound for this many cells marked in one field by one tick: higher for more cells.
SoundId clearSound(uint32_t cells);

// The sound of what a player's move did to a field's piece: a move, the colours cycled, the shape
// changed, a landing, or a refusal when the piece did not change.
SoundId moveSound(brel::PieceChange change);

// Plays the sounds of what a drop did: of a landing, a field that became full, the end of the
// game; a piece that only fell one row makes none.
void playLandingSounds(const brel::Happened& happened);

// Plays the sounds of what a tick did: a clear for each field where cells started to flash
// (pitched by their number), and a level rise.
void playTickSounds(const brel::Happened& happened);

// Plays sound id from field's side (fields 0 to 3; any other index plays from the middle). Each
// sound starts at most once per pass, so events that queued up while the game was hidden do not
// pile their sounds up.
void playSound(SoundId id, uint32_t field = 4);

// Starts a new pass: every sound may play again. Once a device that opened on a thread of its
// own is ready, the pass takes it over, and the sounds asked for meanwhile play if they are no
// more than half a second old.
void beginSoundPass();

// Waits until the device that startSound began to open is open (or failed to) and takes it over,
// as a pass would.
void awaitSoundDevice();

// Whether sound id was started in this pass, muted or not: what an event sounded like.
bool startedInThisPass(SoundId id);

// Opens the sound device and loads the sounds; muted when the settings or the command line say
// so. Without a device the game plays silently, after one warning. On the desktop the device
// opens on a thread of its own, and the game goes on meanwhile.
void startSound(bool muteFromCommandLine);

// Tells sound that the player pressed a key, clicked or tapped: in a browser the device opens
// then, the first time.
void soundGesture();

// Plays the sounds of a player's move: of a landing when the move landed the piece, otherwise
// of the move itself, from the moved field's side.
void playMoveSounds(const brel::Happened& happened);

// Holds every sound that is playing while the game is paused, or lets them go on.
void holdSounds(bool held);

// Turns sound off or on, and keeps the choice for the next run.
void toggleMute();

// Stops every sound, frees the sounds and closes the device, once it has finished opening.
void stopSound();

}  // namespace fourfall

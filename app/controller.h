// app/controller.h: the four-field controller: starting a game, passing play between fields, the
// game timers, and the end of the game.
#pragma once

#include <cstdint>

#include "app/records.h"
#include "game/game.h"

namespace fourfall {

// The board of four fields; it belongs to the main thread.
extern brel::Game game;

// Removes the gravity timer, then the tick timer: also when no game ran or the game's end removed
// them already. Returns how many of the two were still running.
int stopTimers();

// The codes with which the timers hand their work to the main thread.
enum TimerEvent : int32_t { GravityEvent = 1, TickEvent = 2 };

// The sizes of the fields of a game in a W x H window: fields 0 and 1 get columns x rows, fields
// 2 and 3 sideColumns x sideRows.
struct FieldSizes {
    uint32_t columns;
    uint32_t rows;
    uint32_t sideColumns;
    uint32_t sideRows;
};
FieldSizes fieldSizes(int width, int height);

// Sets up the four fields and a fresh score, starts the gravity and tick timers, makes field 1
// active and starts play: the first game from the start screen, and every next one the same way.
void startGame();

// Takes the kept games as the start screen lists them: at start-up, and after a game placed.
void keepRecords(Records records);

// A game has ended with all four fields full: its result is kept for the game-over screen, and
// it goes into the kept games when it places among them. A game left by quitting never gets here.
void finishGame();

// Pauses a game in play: both timers stop and what they queued is dropped, so no drop or tick
// happens until play goes on. Does nothing on any other screen.
void pauseGame();

// Plays a paused game on: the timers start again with full periods. Does nothing unless paused.
void resumeGame();

// Runs after every landing: passes play to the next field, or ends the game when all four are
// full.
void gridLanded();

// The field that follows index in the cycle 1, 3, 0, 2.
uint32_t nextGrid(uint32_t index);

// Timer callbacks (on the timer thread): they only post an event for the main thread and return
// the next interval.
uint32_t gravityCallback(uint32_t interval, void* param);
uint32_t tickCallback(uint32_t interval, void* param);

// On the main thread: does what a timer's event asks (a drop or a tick) while a game is played.
void onTimerEvent(int32_t code);

}  // namespace fourfall

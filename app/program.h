// app/program.h: what the program keeps from one pass of the main loop to the next, in one record
// that a test can make fresh. Each field has one writer, named beside it.
#pragma once

#include <string>
#include <vector>

#include "app/records.h"
#include "game/score.h"

namespace fourfall {

// The screen the program shows. A paused game is a fourth screen, after the other three.
enum GameState : int { Playing = 0, GameOver = 1, StartScreen = 2, Paused = 3 };

// How the last finished game went: its counters when it ended, and its place among the kept
// games (1 for a new best, 0 when it did not make them).
struct GameResult {
    brel::Score score;
    int rank = 0;
};

struct ProgramState {
    // The screen shown. Only the controller changes it: when a game starts, pauses, plays on and
    // ends.
    GameState gameState = StartScreen;
    // Whether the l key has turned the shifting overlay on; flipped by the main loop's events.
    bool shiftOverlay = false;
    // Whether the window shows the paused frame, so that a paused pass draws nothing; set by the
    // main loop's passes and cleared when the window was uncovered.
    bool pausedFrameShown = false;
    // The game that ended last; set by the controller when a game ends.
    GameResult result;
    // The kept games, best first, and their rows as the start screen lists them, made when the
    // table changes rather than every frame. Read at start-up and changed by the controller when
    // a finished game places.
    Records records;
    std::vector<std::string> recordRows;
};

// The program's one record, kept with the controller, which owns the screen.
extern ProgramState program;

}  // namespace fourfall

// game/game.h: the board of four fields with its active field, the operations that start a game,
// move and pull the active piece and run one tick over all fields, and what the last one did.
#pragma once

#include <cstdint>

#include "game/grid.h"
#include "game/happened.h"

namespace brel {

// The period of Game::tick, in milliseconds: clearing cells age and loose blocks fall one row
// per tick.
inline constexpr uint32_t TickPeriod = 25;

// Four fields around the centre; only grids[active] is moved by the keys and by gravity.
// The fields are destroyed in reverse order, 3 down to 0, each releasing its matrix.
struct Game {
    Grid grids[4];
    uint32_t active = 0;
    // What the last move, drop or tick did.
    Happened happened;

    // Makes field index (0 to 3) the active one.
    void setActive(uint32_t index);
    // The active field's index.
    uint32_t activeIndex() const;

    // Creates the four fields afresh (0 and 1 of columns by rows, 2 and 3 of the side size),
    // gives each its orientation and first piece, resets the score and makes field 1 active.
    void newGame(uint32_t columns, uint32_t rows, uint32_t sideColumns, uint32_t sideRows);
    // Applies one Direction to the active field's piece.
    void move(uint32_t direction);
    // One gravity step of the active field's piece.
    void drop();
    // One tick: update every field, then let every field settle.
    void tick();

    // Whether all four fields are full, which ends the game.
    bool allFull() const;
};

}  // namespace brel

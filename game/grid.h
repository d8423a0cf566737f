// game/grid.h: one play field, its matrix of cells and the operations on its falling piece.
#pragma once

#include <cstdint>

#include "game/block.h"
#include "game/cell.h"
#include "game/direction.h"
#include "game/happened.h"
#include "game/side.h"

namespace brel {

// What a field calls after each spawn, landed or not; null when nobody listens.
using LandedCallback = void (*)();

// A play field: cells[column][row], pieces enter at row 0 and fall towards the last row.
struct Grid {
    LandedCallback onLanded = nullptr;
    GameBlock piece;
    Cell** cells = nullptr;
    uint32_t columns = 0;
    uint32_t rows = 0;
    // The way the field's pieces fall on the screen (a Side).
    int32_t orientation = NoSide;
    bool full = false;
    // What the last move, step or update did: the move or step notes what became of the piece,
    // placePiece a field that became full, update the cells it marked.
    FieldHappened happened;

    // A field with no matrix, not yet oriented.
    Grid() = default;
    // A field owns its matrix, so it is never copied.
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    // Releases the matrix, if any.
    ~Grid();

    // Replaces the matrix with an empty one of the given size; resets orientation and full.
    void create(uint32_t columns, uint32_t rows);
    // Empties every cell, counters and offsets included.
    void clearCells();

    // Whether the piece, shifted by dx columns and dy rows (-1, 0 or +1), would stay clear of
    // occupied cells; targets outside the matrix never block.
    bool canMove(int32_t dx, int32_t dy) const;
    // Applies one Direction to the piece; other values do nothing.
    void move(uint32_t direction);
    // Lets the piece fall one row, or lands it (placePiece, then spawn) when it rests.
    void step();
    // Writes the piece's blocks into the matrix; a block in row 0 or 1 makes the field full.
    void placePiece();
    // Unless full, puts a new random piece at the middle column of row 0; then calls onLanded.
    void spawn();

    // One tick of this field: ages clearing cells, then finds, marks and awards matches.
    void update();
    // Lets the uppermost loose cell of each column fall one row.
    void settle();
};

}  // namespace brel

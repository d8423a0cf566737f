// game/grid_moves.cpp: moving, stepping, landing and spawning a field's piece.
// Positions are unsigned: a shift of -1 from column 0 wraps far outside the matrix, which
// canMove treats as free, so each move keeps the piece inside with its own bounds checks.
#include "game/grid.h"

#include <iterator>

#include "game/score.h"

namespace brel {

namespace {

void moveLeft(Grid& grid) {
    GameBlock& piece = grid.piece;
    if (piece.x == 0 || piece.y >= grid.rows) return;
    if (!grid.canMove(-1, 0)) return;
    piece.x -= 1;
    grid.happened.piece = PieceMoved;
}

// Not the mirror of moveLeft: a standing bar stops one column short of the last, and a piece
// touching the last row may still go left but no longer right.
void moveRight(Grid& grid) {
    GameBlock& piece = grid.piece;
    if (piece.x >= grid.columns - 2 || piece.y >= grid.rows - 1) return;
    for (const Cell& block : piece.blocks) {
        if (piece.x + block.x > grid.columns - 2 || piece.y + block.y > grid.rows - 2) return;
    }
    if (!grid.canMove(1, 0)) return;
    piece.x += 1;
    grid.happened.piece = PieceMoved;
}

void cycleColors(Grid& grid) {
    grid.piece.rotateColors();
    grid.happened.piece = ColorsCycled;
}

void stepDown(Grid& grid) {
    grid.step();
}

// Only the cells under the current shape are looked at, not those the new shape will cover.
void changeShape(Grid& grid) {
    GameBlock& piece = grid.piece;
    uint32_t next = piece.blockType + 1;
    if (next > 3) next = 1;
    // Room for four cells from the origin, across and along.
    if (piece.x + piece.blocks[0].x >= grid.columns - 3) return;
    if (piece.y + piece.blocks[0].y >= grid.rows - 3) return;
    if (!grid.canMove(1, 1) || !grid.canMove(0, 1)) return;
    piece.setBlockType(next);
    grid.happened.piece = ShapeChanged;
}

// Indexed by Direction.
constexpr void (*const moves[])(Grid&) = {moveLeft, moveRight, cycleColors, stepDown, changeShape};

}  // namespace

bool Grid::canMove(int32_t dx, int32_t dy) const {
    for (const Cell& block : piece.blocks) {
        const uint32_t column = piece.x + block.x + static_cast<uint32_t>(dx);
        const uint32_t row = piece.y + block.y + static_cast<uint32_t>(dy);
        // A clearing cell blocks like any other.
        if (column < columns && row < rows && cells[column][row].color != EmptyColor) {
            return false;
        }
    }
    return true;
}

void Grid::move(uint32_t direction) {
    happened = FieldHappened{};
    if (direction < std::size(moves)) moves[direction](*this);
}

void Grid::step() {
    happened = FieldHappened{};
    // Before the first game there is nothing to fall onto.
    if (cells == nullptr) return;
    for (const Cell& block : piece.blocks) {
        const uint32_t column = piece.x + block.x;
        const uint32_t row = piece.y + block.y;
        if (row > rows - 2 || cells[column][row + 1].color != EmptyColor) {
            // Noted before the spawn, whose landing callback may already want to know.
            happened.piece = PieceLanded;
            placePiece();
            spawn();
            return;
        }
    }
    piece.y += 1;
    happened.piece = PieceMoved;
}

void Grid::placePiece() {
    const bool wasFull = full;
    for (const Cell& block : piece.blocks) {
        const uint32_t row = piece.y + block.y;
        // The landed block replaces whatever the cell held.
        Cell& cell = cells[piece.x + block.x][row];
        cell = block;
        cell.counter = 0;
        if (row <= 1) full = true;
    }
    // A field that was full already is not filled again by its piece landing once more.
    if (full && !wasFull) happened.filled = true;
}

void Grid::spawn() {
    // A full field keeps its last piece where it landed.
    if (!full) {
        piece.x = columns / 2;
        piece.y = 0;
        piece.randomize(score.colorCount);
    }
    if (onLanded != nullptr) onLanded();
}

}  // namespace brel

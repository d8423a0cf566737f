// game/game.cpp: the board: the start of a game, the moves and gravity of the active field, the
// tick, and the record of what the last of these did.
#include "game/game.h"

#include <iterator>

#include "game/score.h"

namespace brel {

void Game::setActive(uint32_t index) {
    active = index;
}

uint32_t Game::activeIndex() const {
    return active;
}

void Game::newGame(uint32_t columns, uint32_t rows, uint32_t sideColumns, uint32_t sideRows) {
    for (uint32_t i = 0; i < 4; ++i) {
        if (i < 2) {
            grids[i].create(columns, rows);
        } else {
            grids[i].create(sideColumns, sideRows);
        }
        grids[i].orientation = kFieldSides[i];
    }
    active = 0;
    // The pieces are drawn in field order, so a seeded game always deals the same ones.
    for (Grid& grid : grids) {
        grid.clearCells();
        grid.spawn();
    }
    score.score = 0;
    score.cleared = 0;
    score.level = 1;
    score.interval = FirstGravityPeriod;
    active = 1;
}

namespace {

// A fresh record for an operation that starts now.
Happened begin() {
    Happened happened;
    happened.levelBefore = score.level;
    happened.levelAfter = score.level;
    return happened;
}

// Passes on what field's move or step did. A landing has run the landing callback already, which
// may have made another field active: field is the one that was active when the call began.
void report(Game& game, uint32_t field) {
    const FieldHappened& done = game.grids[field].happened;
    Happened& happened = game.happened;
    happened.field = field;
    happened.piece = done.piece;
    happened.filled = done.filled;
    happened.gameOver = done.piece == PieceLanded && game.allFull();
    happened.levelAfter = score.level;
}

}  // namespace

void Game::move(uint32_t direction) {
    happened = begin();
    if (active >= std::size(grids)) return;
    const uint32_t field = active;
    grids[field].move(direction);
    report(*this, field);
}

void Game::drop() {
    happened = begin();
    if (active >= std::size(grids)) return;
    const uint32_t field = active;
    grids[field].step();
    report(*this, field);
}

void Game::tick() {
    happened = begin();
    for (uint32_t i = 0; i < std::size(grids); ++i) {
        grids[i].update();
        happened.marked[i] = grids[i].happened.marked;
    }
    for (Grid& grid : grids) grid.settle();
    happened.levelAfter = score.level;
}

bool Game::allFull() const {
    for (const Grid& grid : grids) {
        if (!grid.full) return false;
    }
    return true;
}

}  // namespace brel

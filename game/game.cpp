// game/game.cpp: the board: the start of a game, gravity on the active field and the tick.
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

void Game::drop() {
    if (active < std::size(grids)) grids[active].step();
}

void Game::tick() {
    for (Grid& grid : grids) grid.update();
    for (Grid& grid : grids) grid.settle();
}

}  // namespace brel

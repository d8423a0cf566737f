// game/grid_match.cpp: one tick of a field: the clearing animation, the three match scans with
// their awards, and the settling of loose cells.
#include "game/grid.h"

#include "game/score.h"

namespace brel {

namespace {

// Ticks a marked cell stays on screen before it empties (eight ticks of 25 ms).
constexpr uint32_t ClearingTicks = 8;

bool startsGroup(uint32_t color) {
    return color != EmptyColor && color != ClearingColor;
}

// Marked at once, so that later tests of the same pass neither start a group on this cell nor
// match it: every cell is awarded, and counted as marked, at most once.
void mark(Grid& grid, Cell& cell) {
    cell.color = ClearingColor;
    cell.counter = 0;
    grid.happened.marked += 1;
}

void ageClearingCells(Grid& grid) {
    for (uint32_t i = 0; i < grid.columns; ++i) {
        for (uint32_t j = 0; j < grid.rows; ++j) {
            Cell& cell = grid.cells[i][j];
            if (cell.color != ClearingColor) continue;
            cell.counter += 1;
            // An emptied cell loses its colour and count only; its offsets stay as they were.
            if (cell.counter >= ClearingTicks) {
                cell.color = EmptyColor;
                cell.counter = 0;
            }
        }
    }
}

// A run of four from (column, row) in the direction (dc, dr); position is the first cell's index
// along that direction and extent the field's size along it. A fifth equal cell adds one, and only
// then a sixth adds another: a run never grows beyond six.
void scanRun(Grid& grid, uint32_t column, uint32_t row, uint32_t dc, uint32_t dr, uint32_t position,
             uint32_t extent) {
    auto at = [&](uint32_t n) -> Cell& { return grid.cells[column + n * dc][row + n * dr]; };
    const uint32_t color = at(0).color;
    if (!startsGroup(color) || at(1).color != color || at(2).color != color ||
        at(3).color != color) {
        return;
    }
    if (position + 4 < extent && at(4).color == color) {
        award(1);
        mark(grid, at(4));
        if (position + 5 < extent && at(5).color == color) {
            award(1);
            mark(grid, at(5));
        }
    }
    award(4);
    for (uint32_t n = 0; n < 4; ++n) mark(grid, at(n));
}

// A two-by-two square; the two cells after it, in its second row and the row below, add two.
void scanSquare(Grid& grid, uint32_t i, uint32_t j) {
    Cell** cells = grid.cells;
    const uint32_t color = cells[i][j].color;
    if (!startsGroup(color) || cells[i][j + 1].color != color || cells[i + 1][j].color != color ||
        cells[i + 1][j + 1].color != color) {
        return;
    }
    if (i + 2 < grid.columns && j + 2 < grid.rows && cells[i + 2][j + 1].color == color &&
        cells[i + 2][j + 2].color == color) {
        award(2);
        mark(grid, cells[i + 2][j + 1]);
        mark(grid, cells[i + 2][j + 2]);
    }
    award(4);
    mark(grid, cells[i][j]);
    mark(grid, cells[i][j + 1]);
    mark(grid, cells[i + 1][j]);
    mark(grid, cells[i + 1][j + 1]);
}

}  // namespace

// The scans run in a fixed order, across, then along, then squares: a cell shared by two groups
// goes to the one found first.
void Grid::update() {
    happened = FieldHappened{};
    ageClearingCells(*this);
    if (columns >= 4) {
        for (uint32_t i = 0; i <= columns - 4; ++i) {
            for (uint32_t k = 0; k < rows; ++k) scanRun(*this, i, k, 1, 0, i, columns);
        }
    }
    if (rows >= 4) {
        for (uint32_t i = 0; i < columns; ++i) {
            for (uint32_t j = 0; j <= rows - 4; ++j) scanRun(*this, i, j, 0, 1, j, rows);
        }
    }
    if (columns >= 2 && rows >= 2) {
        for (uint32_t i = 0; i <= columns - 2; ++i) {
            for (uint32_t j = 0; j <= rows - 2; ++j) scanSquare(*this, i, j);
        }
    }
}

// Clearing cells fall too, and keep counting on the way down.
void Grid::settle() {
    if (rows < 2) return;
    for (uint32_t i = 0; i < columns; ++i) {
        Cell* column = cells[i];
        for (uint32_t r = 0; r <= rows - 2; ++r) {
            if (column[r].color != EmptyColor && column[r + 1].color == EmptyColor) {
                column[r + 1] = column[r];
                column[r].color = EmptyColor;
                break;
            }
        }
    }
}

}  // namespace brel

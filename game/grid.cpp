// game/grid.cpp: the storage of a field: creating, emptying and releasing its matrix.
#include "game/grid.h"

namespace brel {

namespace {

void release(Grid& grid) {
    if (grid.cells == nullptr) return;
    for (uint32_t i = 0; i < grid.columns; ++i) delete[] grid.cells[i];
    delete[] grid.cells;
    // Null marks the field as having no matrix, so a repeated release returns at once.
    grid.cells = nullptr;
}

}  // namespace

Grid::~Grid() {
    release(*this);
}

void Grid::create(uint32_t newColumns, uint32_t newRows) {
    // Must run before columns changes, because release frees as many column arrays as the old
    // width says.
    release(*this);
    cells = new Cell*[newColumns];
    for (uint32_t i = 0; i < newColumns; ++i) cells[i] = new Cell[newRows]();
    columns = newColumns;
    rows = newRows;
    orientation = NoSide;
    full = false;
}

void Grid::clearCells() {
    if (cells == nullptr) return;
    for (uint32_t i = 0; i < columns; ++i) {
        // Cell{} has colour 0, which is EmptyColor; the full flag is left alone.
        for (uint32_t j = 0; j < rows; ++j) cells[i][j] = Cell{};
    }
}

}  // namespace brel

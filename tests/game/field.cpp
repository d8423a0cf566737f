// tests/game/field.cpp: drawing small fields from text and reading them back.
#include "tests/game/field.h"

namespace brel::test {

namespace {

uint32_t colorOf(char c) {
    if (c == '.') return EmptyColor;
    if (c == '#') return ClearingColor;
    return static_cast<uint32_t>(c - '0');
}

// The empty colour is tested before the digits, since it is 0 and would otherwise come out as '0'.
// Whatever has no sign of its own becomes '?', so a row keeps one character per column.
char charOf(uint32_t color) {
    if (color == EmptyColor) return '.';
    if (color == ClearingColor) return '#';
    if (color <= 9) return static_cast<char>('0' + color);
    return '?';
}

}  // namespace

// The first row sets the width, so no other row may be shorter. An empty picture creates a field
// of 0 by 0.
void draw(Grid& grid, const Picture& rows) {
    const uint32_t columns = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
    grid.create(columns, static_cast<uint32_t>(rows.size()));
    for (uint32_t row = 0; row < rows.size(); ++row) {
        for (uint32_t column = 0; column < columns; ++column) {
            // Cells are indexed by column first, the picture by row first.
            grid.cells[column][row].color = colorOf(rows[row][column]);
        }
    }
}

Picture picture(const Grid& grid) {
    Picture rows(grid.rows, std::string(grid.columns, '.'));
    for (uint32_t row = 0; row < grid.rows; ++row) {
        for (uint32_t column = 0; column < grid.columns; ++column) {
            rows[row][column] = charOf(grid.cells[column][row].color);
        }
    }
    return rows;
}

void placeShape(GameBlock& piece, uint32_t type, uint32_t x, uint32_t y) {
    // Type 0 must not reach setBlockType, which would report an error; the piece keeps the type
    // and offsets it had.
    if (type != 0) piece.setBlockType(type);
    for (uint32_t i = 0; i < 4; ++i) piece.blocks[i].color = i + 1;
    piece.x = x;
    piece.y = y;
}

}  // namespace brel::test

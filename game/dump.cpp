// game/dump.cpp: the text dumps of cells, pieces, fields, the board and the score.
#include "game/dump.h"

namespace brel {

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << "Block [" << cell.x << "," << cell.y << "] = " << cell.color << "\n";
}

std::ostream& operator<<(std::ostream& out, const GameBlock& piece) {
    out << "Game Block {" << piece.x << "," << piece.y << "} = {\n";
    for (const Cell& block : piece.blocks) out << block;
    return out << "\n};\n";
}

std::ostream& operator<<(std::ostream& out, const Grid& grid) {
    if (grid.cells == nullptr) return out;
    for (uint32_t row = 0; row < grid.rows; ++row) {
        for (uint32_t column = 0; column < grid.columns; ++column) {
            out << grid.cells[column][row].color << " ";
        }
        // Flushed line by line so a dump survives a crash right after it.
        out << std::endl;
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Game& game) {
    for (uint32_t i = 0; i < 4; ++i) out << "Grid: " << i << "\n" << game.grids[i] << "\n";
    return out;
}

std::ostream& operator<<(std::ostream& out, const Score& score) {
    return out << "Score of: " << score.score << " : " << score.cleared << std::endl;
}

}  // namespace brel

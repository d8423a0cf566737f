// game/dump.h: text dumps of the model's records, for a developer's console or log.
#pragma once

#include <ostream>

#include "game/block.h"
#include "game/cell.h"
#include "game/game.h"
#include "game/grid.h"
#include "game/score.h"

namespace brel {

// "Block [x,y] = color" and a line feed.
std::ostream& operator<<(std::ostream& out, const Cell& cell);
// The origin, then the four blocks as cells, then a blank line and "};".
std::ostream& operator<<(std::ostream& out, const GameBlock& piece);
// The colours, one line per row; a field without a matrix writes nothing.
std::ostream& operator<<(std::ostream& out, const Grid& grid);
// Each field's index and matrix, fields 0 to 3.
std::ostream& operator<<(std::ostream& out, const Game& game);
// "Score of: score : cleared" as one line.
std::ostream& operator<<(std::ostream& out, const Score& score);

}  // namespace brel

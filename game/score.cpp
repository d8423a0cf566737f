// game/score.cpp: the program's Score record and the award with its level check.
#include "game/score.h"

#include "game/cell.h"

namespace brel {

Score score;

void award(uint32_t points) {
    score.score += points;
    score.cleared += 1;
    if (score.cleared % 6 != 0) return;
    score.level += 1;
    // Gravity never gets faster than 100 ms.
    if (score.interval > 100) score.interval -= 100;
    // Every second level brings one more colour, up to all eight pictures.
    if (score.level % 2 == 0 && score.colorCount < BlockColorCount) score.colorCount += 1;
}

}  // namespace brel

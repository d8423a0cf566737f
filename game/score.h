// game/score.h: the counters of a game and the pace they set (gravity period, colours in play).
#pragma once

#include <cstdint>

namespace brel {

// The gravity period at level 1, in milliseconds; each level takes 100 off, down to 100.
inline constexpr uint32_t FirstGravityPeriod = 1000;

// Points, clear awards, gravity period in ms, level, and how many colours new pieces draw from.
struct Score {
    uint32_t score = 0;
    uint32_t cleared = 0;
    uint32_t interval = 0;
    uint32_t level = 0;
    uint32_t colorCount = 5;
};

// The one Score of the program, read by the controller and the status line.
extern Score score;

// Adds points and one clear to the score; every sixth clear raises the level.
void award(uint32_t points);

}  // namespace brel

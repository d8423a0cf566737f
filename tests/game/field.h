// tests/game/field.h: small fields drawn as text, and a Score reset, for the model's tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/grid.h"
#include "game/score.h"

namespace brel::test {

// One string per row, one character per column: '.' empty, '1' to '8' a colour, '#' clearing.
using Picture = std::vector<std::string>;

// Creates the field at the picture's size and fills it; counters stay 0.
void draw(Grid& grid, const Picture& rows);

// The field's colours in the same notation.
Picture picture(const Grid& grid);

// Gives the piece a shape (0 leaves it without one) and the origin (x, y), colours 1, 2, 3, 4.
void placeShape(GameBlock& piece, uint32_t type, uint32_t x, uint32_t y);

// The counters as a program starts, with the pace of level 1.
inline void resetScore() {
    score = Score{};
    score.level = 1;
    score.interval = 1000;
}

// Every test of the model starts from a fresh Score, since the record is program-wide.
class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override { resetScore(); }
};

}  // namespace brel::test

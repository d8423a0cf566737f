// game/direction.h: the directions a piece can be moved in by the player or by gravity.
#pragma once

#include <cstdint>

namespace brel {

// The argument of Grid::move; any other value moves nothing.
enum Direction : uint32_t {
    MoveLeft = 0,
    MoveRight = 1,
    CycleColors = 2,
    StepDown = 3,
    ChangeShape = 4,
};

}  // namespace brel

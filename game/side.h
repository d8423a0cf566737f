// game/side.h: the four sides of the window a field can lie on, named by the way its pieces fall
// on the screen; the key rule and the field painter both read them from here.
#pragma once

#include <cstdint>

namespace brel {

// A field's orientation: the way its pieces fall on the screen, outward from the centre.
enum Side : int32_t {
    FallsLeft = 0,
    FallsRight = 1,
    FallsUp = 2,
    FallsDown = 3,
    // A field that has not been given its side yet.
    NoSide = 5,
};

// The number of fields on the board, one on each side of the centre.
inline constexpr uint32_t kFieldCount = 4;

// Each field's side: field 0 lies above the centre, 1 below, 2 to the left and 3 to the right.
inline constexpr Side kFieldSides[kFieldCount] = {FallsUp, FallsDown, FallsLeft, FallsRight};

// The side of field index, or NoSide for an index that names no field.
constexpr Side fieldSide(int index) {
    return index >= 0 && index < static_cast<int>(kFieldCount) ? kFieldSides[index] : NoSide;
}

}  // namespace brel

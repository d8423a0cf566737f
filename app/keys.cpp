// app/keys.cpp: the key-to-move table. The arrow that points the way a field's pieces fall steps
// the piece, the opposite arrow cycles its colours, the other two move it along the field.
#include "app/keys.h"

#include "game/direction.h"
#include "game/side.h"
#include "kiv/event.h"

namespace fourfall {
namespace {

using namespace brel;

// Rows: the arrows Left, Right, Up, Down; columns: the sides FallsLeft, FallsRight, FallsUp,
// FallsDown.
constexpr int32_t kMoves[4][4] = {
    {StepDown, CycleColors, MoveLeft, MoveLeft},
    {CycleColors, StepDown, MoveRight, MoveRight},
    {MoveLeft, MoveLeft, StepDown, CycleColors},
    {MoveRight, MoveRight, CycleColors, StepDown},
};

}  // namespace

int32_t directionForKey(int32_t key, int32_t orientation) {
    // Return changes the shape in every field, one without a side too.
    if (key == kiv::event::KeyReturn) return ChangeShape;
    if (key < kiv::event::KeyLeft || key > kiv::event::KeyDown) return -1;
    if (orientation < FallsLeft || orientation > FallsDown) return -1;
    return kMoves[key - kiv::event::KeyLeft][orientation];
}

}  // namespace fourfall

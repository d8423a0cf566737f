// app/keys.cpp: the key-to-move table. The arrow that points the way a field's pieces fall steps
// the piece, the opposite arrow cycles its colours, the other two move it along the field.
#include "app/keys.h"

#include "game/grid.h"
#include "kiv/event.h"

namespace fourfall {
namespace {

using namespace brel;

// Rows: Left, Right, Up, Down, Return; columns: orientation 0 to 3.
constexpr int32_t kMoves[5][4] = {
    {StepDown, CycleColors, MoveLeft, MoveLeft},
    {CycleColors, StepDown, MoveRight, MoveRight},
    {MoveLeft, MoveLeft, StepDown, CycleColors},
    {MoveRight, MoveRight, CycleColors, StepDown},
    {ChangeShape, ChangeShape, ChangeShape, ChangeShape},
};

}  // namespace

int32_t directionForKey(int32_t key, int32_t orientation) {
    if (key < kiv::event::KeyLeft || key > kiv::event::KeyReturn) return -1;
    if (key == kiv::event::KeyReturn) return ChangeShape;
    if (orientation < 0 || orientation > 3) return -1;
    return kMoves[key - 1][orientation];
}

}  // namespace fourfall

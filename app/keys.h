// app/keys.h: which move a key makes in the active field, by the field's orientation.
#pragma once

#include <cstdint>

namespace fourfall {

// The move direction for an engine key code in a field of the given orientation, or -1 when the
// key moves nothing there.
int32_t directionForKey(int32_t key, int32_t orientation);

}  // namespace fourfall

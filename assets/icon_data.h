// assets/icon_data.h: the game's icon for its window, compiled in.
#pragma once

#include <cstdint>

namespace fourfall {

// The icon's side in pixels.
inline constexpr int iconSize = 64;

// iconSize x iconSize pixels in the engine's byte order, row by row from the top; the corners
// outside the icon's plate are fully transparent. Drawn at build time by the picture tool, the
// same drawing as the desktop icon's.
extern const uint32_t iconPixels[iconSize * iconSize];

}  // namespace fourfall

// render/window.h: the window's size and the screen layout that follows from it.
#pragma once

#include "render/layout.h"

namespace fourfall {

// The window size; it also sizes the layout rectangles, the fields and the effect pictures.
inline constexpr int windowWidth = 1280;
inline constexpr int windowHeight = 720;

// The six layout rectangles of the window.
inline constexpr Layout layout = makeLayout(windowWidth, windowHeight);

}  // namespace fourfall

// render/layout.cpp: solid fills.
#include "render/layout.h"

#include <algorithm>

namespace fourfall {

void fillRect(kiv::video::Surface& surface, const Rect& rect, kiv::video::Color color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    const uint32_t word = color.value();
    for (int32_t j = 0; j < rect.h; ++j) {
        uint32_t* row = surface.buffer + (rect.y + j) * surface.width + rect.x;
        std::fill(row, row + rect.w, word);
    }
}

}  // namespace fourfall

// render/layout.cpp: solid fills and copies.
#include "render/layout.h"

#include <algorithm>
#include <cstddef>

namespace fourfall {

void fillRect(kiv::video::Surface& surface, const Rect& rect, kiv::video::Color color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    const uint32_t word = color.value();
    for (int32_t j = 0; j < rect.h; ++j) {
        // Rows lie surface.width pixels apart; in a surface 1280 wide, a box at (100, 100) starts
        // at pixel 100 * 1280 + 100 = 128100. Widening before the multiplication keeps the offset
        // out of 32-bit overflow.
        uint32_t* row =
            surface.buffer + static_cast<std::ptrdiff_t>(rect.y + j) * surface.width + rect.x;
        std::fill(row, row + rect.w, word);
    }
}

void copyRect(const kiv::video::Surface& from, const Rect& area, kiv::video::Surface& to, int32_t x,
              int32_t y) {
    if (area.w <= 0 || area.h <= 0) return;
    for (int32_t j = 0; j < area.h; ++j) {
        // Each side steps by its own surface's width, so a small picture can be copied into a
        // wider window.
        const uint32_t* source = from.buffer + int64_t{area.y + j} * from.width + area.x;
        std::copy(source, source + area.w, to.buffer + int64_t{y + j} * to.width + x);
    }
}

}  // namespace fourfall

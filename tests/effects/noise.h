// tests/effects/noise.h: the effects tests' picture of noise: every pixel a different value, all
// four bytes of it used, the same for the same seed.
#pragma once

#include <cstdint>
#include <memory>

#include "kiv/random.h"
#include "kiv/video.h"

namespace fourfall::test {

inline std::unique_ptr<kiv::video::Surface> noise(int w, int h, unsigned seed) {
    std::unique_ptr<kiv::video::Surface> s(kiv::video::newSurface(w, h));
    kiv::random::seed(seed);
    for (int i = 0; i < w * h; ++i)
        s->buffer[i] = static_cast<uint32_t>(kiv::random::next()) * 2654435761u;
    return s;
}

}  // namespace fourfall::test

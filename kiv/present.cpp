// kiv/present.cpp: a frame written onto the window surface four pixels at a time.
#include "kiv/present.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kiv::system {
namespace {

// Four pixel words side by side.
typedef uint32_t Quad __attribute__((vector_size(16)));

// The engine's word holds red in its low byte, then green, blue and alpha. An xRGB word wants red
// and blue exchanged; an xBGR word has them where the engine has them.
template <bool SwapRedBlue, typename Word>
Word shown(Word p) {
    if constexpr (SwapRedBlue)
        return (p & 0xFF) << 16 | (p & 0xFF00FF00) | ((p >> 16) & 0xFF);
    else
        return p;
}

// Writes one row; false if the row holds a partly transparent pixel (after writing all of it).
template <bool SwapRedBlue>
bool write_row(const uint32_t* from, uint32_t* to, int width) {
    Quad partly = {};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Quad p;
        std::memcpy(&p, from + x, sizeof p);
        const Quad alpha = p >> 24;
        // Alpha 1 to 254 wraps below 254 after the subtraction; 0 and 255 do not.
        partly |= (Quad)(alpha - 1 < 254);
        const Quad word = shown<SwapRedBlue>(p) & (Quad)(alpha == 255);
        std::memcpy(to + x, &word, sizeof word);
    }
    uint32_t partlyLeft = partly[0] | partly[1] | partly[2] | partly[3];
    for (; x < width; ++x) {
        const uint32_t p = from[x];
        const uint32_t alpha = p >> 24;
        partlyLeft |= alpha != 0 && alpha != 255;
        to[x] = alpha == 255 ? shown<SwapRedBlue>(p) : 0;
    }
    return partlyLeft == 0;
}

template <bool SwapRedBlue>
bool write_rows(const SDL_Surface* frame, SDL_Surface* window, int begin, int end) {
    for (int y = begin; y < end; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(frame->pixels) + static_cast<ptrdiff_t>(y) * frame->pitch);
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                               static_cast<ptrdiff_t>(y) * window->pitch);
        if (!write_row<SwapRedBlue>(from, to, frame->w)) return false;
    }
    return true;
}

}  // namespace

bool unblended_fits(const SDL_Surface* frame, SDL_Surface* window) {
    const Uint32 kind = window->format->format;
    return (kind == SDL_PIXELFORMAT_RGB888 || kind == SDL_PIXELFORMAT_BGR888) &&
           !SDL_MUSTLOCK(window) && frame->format->format == SDL_PIXELFORMAT_RGBA32 &&
           window->w == frame->w && window->h == frame->h;
}

bool write_unblended_rows(const SDL_Surface* frame, SDL_Surface* window, int begin, int end) {
    return window->format->format == SDL_PIXELFORMAT_RGB888
               ? write_rows<true>(frame, window, begin, end)
               : write_rows<false>(frame, window, begin, end);
}

bool write_unblended(const SDL_Surface* frame, SDL_Surface* window) {
    return unblended_fits(frame, window) && write_unblended_rows(frame, window, 0, frame->h);
}

}  // namespace kiv::system

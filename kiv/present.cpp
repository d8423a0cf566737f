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

// A word's unused byte at 255, which whatever reads that byte as alpha shows as opaque.
constexpr uint32_t kOpaqueByte = 0xFF000000;

// Writes one row, or'ing `unused` into every word; false if the row holds a partly transparent
// pixel (after writing all of it).
template <bool SwapRedBlue>
bool write_row(const uint32_t* from, uint32_t* to, int width, uint32_t unused) {
    Quad partly = {};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Quad p;
        std::memcpy(&p, from + x, sizeof p);
        const Quad alpha = p >> 24;
        // Alpha 1 to 254 wraps below 254 after the subtraction; 0 and 255 do not.
        partly |= (Quad)(alpha - 1 < 254);
        const Quad word = (shown<SwapRedBlue>(p) & (Quad)(alpha == 255)) | unused;
        std::memcpy(to + x, &word, sizeof word);
    }
    uint32_t partlyLeft = partly[0] | partly[1] | partly[2] | partly[3];
    for (; x < width; ++x) {
        const uint32_t p = from[x];
        const uint32_t alpha = p >> 24;
        partlyLeft |= alpha != 0 && alpha != 255;
        to[x] = (alpha == 255 ? shown<SwapRedBlue>(p) : 0) | unused;
    }
    return partlyLeft == 0;
}

template <bool SwapRedBlue>
bool write_rows(const SDL_Surface* frame, SDL_Surface* window, int begin, int end,
                uint32_t unused) {
    for (int y = begin; y < end; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(frame->pixels) + static_cast<ptrdiff_t>(y) * frame->pitch);
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                               static_cast<ptrdiff_t>(y) * window->pitch);
        if (!write_row<SwapRedBlue>(from, to, frame->w, unused)) return false;
    }
    return true;
}

// Whether a frame can be written into window word for word at all (every pixel opaque or
// transparent aside): window's kind, size and lock allow it.
bool unblended_fits(const SDL_Surface* frame, const SDL_Surface* window) {
    const Uint32 kind = window->format->format;
    return (kind == SDL_PIXELFORMAT_RGB888 || kind == SDL_PIXELFORMAT_BGR888) &&
           !SDL_MUSTLOCK(window) && frame->format->format == SDL_PIXELFORMAT_RGBA32 &&
           window->w == frame->w && window->h == frame->h;
}

// write_unblended's work on rows [begin, end) alone, where unblended_fits.
bool write_unblended_rows(const SDL_Surface* frame, SDL_Surface* window, int begin, int end,
                          UnusedByte unused) {
    const uint32_t byte = unused == UnusedByte::Opaque ? kOpaqueByte : 0;
    return window->format->format == SDL_PIXELFORMAT_RGB888
               ? write_rows<true>(frame, window, begin, end, byte)
               : write_rows<false>(frame, window, begin, end, byte);
}

// Sets the unused byte of every word of a 32-bit surface needing no lock to 255.
void make_opaque(SDL_Surface* window) {
    for (int y = 0; y < window->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                                static_cast<ptrdiff_t>(y) * window->pitch);
        for (int x = 0; x < window->w; ++x) row[x] |= kOpaqueByte;
    }
}

// A frame's writing into a target, cut into an upper and a lower half of rows.
struct Writing {
    const SDL_Surface* frame;
    SDL_Surface* target;
    UnusedByte unused;
    bool written[2];
};

void write_half(void* work, int half) {
    Writing& w = *static_cast<Writing*>(work);
    const int middle = w.frame->h / 2;
    w.written[half] = half == 0
                          ? write_unblended_rows(w.frame, w.target, 0, middle, w.unused)
                          : write_unblended_rows(w.frame, w.target, middle, w.frame->h, w.unused);
}

}  // namespace

bool write_unblended(const SDL_Surface* frame, SDL_Surface* window, UnusedByte unused) {
    return unblended_fits(frame, window) &&
           write_unblended_rows(frame, window, 0, frame->h, unused);
}

void lay_over_black(SDL_Surface* frame, SDL_Surface* target, UnusedByte unused,
                    HalvesRunner runner) {
    Writing writing{frame, target, unused, {false, false}};
    if (unblended_fits(frame, target)) {
        if (runner != nullptr) {
            runner(write_half, &writing);
        } else {
            write_half(&writing, 0);
            write_half(&writing, 1);
        }
    }
    if (writing.written[0] && writing.written[1]) return;
    // The media library's blending, where a pixel is partly transparent or the target is of
    // another kind. A blit that fails leaves the target's last frame; the next frame tries again,
    // and a message for every frame would flood the error stream, so results are ignored.
    SDL_FillRect(target, nullptr, 0);
    SDL_BlitSurface(frame, nullptr, target, nullptr);
    if (unused == UnusedByte::Opaque) make_opaque(target);
}

}  // namespace kiv::system

// effects/lane_kernels.cpp: the effects' inner loops for a vector of W pixels, made four wide for
// every processor and eight wide with AVX2 for the processors that have it, chosen at run time:
// the program is built for plain x86-64, which has SSE2 only.
//
// Everything a loop calls is inlined into it, so that each width's entry function (the AVX2 one
// built for AVX2 alone) compiles the whole loop for its own instructions. Every pixel comes out as
// the plain effects make it: the same integer sums, the same float operations in the same order.
#include "effects/lane_kernels.h"

#include <algorithm>
#include <cstring>

#include "effects/pixel_words.h"

#define LANES_INLINE inline __attribute__((always_inline))

// The eight-wide loops, built for AVX2 where the compiler can build them so.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZORN_WIDE_LANES 1
#endif

namespace zorn_lanes {
namespace {

using kiv::random::kLaneSlots;
using namespace zorn_pixels;

// W pixel words, or W values of one byte of W pixels.
template <int W>
struct Vec {
    typedef uint32_t U __attribute__((vector_size(4 * W)));
    typedef int32_t I __attribute__((vector_size(4 * W)));
    typedef float F __attribute__((vector_size(4 * W)));
};

template <class V>
LANES_INLINE V load(const void* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template <class V>
LANES_INLINE void store(void* to, V v) {
    std::memcpy(to, &v, sizeof v);
}

// The ring slot of step n.
LANES_INLINE size_t slot(uint32_t n) {
    return n % kLaneSlots;
}

// ---- Morph ----

// The remainders modulo 3 of W draws. 2^16 leaves 1 modulo 3, so the two halves of a draw add up
// to the same remainder; their sum is small enough that x * 43691 >> 17 gives x / 3 exactly
// without leaving 32 bits.
template <class U>
LANES_INLINE U remainders3(U x) {
    x = (x >> 16) + (x & 0xFFFF);
    return x - ((x * 43691) >> 17) * 3;
}

// The word of each of W samples that a pick selects: samples 0, 1 and 2, or 0 for pick 3.
template <class U>
LANES_INLINE U choose(U pick, U first, U second, U third) {
    return (first & (U)(pick == 0)) | (second & (U)(pick == 1)) | (third & (U)(pick == 2));
}

// W Morph pixels from their samples a (themselves), b (right) and c (below) and the sequence's
// values v0, v1 and v2 of their three draws. Red and blue travel together in one lane, masked with
// 0x00FF00FF:
//
//   bits   31-24  23-16  15-8  7-0
//          0      blue   0     red
//
// Three such words add up to at most 765 in each half, below 2^16, so one addition sums the reds
// in bits 0-15 and the blues in bits 16-31: & 0xFFFF takes the reds, >> 16 the blues. The blue
// channel's first term is a red (the sample its first pick chooses), hence the & 0xFFFF there.
template <class U>
LANES_INLINE U morphVector(U a, U b, U c, U v0, U v1, U v2) {
    // A draw is its value shifted right by one.
    const U p = (v0 >> 1) & 3, q = remainders3(v1 >> 1), t = (v2 >> 1) & 3;
    const U ar = a & 0xFF00FF, br = b & 0xFF00FF, cr = c & 0xFF00FF;
    // The sum of three is divided by four, so the picture darkens.
    const U r = (((ar + br + cr) & 0xFFFF) >> 2) + 1;
    // Green and blue wrap from 0 to 255, which makes dark areas flash.
    const U g = ((((a & 0xFF00) + (b & 0xFF00) + (c & 0xFF00)) >> 10) - 1) & 0xFF;
    const U blues = choose(q, ar, br, cr) + choose(t, ar, br, cr);
    const U sum = (choose(p, ar, br, cr) & 0xFFFF) + (blues >> 16);
    const U bl = ((sum >> 2) - 1) & 0xFF;
    return r | g << 8 | bl << 16 | 0xFF000000u;
}

// One Morph pixel, the same way.
LANES_INLINE uint32_t morphPixel(uint32_t a, uint32_t b, uint32_t c, uint32_t v0, uint32_t v1,
                                 uint32_t v2) {
    const uint32_t colors[4] = {a, b, c, 0};
    const uint32_t r = (red(a) + red(b) + red(c)) >> 2;
    const uint32_t g = (green(a) + green(b) + green(c)) >> 2;
    const uint32_t bl =
        (red(colors[(v0 >> 1) & 3]) + blue(colors[(v1 >> 1) % 3]) + blue(colors[(v2 >> 1) & 3])) >>
        2;
    return pixel(r + 1, g - 1, bl - 1, 255);
}

// Row by row, W columns at a time: each column's lane makes the three draws of its pixel in the
// row, which are the column's next three draws, and the pixels follow at once. A pixel reads its
// right and lower neighbours, which the pass writes later, so the row can be rewritten in place;
// the next row's pixels are read before it is written.
template <int W>
LANES_INLINE void morphPart(const MorphPart& part) {
    using U = typename Vec<W>::U;
    uint32_t* const ring = part.ring;
    const size_t stride = part.stride;
    for (int z = 0; z < part.rows; ++z) {
        uint32_t* row = part.pixels + static_cast<size_t>(z) * part.width;
        const uint32_t* below =
            part.lastBelow != nullptr && z + 1 == part.rows ? part.lastBelow : row + part.width;
        // Draws 3z, 3z + 1 and 3z + 2 of every column: each reaches back 3 and 31 steps. The step
        // of 3z reads the slot that 3z + 1 writes, and 3z + 1 the one of 3z + 2, so each value is
        // stored only after the one before it is made.
        const uint32_t n = 3u * static_cast<uint32_t>(z);
        uint32_t* const made[3] = {ring + slot(n) * stride, ring + slot(n + 1) * stride,
                                   ring + slot(n + 2) * stride};
        const uint32_t* const back3[3] = {ring + slot(n - 3) * stride, ring + slot(n - 2) * stride,
                                          ring + slot(n - 1) * stride};
        const uint32_t* const back31[3] = {ring + slot(n + 1) * stride, ring + slot(n + 2) * stride,
                                           ring + slot(n + 3) * stride};
        int i = part.begin;
        for (; i + W <= part.end; i += W) {
            const U v0 = load<U>(back3[0] + i) + load<U>(back31[0] + i);
            store(made[0] + i, v0);
            const U v1 = load<U>(back3[1] + i) + load<U>(back31[1] + i);
            store(made[1] + i, v1);
            const U v2 = load<U>(back3[2] + i) + load<U>(back31[2] + i);
            store(made[2] + i, v2);
            store(row + i, morphVector(load<U>(row + i), load<U>(row + i + 1), load<U>(below + i),
                                       v0, v1, v2));
        }
        for (; i < part.end; ++i) {
            const uint32_t v0 = kiv::random::step_lane(ring, stride, i, n);
            const uint32_t v1 = kiv::random::step_lane(ring, stride, i, n + 1);
            const uint32_t v2 = kiv::random::step_lane(ring, stride, i, n + 2);
            row[i] = morphPixel(row[i], row[i + 1], below[i], v0, v1, v2);
        }
    }
}

// ---- ShiftPixels and ColorBlend ----

#ifdef ZORN_WIDE_LANES
// Eight pixels' bytes, and the byte shuffles that move byte 1 or 2 of each pixel to its low byte
// and back, zeroing the others (a mask byte of -1 gives zero): one instruction where the shifts
// and masks take two.
typedef char Bytes32 __attribute__((vector_size(32)));
constexpr Bytes32 kFromByte1 = {1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1,
                                1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1};
constexpr Bytes32 kFromByte2 = {2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,
                                2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1};
constexpr Bytes32 kToByte1 = {-1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1,
                              -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1};
constexpr Bytes32 kToByte2 = {-1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1,
                              -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1};

// The instruction itself: the compiler builds no single vpshufb from a shuffle with zero bytes,
// and its own builtin is there only for functions built for AVX2, which the shared loops are not
// (they are inlined into one that is).
template <class U>
LANES_INLINE U shuffleBytes(U v, Bytes32 mask) {
    U out;
    asm("vpshufb %2, %1, %0" : "=x"(out) : "x"(v), "xm"(mask));
    return out;
}
#endif

// Byte n of each of W pixels, in the low byte of its lane, the rest zero.
template <int W>
LANES_INLINE typename Vec<W>::U byteLane(typename Vec<W>::U pixels, int n) {
#ifdef ZORN_WIDE_LANES
    if constexpr (W == 8) {
        if (n == 1) return shuffleBytes(pixels, kFromByte1);
        if (n == 2) return shuffleBytes(pixels, kFromByte2);
    }
#endif
    return (pixels >> (8 * n)) & 0xFF;
}

// The low byte of each lane moved to byte n of it, the rest zero.
template <int W>
LANES_INLINE typename Vec<W>::U byteAt(typename Vec<W>::U lanes, int n) {
#ifdef ZORN_WIDE_LANES
    if constexpr (W == 8) {
        if (n == 1) return shuffleBytes(lanes, kToByte1);
        if (n == 2) return shuffleBytes(lanes, kToByte2);
    }
#endif
    return (lanes & 0xFF) << (8 * n);
}

// Byte n of W pixels, as floats.
template <int W>
LANES_INLINE typename Vec<W>::F byteOf(typename Vec<W>::U pixels, int n) {
    using I = typename Vec<W>::I;
    using F = typename Vec<W>::F;
    return __builtin_convertvector((I)byteLane<W>(pixels, n), F);
}

// W sums truncated toward zero, of which byteAt keeps the low 8 bits; every sum must be an int.
template <int W>
LANES_INLINE typename Vec<W>::U truncated(typename Vec<W>::F v) {
    using I = typename Vec<W>::I;
    using U = typename Vec<W>::U;
    return (U) __builtin_convertvector(v, I);
}

template <int W>
LANES_INLINE typename Vec<W>::F broadcast(float value) {
    typename Vec<W>::F v;
    for (int k = 0; k < W; ++k) v[k] = value;
    return v;
}

// One ShiftPixels pixel from its neighbour d and effect picture pixel e.
LANES_INLINE uint32_t shiftPixel(uint32_t d, uint32_t e, float weight) {
    return pixel(wrapByte(red(e) * weight + red(d)), wrapByte(green(e) * weight + green(d)),
                 wrapByte(blue(e) * weight + blue(d)), alpha(d));
}

// One row: each pixel from its neighbour one down and one to the right (below is the next row
// from column 1 on) and the effect picture's pixel; with Shown, each is written to shown as well.
template <int W, bool Shown>
LANES_INLINE void shiftRow(uint32_t* row, uint32_t* shown, const uint32_t* below,
                           const uint32_t* picture, int cols, float weight) {
    using U = typename Vec<W>::U;
    const auto weights = broadcast<W>(weight);
    int i = 0;
    for (; i + W <= cols; i += W) {
        const U d = load<U>(below + i);
        const U e = load<U>(picture + i);
        const U r = truncated<W>(byteOf<W>(e, 0) * weights + byteOf<W>(d, 0));
        const U g = truncated<W>(byteOf<W>(e, 1) * weights + byteOf<W>(d, 1));
        const U b = truncated<W>(byteOf<W>(e, 2) * weights + byteOf<W>(d, 2));
        const U made = byteAt<W>(r, 0) | byteAt<W>(g, 1) | byteAt<W>(b, 2) | (d & 0xFF000000u);
        store(row + i, made);
        if constexpr (Shown) store(shown + i, made);
    }
    for (; i < cols; ++i) {
        row[i] = shiftPixel(below[i], picture[i], weight);
        if constexpr (Shown) shown[i] = row[i];
    }
    // The last two columns keep their pixels.
    if constexpr (Shown) std::memcpy(shown + cols, row + cols, 2 * sizeof(uint32_t));
}

// Each pixel from its neighbour one down and one to the right, which the pass has not written yet
// (rows in order), and the effect picture. A row that is shown is written there as it is made.
template <int W>
LANES_INLINE void shiftPart(const ShiftPart& part) {
    const int cols = part.width - 2;
    for (int z = part.begin; z < part.end; ++z) {
        uint32_t* row = part.pixels + static_cast<size_t>(z) * part.width;
        const uint32_t* below =
            (part.boundary != nullptr && z + 1 == part.end ? part.boundary : row + part.width) + 1;
        const uint32_t* picture = part.picture + static_cast<size_t>(z) * part.pictureWidth;
        if (part.shown != nullptr)
            shiftRow<W, true>(row, part.shown + static_cast<size_t>(z) * part.shownWidth, below,
                              picture, cols, part.weight);
        else
            shiftRow<W, false>(row, nullptr, below, picture, cols, part.weight);
    }
}

// One ColorBlend pixel from itself o, the first picture's a and the chosen picture's b.
LANES_INLINE uint32_t blendPixel(uint32_t o, uint32_t a, uint32_t b, float weight) {
    const float v = blue(b) * weight;
    const float g = static_cast<float>(red(a)) + static_cast<float>(green(o)) + v;
    return pixel(red(a), wrapByte(g), wrapByte(0.0f - v), alpha(o));
}

// A ColorBlend pick is two bits; a word holds those of sixteen steps of one lane, the first in
// its lowest bits.
constexpr uint32_t kPicksPerWord = 16;

// The word of packed that holds pixel i's pick, shifted so that the pick is its lowest two bits
// and those of the pixels after it in its band follow.
template <int W>
LANES_INLINE uint32_t picksFrom(const uint32_t* packed, size_t i) {
    const size_t lane = i / kBlendBand, step = i % kBlendBand;
    return packed[step / kPicksPerWord * W + lane] >> (2 * (step % kPicksPerWord));
}

// The pixels of a stretch of count pixels in memory order, W at a time, with their picks from
// packed; with Shown, each is written to shown as well.
template <int W, bool Shown>
LANES_INLINE void blendPixels(uint32_t* pixels, uint32_t* shown, const uint32_t* const* pictures,
                              const uint32_t* packed, size_t count, typename Vec<W>::F weights) {
    using U = typename Vec<W>::U;
    // The low and the high bit of each of W picks in a word shifted to the first of them.
    U lowBits, highBits;
    for (int k = 0; k < W; ++k) {
        lowBits[k] = 1u << (2 * k);
        highBits[k] = 2u << (2 * k);
    }
    size_t i = 0;
    for (; i + W <= count; i += W) {
        const U picks = U{} + picksFrom<W>(packed, i);
        const U first = load<U>(pictures[0] + i);
        const U low = load<U>(pictures[1] + i);
        const U chosen =
            (picks & highBits) != 0
                ? ((picks & lowBits) != 0 ? load<U>(pictures[3] + i) : load<U>(pictures[2] + i))
                : ((picks & lowBits) != 0 ? low : first);
        const U o = load<U>(pixels + i);
        const auto v = byteOf<W>(chosen, 2) * weights;
        const auto g = byteOf<W>(first, 0) + byteOf<W>(o, 1) + v;
        const U made = (first & 0xFF) | byteAt<W>(truncated<W>(g), 1) |
                       byteAt<W>(truncated<W>(decltype(v){} - v), 2) | (o & 0xFF000000u);
        store(pixels + i, made);
        if constexpr (Shown) store(shown + i, made);
    }
    for (; i < count; ++i) {
        const uint32_t pick = picksFrom<W>(packed, i) & 3;
        pixels[i] = blendPixel(pixels[i], pictures[0][i], pictures[pick][i], weights[0]);
        if constexpr (Shown) shown[i] = pixels[i];
    }
}

// The part in stretches of W bands: W lanes make the picks of a stretch side by side, one band
// each, every 32 steps packing the 32 picks of each lane into two words; then the stretch's
// pixels follow in memory order, W at a time. W neighbouring pixels lie in one band, so their
// picks are W neighbouring pairs of bits of one word of that lane, and each bit chooses between
// two pictures.
template <int W>
LANES_INLINE void blendPart(const BlendPart& part) {
    using U = typename Vec<W>::U;
    constexpr size_t kStretch = W * kBlendBand;
    constexpr size_t kWordsPerBand = kBlendBand / kPicksPerWord;
    static_assert(kPicksPerWord % W == 0 && kLaneSlots == 2 * kPicksPerWord);
    const auto weights = broadcast<W>(part.weight);
    uint32_t ring[kLaneSlots * W];
    // Word n of every lane side by side: lane l's picks of steps 16n to 16n + 15 in word n * W + l.
    uint32_t packed[kWordsPerBand * W];
    for (size_t stretch = part.begin; stretch < part.end; stretch += kStretch) {
        if (stretch == part.begin)
            kiv::random::start_lanes(part.first, part.band, ring, W, W);
        else
            kiv::random::jump_lanes(part.others, ring, W, W);
        const size_t count = std::min(kStretch, part.end - stretch);
        // A stretch shorter than W bands needs the first band's steps only so far as it goes.
        const size_t steps =
            std::min(kBlendBand, (count + kLaneSlots - 1) / kLaneSlots * kLaneSlots);
        for (size_t n0 = 0; n0 < steps; n0 += kLaneSlots) {
            // n0 is a whole number of rings, so step n0 + s lands in slot s. A pick is the low two
            // bits of the draw, the value shifted right by one.
            for (uint32_t half = 0; half < 2; ++half) {
                U word = {};
                for (uint32_t k = 0; k < kPicksPerWord; ++k) {
                    const uint32_t s = half * kPicksPerWord + k;
                    const U value =
                        load<U>(ring + slot(s - 3) * W) + load<U>(ring + slot(s + 1) * W);
                    store(ring + s * W, value);
                    word |= ((value >> 1) & 3) << (2 * k);
                }
                store(packed + (n0 / kPicksPerWord + half) * W, word);
            }
        }
        const uint32_t* pictures[4];
        for (int k = 0; k < 4; ++k) pictures[k] = part.pictures[k] + stretch;
        if (part.shown != nullptr)
            blendPixels<W, true>(part.pixels + stretch, part.shown + stretch, pictures, packed,
                                 count, weights);
        else
            blendPixels<W, false>(part.pixels + stretch, nullptr, pictures, packed, count, weights);
    }
}

// ---- The widths ----

void morphNarrow(const MorphPart& part) {
    morphPart<4>(part);
}
void shiftNarrow(const ShiftPart& part) {
    shiftPart<4>(part);
}
void blendNarrow(const BlendPart& part) {
    blendPart<4>(part);
}
const Kernels kNarrow{4, morphNarrow, shiftNarrow, blendNarrow};

#ifdef ZORN_WIDE_LANES
__attribute__((target("avx2"))) void morphWide(const MorphPart& part) {
    morphPart<8>(part);
}
__attribute__((target("avx2"))) void shiftWide(const ShiftPart& part) {
    shiftPart<8>(part);
}
__attribute__((target("avx2"))) void blendWide(const BlendPart& part) {
    blendPart<8>(part);
}
const Kernels kWide{8, morphWide, shiftWide, blendWide};
#endif

}  // namespace

const Kernels& narrowKernels() {
    return kNarrow;
}

bool processorHasAvx2() {
#ifdef ZORN_WIDE_LANES
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

const Kernels* kernelsOfWidth(int width, bool avx2) {
    if (width == 4) return &kNarrow;
#ifdef ZORN_WIDE_LANES
    // The eight-wide loops are AVX2 instructions: any other processor stops at the first one.
    if (width == 8 && avx2) return &kWide;
#else
    (void)avx2;
#endif
    return nullptr;
}

const Kernels& widestKernels(bool avx2) {
    const Kernels* wide = kernelsOfWidth(8, avx2);
    return wide != nullptr ? *wide : kNarrow;
}

}  // namespace zorn_lanes

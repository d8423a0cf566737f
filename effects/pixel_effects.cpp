// effects/pixel_effects.cpp: Morph, ShiftPixels and ColorBlend, each one in-place pass over a
// picture per frame, four pixels at a time where the picture allows.
//
// Each pass relies on its visiting order: a pixel is computed only from pixels the pass has not
// yet written, so the picture moves and smears as if every pixel were computed from the picture
// as it stood before the pass. Only the order of the random draws is fixed (Morph's run column by
// column, ColorBlend's row by row); the pixels themselves are visited row by row, in memory order.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/pixel_words.h"
#include "effects/zorn.h"
#include "kiv/random.h"

namespace {

using kiv::video::Surface;
using namespace zorn_pixels;

// Four pixel words, or four values of one byte of four pixels.
typedef uint32_t Quad __attribute__((vector_size(16)));
typedef int32_t Ints __attribute__((vector_size(16)));
typedef float Floats __attribute__((vector_size(16)));
typedef uint16_t Halves __attribute__((vector_size(16)));
typedef uint8_t Bytes __attribute__((vector_size(16)));

Quad load(const uint32_t* from) {
    Quad q;
    std::memcpy(&q, from, sizeof q);
    return q;
}

Ints loadInts(const int* from) {
    Ints q;
    std::memcpy(&q, from, sizeof q);
    return q;
}

void store(uint32_t* to, Quad q) {
    std::memcpy(to, &q, sizeof q);
}

// Whether every sum a weight can make from bytes (255 * weight + 510 at most) is an int: then
// truncation needs no guard and four sums can be truncated at once.
bool modestWeight(float weight) {
    return std::fabs(weight) < 8.0e6f;
}

// How many pixels of row y, from column 0 on, the picture covers (at most limit).
int coveredColumns(const Surface* picture, int y, int limit) {
    if (picture == nullptr || picture->buffer == nullptr || y >= picture->height) return 0;
    return picture->width < limit ? picture->width : limit;
}

uint32_t* rowOf(const Surface& s, int y) {
    return s.buffer + static_cast<int64_t>(y) * s.width;
}

// Morph's three picks for one pixel in one byte: p in bits 0-1, q in 2-3, t in 4-5.
uint8_t morphPick(const int* draw) {
    return static_cast<uint8_t>((draw[0] & 3) | (static_cast<uint32_t>(draw[1]) % 3) << 2 |
                                (draw[2] & 3) << 4);
}

// The remainders modulo 3 of four non-negative ints. 2^16 leaves 1 modulo 3, so the two halves
// of a value add up to the same remainder; their sum is small enough that x * 43691 >> 17 gives
// x / 3 exactly without leaving 32 bits.
Quad remainders3(Quad x) {
    x = (x >> 16) + (x & 0xFFFF);
    return x - ((x * 43691) >> 17) * 3;
}

// Morph's picks for four pixels of a column from their twelve draws, one pick per lane.
Quad morphPicks4(const int* draw) {
    const Quad d0 = (Quad)loadInts(draw), d1 = (Quad)loadInts(draw + 4),
               d2 = (Quad)loadInts(draw + 8);
    // Draws 0, 3, 6, 9 are the first picks, 1, 4, 7, 10 the second, 2, 5, 8, 11 the third. A
    // shuffle's indices 0-3 are its first operand's lanes, 4-7 its second's; the first shuffle
    // takes three lanes from d0 and d1, the second keeps those and adds the one from d2:
    //
    //   lanes of d0 | d1 | d2:   0 1 2 3 | 4 5 6 7 | 8 9 10 11   (draw numbers)
    //   p: (d0, d1) 0 3 6 7 -> draws 0 3 6 7;  (that, d2) 0 1 2 5 -> draws 0 3 6 9
    //   q: (d0, d1) 1 4 7 7 -> draws 1 4 7 7;  (that, d2) 0 1 2 6 -> draws 1 4 7 10
    //   t: (d0, d1) 2 5 5 5 -> draws 2 5 5 5;  (that, d2) 0 1 4 7 -> draws 2 5 8 11
    const Quad p =
        __builtin_shufflevector(__builtin_shufflevector(d0, d1, 0, 3, 6, 7), d2, 0, 1, 2, 5);
    const Quad q =
        __builtin_shufflevector(__builtin_shufflevector(d0, d1, 1, 4, 7, 7), d2, 0, 1, 2, 6);
    const Quad t =
        __builtin_shufflevector(__builtin_shufflevector(d0, d1, 2, 5, 5, 5), d2, 0, 1, 4, 7);
    return (p & 3) | remainders3(q) << 2 | (t & 3) << 4;
}

// One Morph pixel from its samples a (itself), b (right) and c (below) and its picks.
uint32_t morphPixel(uint32_t a, uint32_t b, uint32_t c, uint8_t pick) {
    const uint32_t colors[4] = {a, b, c, 0};
    // The sum of three is divided by four, so the picture darkens.
    const uint32_t r = (red(a) + red(b) + red(c)) >> 2;
    const uint32_t g = (green(a) + green(b) + green(c)) >> 2;
    const uint32_t bl =
        (red(colors[pick & 3]) + blue(colors[(pick >> 2) & 3]) + blue(colors[pick >> 4])) >> 2;
    // Green and blue wrap from 0 to 255, which makes dark areas flash.
    return pixel(r + 1, g - 1, bl - 1, 255);
}

// The word of each of four samples that a pick selects: samples 0, 1 and 2, or 0 for pick 3.
Quad choose(Quad pick, Quad first, Quad second, Quad third) {
    return (first & (Quad)(pick == 0)) | (second & (Quad)(pick == 1)) | (third & (Quad)(pick == 2));
}

// Four Morph pixels side by side. Red and blue travel together in one lane, masked with
// 0x00FF00FF:
//
//   bits   31-24  23-16  15-8  7-0
//          0      blue   0     red
//
// Three such words add up to at most 765 in each half, below 2^16, so one addition sums the reds
// in bits 0-15 and the blues in bits 16-31: & 0xFFFF takes the reds, >> 16 the blues. The blue
// channel's first term is a red (the sample its first pick chooses), hence the & 0xFFFF there.
Quad morphQuad(Quad a, Quad b, Quad c, Quad pick) {
    const Quad ar = a & 0xFF00FF, br = b & 0xFF00FF, cr = c & 0xFF00FF;
    const Quad r = (((ar + br + cr) & 0xFFFF) >> 2) + 1;
    const Quad g = ((((a & 0xFF00) + (b & 0xFF00) + (c & 0xFF00)) >> 10) - 1) & 0xFF;
    const Quad blues = choose((pick >> 2) & 3, ar, br, cr) + choose(pick >> 4, ar, br, cr);
    const Quad sum = (choose(pick & 3, ar, br, cr) & 0xFFFF) + (blues >> 16);
    const Quad bl = ((sum >> 2) - 1) & 0xFF;
    return r | g << 8 | bl << 16 | 0xFF000000u;
}

// Four pick bytes, one per lane.
Quad picksOf(const uint8_t* from) {
    uint32_t word;
    std::memcpy(&word, from, sizeof word);
    const Quad words = {word, 0, 0, 0};
    // Each byte is widened with zeros twice, first to 16 bits, then to 32.
    const Halves halves = (Halves)__builtin_shufflevector((Bytes)words, Bytes{}, 0, 16, 1, 17, 2,
                                                          18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    return (Quad)__builtin_shufflevector(halves, Halves{}, 0, 8, 1, 9, 2, 10, 3, 11);
}

// Byte n of four pixels, as floats.
Floats byteOf(Quad pixels, int n) {
    return __builtin_convertvector((Ints)((pixels >> (8 * n)) & 0xFF), Floats);
}

// The low 8 bits of four sums truncated toward zero; every sum must be an int.
Quad wrapBytes(Floats v) {
    return (Quad) __builtin_convertvector(v, Ints) & 0xFF;
}

// One ShiftPixels pixel from its neighbour d and effect picture pixel e.
uint32_t shiftPixel(uint32_t d, uint32_t e, float weight) {
    return pixel(wrapByte(red(e) * weight + red(d)), wrapByte(green(e) * weight + green(d)),
                 wrapByte(blue(e) * weight + blue(d)), alpha(d));
}

// One ColorBlend pixel from itself o, the first picture's a and the chosen picture's b.
uint32_t blendPixel(uint32_t o, uint32_t a, uint32_t b, float weight) {
    const float v = blue(b) * weight;
    const float g = static_cast<float>(red(a)) + static_cast<float>(green(o)) + v;
    return pixel(red(a), wrapByte(g), wrapByte(0.0f - v), alpha(o));
}

}  // namespace

void zorn::Morph(Surface* s) {
    if (s->buffer == nullptr || s->width < 3 || s->height < 3) return;
    const int cols = s->width - 2;
    const int rows = s->height - 2;
    // First the draws, three per pixel in the pass's column-by-column order, kept as picks in
    // memory order; then the pixels, row by row.
    sizeMorphScratch(s->width, s->height);
    const size_t columnDraws = static_cast<size_t>(3) * rows;
    for (int i = 0; i < cols; ++i) {
        kiv::random::fill(draws_.data(), columnDraws);
        const int* draw = draws_.data();
        uint8_t* pick = morphPicks_.data() + i;
        int z = 0;
        for (; z + 4 <= rows; z += 4, pick += 4 * static_cast<ptrdiff_t>(cols), draw += 12) {
            const Quad four = morphPicks4(draw);
            pick[0] = static_cast<uint8_t>(four[0]);
            pick[cols] = static_cast<uint8_t>(four[1]);
            pick[2 * static_cast<ptrdiff_t>(cols)] = static_cast<uint8_t>(four[2]);
            pick[3 * static_cast<ptrdiff_t>(cols)] = static_cast<uint8_t>(four[3]);
        }
        for (; z < rows; ++z, pick += cols, draw += 3) *pick = morphPick(draw);
    }
    for (int z = 0; z < rows; ++z) {
        uint32_t* row = rowOf(*s, z);
        const uint32_t* below = rowOf(*s, z + 1);
        const uint8_t* pick = morphPicks_.data() + static_cast<size_t>(z) * cols;
        int i = 0;
        // Four pixels read their right neighbours up to column i + 4, which is written later.
        for (; i + 4 <= cols; i += 4)
            store(row + i,
                  morphQuad(load(row + i), load(row + i + 1), load(below + i), picksOf(pick + i)));
        for (; i < cols; ++i) row[i] = morphPixel(row[i], row[i + 1], below[i], pick[i]);
    }
}

void zorn::sizeMorphScratch(int width, int height) {
    const int cols = std::max(width - 2, 0);
    const int rows = std::max(height - 2, 0);
    morphPicks_.resize(static_cast<size_t>(cols) * rows);
    if (cols > 0) draws_.resize(std::max(draws_.size(), static_cast<size_t>(3) * rows));
}

size_t zorn::scratchBytes() const {
    return morphPicks_.size() + draws_.size() * sizeof(int);
}

void zorn::ShiftPixels(Surface* s) {
    const Surface* m = images[0].surface;
    const float weight = blendFactor;
    const bool fast = modestWeight(weight);
    const Floats weights = {weight, weight, weight, weight};
    for (int z = 0; s->buffer != nullptr && z <= s->height - 3; ++z) {
        const int cols = s->width - 2;
        uint32_t* row = rowOf(*s, z);
        const uint32_t* below = rowOf(*s, z + 1) + 1;
        // Beyond the effect picture its pixels read as zero.
        const int covered = fast ? coveredColumns(m, z, cols) : 0;
        const uint32_t* picture = covered > 0 ? rowOf(*m, z) : nullptr;
        int i = 0;
        for (; i + 4 <= covered; i += 4) {
            const Quad d = load(below + i);
            const Quad e = load(picture + i);
            const Quad r = wrapBytes(byteOf(e, 0) * weights + byteOf(d, 0));
            const Quad g = wrapBytes(byteOf(e, 1) * weights + byteOf(d, 1));
            const Quad b = wrapBytes(byteOf(e, 2) * weights + byteOf(d, 2));
            store(row + i, r | g << 8 | b << 16 | (d & 0xFF000000u));
        }
        for (; i < cols; ++i) row[i] = shiftPixel(below[i], pictureAt(m, i, z), weight);
    }
    blendFactor += blendStep;
}

void zorn::ColorBlend(Surface* s) {
    const float weight = blendFactor;
    const bool fast = modestWeight(weight);
    const Floats weights = {weight, weight, weight, weight};
    if (s->buffer != nullptr && s->width > 0) draws_.resize(static_cast<size_t>(s->width));
    for (int z = 0; s->buffer != nullptr && z < s->height; ++z) {
        uint32_t* row = rowOf(*s, z);
        kiv::random::fill(draws_.data(), static_cast<size_t>(s->width));
        // Where all four pictures cover the row they are read directly.
        int covered = fast ? s->width : 0;
        const uint32_t* pictures[4];
        for (int k = 0; k < 4; ++k) {
            const int c = coveredColumns(images[k].surface, z, covered);
            covered = c < covered ? c : covered;
            pictures[k] = c > 0 ? rowOf(*images[k].surface, z) : nullptr;
        }
        int i = 0;
        for (; i + 4 <= covered; i += 4) {
            const Quad o = load(row + i);
            const Quad first = load(pictures[0] + i);
            const Quad pick = (Quad)loadInts(draws_.data() + i) & 3;
            const Quad chosen = (first & (Quad)(pick == 0)) |
                                (load(pictures[1] + i) & (Quad)(pick == 1)) |
                                (load(pictures[2] + i) & (Quad)(pick == 2)) |
                                (load(pictures[3] + i) & (Quad)(pick == 3));
            const Floats v = byteOf(chosen, 2) * weights;
            const Floats g = byteOf(first, 0) + byteOf(o, 1) + v;
            store(row + i, (first & 0xFF) | wrapBytes(g) << 8 | wrapBytes(Floats{} - v) << 16 |
                               (o & 0xFF000000u));
        }
        for (; i < s->width; ++i)
            row[i] = blendPixel(row[i], pictureAt(images[0].surface, i, z),
                                pictureAt(images[draws_[i] & 3].surface, i, z), weight);
    }
    blendFactor += blendStep;
}

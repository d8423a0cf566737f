// effects/pixel_effects.cpp: Morph, ShiftPixels and ColorBlend, each one in-place pass over a
// picture per frame: the passes cut into parts for the two threads, the draws' lanes started at
// their places, and the general loops for pictures the effect pictures do not cover.
//
// Each pass relies on its visiting order: a pixel is computed only from pixels the pass has not
// yet written, so the picture moves and smears as if every pixel were computed from the picture
// as it stood before the pass. Only the order of the random draws is fixed (Morph's run column by
// column, ColorBlend's row by row): their lanes make the same draws for the same pixels, in any
// order of the pixels. Where two threads share a pass, the pixels at the edge between their parts
// are copied first, and the part that reads them reads the copy.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <memory>

#include "effects/lane_kernels.h"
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

// Whether a picture can be shown in the top-left corner of shown: it has pixels and fits.
bool fitsInto(const Surface& s, const Surface* shown) {
    return shown != nullptr && shown != &s && shown->buffer != nullptr && s.buffer != nullptr &&
           s.width >= 1 && s.height >= 1 && s.width <= shown->width && s.height <= shown->height;
}

// Copies rows [begin, end) of s into the same rows of shown, from its left edge.
void showRows(const Surface& s, Surface& shown, int begin, int end) {
    for (int y = begin; y < end; ++y)
        std::memcpy(rowOf(shown, y), rowOf(s, y), sizeof(uint32_t) * static_cast<size_t>(s.width));
}

// One ColorBlend pixel from itself o, the first picture's a and the chosen picture's b.
uint32_t blendPixel(uint32_t o, uint32_t a, uint32_t b, float weight) {
    const float v = blue(b) * weight;
    const float g = static_cast<float>(red(a)) + static_cast<float>(green(o)) + v;
    return pixel(red(a), wrapByte(g), wrapByte(0.0f - v), alpha(o));
}

}  // namespace

namespace {

// A part of a pass as one thread runs it, with what it needs to start its lanes.
struct MorphTask {
    zorn_lanes::MorphPart part;
    kiv::random::Position first;
    kiv::random::Jump column;
    void (*kernel)(const zorn_lanes::MorphPart&);
};

void runMorph(void* task) {
    const MorphTask& t = *static_cast<const MorphTask*>(task);
    const zorn_lanes::MorphPart& part = t.part;
    kiv::random::start_lanes(t.first, t.column, part.ring + part.begin, part.stride,
                             static_cast<size_t>(part.end - part.begin));
    t.kernel(part);
}

struct ShiftTask {
    zorn_lanes::ShiftPart part;
    void (*kernel)(const zorn_lanes::ShiftPart&);
};

void runShift(void* task) {
    const ShiftTask& t = *static_cast<const ShiftTask*>(task);
    t.kernel(t.part);
}

struct BlendTask {
    zorn_lanes::BlendPart part;
    void (*kernel)(const zorn_lanes::BlendPart&);
};

void runBlend(void* task) {
    const BlendTask& t = *static_cast<const BlendTask*>(task);
    t.kernel(t.part);
}

// Passes over fewer pixels than this stay on one thread: the hand-over would cost more than the
// second thread gains.
constexpr size_t kSplitFrom = size_t{1} << 16;

// Where two threads' parts meet is a multiple of this many pixels, a whole cache line, so that
// in pictures that start on a line (every picture of 512 KiB or more lies on huge pages) the two
// never write the same line.
constexpr int kLine = 16;

size_t laneStride(int cols) {
    return (static_cast<size_t>(cols) + kLine - 1) / kLine * kLine;
}

// The words of one ring of Morph's lanes, one lane a column.
size_t ringWords(int cols) {
    return kiv::random::kLaneSlots * laneStride(cols);
}

// The words between the two threads' rings: were they neighbours, the processor's prefetching
// of the lines that come next would fetch the other thread's lanes, and every row would move
// lines back and forth between the two processors. 16 KiB apart, two threads made Morph 1.83 to
// 1.86 times as fast as one on an AMD EPYC of family 26; 256 bytes apart, 1.70 to 1.74, and 2 to
// 8 KiB in between.
constexpr size_t kRingGap = size_t{4096};

}  // namespace

const zorn_lanes::Kernels& zorn::kernels() {
    if (kernels_ == nullptr) kernels_ = &zorn_lanes::widestKernels();
    return *kernels_;
}

bool zorn::spread(int width, int threads) {
    const zorn_lanes::Kernels* chosen =
        width == 0 ? &zorn_lanes::widestKernels() : zorn_lanes::kernelsOfWidth(width);
    if (chosen == nullptr || threads < 0 || threads > 2) return false;
    if (threads == 2 && !helper_.start()) return false;
    if (threads == 1) helper_.stop();
    kernels_ = chosen;
    threads_ = threads;
    return true;
}

int zorn::laneWidth() const {
    return kernels_ != nullptr ? kernels_->width : zorn_lanes::widestKernels().width;
}

bool zorn::splits(size_t pixels) {
    if (threads_ == 1 || (threads_ == 0 && pixels < kSplitFrom)) return false;
    return helper_.start();
}

const kiv::random::Jump& zorn::jumpOf(uint64_t steps) {
    for (const CachedJump& cached : jumps_)
        if (cached.steps == steps) return cached.jump;
    CachedJump& slot = jumps_[nextJump_];
    nextJump_ = (nextJump_ + 1) % jumps_.size();
    slot.steps = steps;
    slot.jump = kiv::random::Jump(steps);
    return slot.jump;
}

void zorn::Morph(Surface* s) {
    if (s->buffer == nullptr || s->width < 3 || s->height < 3) return;
    const int cols = s->width - 2;
    const int rows = s->height - 2;
    sizeMorphScratch(s->width, s->height);
    // Column i's draws are draws 3 * rows * i to 3 * rows * (i + 1) - 1 of the pass: its lane
    // starts one column's draws after the lane before it.
    const uint64_t columnDraws = uint64_t{3} * static_cast<uint64_t>(rows);
    const kiv::random::Position first = kiv::random::position();
    const size_t stride = laneStride(cols);
    MorphTask tasks[2];
    for (int part = 0; part < 2; ++part)
        tasks[part] =
            MorphTask{{s->buffer, s->width, rows, 0, cols, laneRing(cols, part), stride, nullptr},
                      first,
                      jumpOf(columnDraws),
                      kernels().morph};
    // The upper rows' lanes end where the lower rows' start; the last column's lane ends where
    // the generator goes on.
    const MorphTask* last = &tasks[0];
    const int middle = rows / 2;
    if (middle > 0 && splits(static_cast<size_t>(cols) * rows)) {
        // Each thread takes a band of whole rows, so that neither ever touches a line of the
        // other's pixels or lanes.
        tasks[0].part.rows = middle;
        tasks[0].part.lastBelow = rowAsItWas(*s, middle);
        tasks[1].part.pixels = s->buffer + static_cast<size_t>(middle) * s->width;
        tasks[1].part.rows = rows - middle;
        tasks[1].first = jumpOf(uint64_t{3} * static_cast<uint64_t>(middle))(first);
        helper_.begin(runMorph, &tasks[1]);
        runMorph(&tasks[0]);
        helper_.finish();
        last = &tasks[1];
    } else {
        runMorph(&tasks[0]);
    }
    kiv::random::set_position(
        kiv::random::lane_position(last->part.ring, stride, static_cast<size_t>(cols - 1),
                                   3u * static_cast<uint32_t>(last->part.rows)));
}

void zorn::sizeMorphScratch(int width, int height) {
    const int cols = std::max(width - 2, 0);
    const int rows = std::max(height - 2, 0);
    if (cols == 0 || rows == 0) return;
    // Two rings, one for each thread's band, apart and each on a line of its own.
    lanes_.resize(std::max(lanes_.size(), 2 * ringWords(cols) + kRingGap + kLine));
    boundary_.resize(std::max(boundary_.size(), static_cast<size_t>(width)));
}

const uint32_t* zorn::rowAsItWas(const Surface& s, int row) {
    const uint32_t* first = s.buffer + static_cast<size_t>(row) * s.width;
    std::copy(first, first + s.width, boundary_.data());
    return boundary_.data();
}

uint32_t* zorn::laneRing(int cols, int part) {
    void* start = lanes_.data();
    size_t space = lanes_.size() * sizeof(uint32_t);
    auto* first = static_cast<uint32_t*>(
        std::align(kLine * sizeof(uint32_t), sizeof(uint32_t), start, space));
    return first + static_cast<size_t>(part) * (ringWords(cols) + kRingGap);
}

size_t zorn::scratchBytes() const {
    return (lanes_.size() + boundary_.size()) * sizeof(uint32_t) + draws_.size() * sizeof(int);
}

void zorn::ShiftPixels(Surface* s, Surface* shown) {
    const Surface* m = images[0].surface;
    const int rows = s->height - 2;
    if (!fitsInto(*s, shown)) shown = nullptr;
    // The rows the pass does not copy as it goes: all of them, or the last two, which it leaves.
    int shownFrom = 0;
    if (s->buffer != nullptr && s->width >= 3 && rows > 0 && modestWeight(blendFactor) &&
        m != nullptr && m->buffer != nullptr && m->width >= s->width - 2 && m->height >= rows) {
        sizeMorphScratch(s->width, s->height);
        ShiftTask tasks[2];
        for (ShiftTask& task : tasks)
            task = ShiftTask{
                {s->buffer, m->buffer, s->width, m->width, 0, rows, blendFactor, nullptr,
                 shown != nullptr ? shown->buffer : nullptr, shown != nullptr ? shown->width : 0},
                kernels().shift};
        const int middle = rows / 2;
        if (middle > 0 && splits(static_cast<size_t>(s->width) * rows)) {
            tasks[0].part.end = middle;
            tasks[0].part.boundary = rowAsItWas(*s, middle);
            tasks[1].part.begin = middle;
            helper_.begin(runShift, &tasks[1]);
            runShift(&tasks[0]);
            helper_.finish();
        } else {
            runShift(&tasks[0]);
        }
        shownFrom = rows;
    } else {
        generalShiftPixels(s);
    }
    if (shown != nullptr) showRows(*s, *shown, shownFrom, s->height);
    blendFactor += blendStep;
}

void zorn::ColorBlend(Surface* s, Surface* shown) {
    if (!fitsInto(*s, shown)) shown = nullptr;
    // The pass writes its pixels where they are shown as it makes them when they lie at the same
    // index there; otherwise they are copied row by row once it is done.
    uint32_t* shownAlong = shown != nullptr && shown->width == s->width ? shown->buffer : nullptr;
    bool covered =
        s->buffer != nullptr && s->width > 0 && s->height > 0 && modestWeight(blendFactor);
    for (const zornImage& image : images)
        covered = covered && image.surface != nullptr && image.surface->buffer != nullptr &&
                  image.surface->width == s->width && image.surface->height >= s->height;
    if (covered) {
        // Every pixel's draw is its own index in the picture: pixel p takes draw p of the pass.
        const size_t pixels = static_cast<size_t>(s->width) * s->height;
        const kiv::random::Position first = kiv::random::position();
        const int width = kernels().width;
        BlendTask tasks[2];
        for (BlendTask& task : tasks) {
            task = BlendTask{{s->buffer, {}, 0, pixels, blendFactor, first, {}, {}, shownAlong},
                             kernels().blend};
            for (int k = 0; k < 4; ++k) task.part.pictures[k] = images[k].surface->buffer;
        }
        const size_t middle = pixels / 2 / kLine * kLine;
        if (middle > 0 && splits(pixels)) {
            tasks[0].part.end = middle;
            tasks[1].part.begin = middle;
            tasks[1].part.first = jumpOf(middle)(first);
        }
        for (BlendTask& task : tasks) {
            task.part.band = jumpOf(zorn_lanes::kBlendBand);
            task.part.others = jumpOf(zorn_lanes::kBlendBand * (width - 1));
        }
        if (tasks[1].part.begin > 0) {
            helper_.begin(runBlend, &tasks[1]);
            runBlend(&tasks[0]);
            helper_.finish();
        } else {
            runBlend(&tasks[0]);
        }
        kiv::random::set_position(jumpOf(pixels)(first));
    } else {
        generalColorBlend(s);
    }
    // Only the kernels write the shown pixels as they go; any other way they are copied now.
    if (shown != nullptr && !(covered && shownAlong != nullptr)) showRows(*s, *shown, 0, s->height);
    blendFactor += blendStep;
}

void zorn::inHalves(void (*part)(void* work, int half), void* work, size_t pixels) {
    struct Half {
        void (*part)(void*, int);
        void* work;
    } second{part, work};
    if (splits(pixels)) {
        helper_.begin(
            [](void* half) {
                const Half& h = *static_cast<const Half*>(half);
                h.part(h.work, 1);
            },
            &second);
        part(work, 0);
        helper_.finish();
    } else {
        part(work, 0);
        part(work, 1);
    }
}

void zorn::generalShiftPixels(Surface* s) {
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
}

void zorn::generalColorBlend(Surface* s) {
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
}

// kiv/random.cpp: many draws at once, and jumps ahead. The sequence's recurrence, applied twice,
// reaches back at least six values (x[n] = x[n-6] + x[n-31] + x[n-34]), so four neighbouring
// values can be made together; lanes started at places found by jumping make long runs side by
// side.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kiv/random.h"

namespace kiv::random {
namespace {

using detail::kRingMask;
using detail::state;
using detail::step;

// Four values of the sequence side by side.
typedef uint32_t Quad __attribute__((vector_size(16)));

// The values made first, one at a time: enough that the blocks of four find all they reach back
// to in the output (34 values), and a multiple of four.
constexpr size_t kLead = 36;

Quad load(const uint32_t* from) {
    Quad q;
    std::memcpy(&q, from, sizeof q);
    return q;
}

void store(uint32_t* to, Quad q) {
    std::memcpy(to, &q, sizeof q);
}

// From this many draws on, fill's run is made by lanes: the jumps that start them cost about as
// much as a few thousand draws.
constexpr size_t kLanesFrom = size_t{1} << 16;

}  // namespace

void fill(int* out, size_t count) {
    if (count >= kLanesFrom) {
        fill_lanes(out, count, 8);
        return;
    }
    if (count < kLead + 4) {
        for (size_t j = 0; j < count; ++j) out[j] = next();
        return;
    }
    // The output holds the sequence's values themselves until the end, where each becomes its
    // draw; later values are made from them.
    uint32_t* x = reinterpret_cast<uint32_t*>(out);
    for (size_t j = 0; j < kLead; ++j) x[j] = step(state);
    size_t j = kLead;
    // The two blocks before the current one stay in registers: reading them back from memory
    // would straddle two recent stores and stall.
    //
    // The block made is x[j .. j+3]; with the recurrence applied twice,
    //   x[n] = x[n-3] + x[n-31] = x[n-6] + x[n-34] + x[n-31],
    // its lanes need x[j-6 .. j-3], x[j-31 .. j-28] and x[j-34 .. j-31]:
    //
    //   index   j-8 j-7 j-6 j-5 | j-4 j-3 j-2 j-1 | j j+1 j+2 j+3
    //           before          | last            | value
    //   lag6            [2] [3] | [4] [5]            shuffle indices: 0-3 before's lanes,
    //                                                4-7 last's lanes
    //
    // The other two are read from the output, 28 and more values back. Once the block is made,
    // the next one reaches back to j-30 at the most, so the block at j - kLead (x[j-36 .. j-33])
    // is done with.
    Quad before = load(x + j - 8);
    Quad last = load(x + j - 4);
    for (; j + 4 <= count; j += 4) {
        const Quad lag6 = __builtin_shufflevector(before, last, 2, 3, 4, 5);
        const Quad value = lag6 + load(x + j - 31) + load(x + j - 34);
        store(x + j, value);
        before = last;
        last = value;
        // The block kLead values back is reached no more: it becomes its draws.
        store(x + j - kLead, load(x + j - kLead) >> 1);
    }
    for (; j < count; ++j) x[j] = x[j - 3] + x[j - 31];
    // The ring takes the newest values, which the next draws reach back to.
    const uint32_t newest = (state.pos + static_cast<uint32_t>(count - kLead)) & kRingMask;
    for (uint32_t m = 0; m < 34; ++m) state.ring[(newest - m) & kRingMask] = x[count - 1 - m];
    state.pos = newest;
    // The blocks turned into draws in the loop end where the last block made ends, less kLead;
    // kLead is a multiple of four, so that is count - count % 4 - kLead. The rest become theirs.
    for (size_t k = count - count % 4 - kLead; k < count; ++k) x[k] >>= 1;
}

namespace {

// A polynomial in t of degree below 31, standing for a combination of a place's 31 values (t^i
// for value i), modulo t^31 - t^28 - 1: t^31 = t^28 + 1 is the recurrence itself.
struct Poly {
    uint32_t c[kLag];
};

// a * b, reduced: each term t^k from k = 31 on becomes t^(k-3) + t^(k-31), highest first, so
// the terms it makes at 31 and above are reduced in their turn.
Poly multiply(const Poly& a, const Poly& b) {
    uint32_t product[2 * kLag - 1] = {};
    for (unsigned i = 0; i < kLag; ++i)
        for (unsigned j = 0; j < kLag; ++j) product[i + j] += a.c[i] * b.c[j];
    for (unsigned k = 2 * kLag - 2; k >= kLag; --k) {
        product[k - 3] += product[k];
        product[k - kLag] += product[k];
    }
    Poly r;
    std::copy(product, product + kLag, r.c);
    return r;
}

// p * t, reduced.
Poly timesT(const Poly& p) {
    Poly r;
    r.c[0] = p.c[kLag - 1];
    for (unsigned i = 1; i < kLag; ++i) r.c[i] = p.c[i - 1];
    r.c[kLag - 3] += p.c[kLag - 1];
    return r;
}

// A place's values followed by the 30 after them: what a jump's 31 sums read.
void extend(const uint32_t* values, uint32_t* extended) {
    std::copy(values, values + kLag, extended);
    for (unsigned k = kLag; k < 2 * kLag - 1; ++k)
        extended[k] = extended[k - 3] + extended[k - kLag];
}

// Lanes started together by one jump, side by side, so that one vector multiply-add serves many.
constexpr size_t kGroup = 16;
static_assert(kGroup == 16, "jumpGroup makes two vectors of eight");

// Eight lanes' values: a vector of AVX2, two of SSE2.
typedef uint32_t Eight __attribute__((vector_size(32)));

// Puts count lanes (at most kGroup) of a ring, starting at column to, where the jump with
// coefficients c takes the same count of lanes starting at column from; from may be to.
inline __attribute__((always_inline)) void jumpGroupOf(const uint32_t* c, const uint32_t* from,
                                                       uint32_t* to, size_t stride, size_t count) {
    constexpr size_t kHalves = kGroup / 8;
    Eight extended[2 * kLag - 1][kHalves] = {};
    for (unsigned i = 0; i < kLag; ++i)
        std::memcpy(extended[i], from + (i + 1) * stride, sizeof(uint32_t) * count);
    for (unsigned k = kLag; k < 2 * kLag - 1; ++k)
        for (size_t h = 0; h < kHalves; ++h)
            extended[k][h] = extended[k - 3][h] + extended[k - kLag][h];
    uint32_t jumped[kLag][kGroup];
    for (unsigned j = 0; j < kLag; ++j) {
        Eight low = {}, high = {};
        for (unsigned i = 0; i < kLag; ++i) {
            low += c[i] * extended[i + j][0];
            high += c[i] * extended[i + j][1];
        }
        std::memcpy(jumped[j], &low, sizeof low);
        std::memcpy(jumped[j] + 8, &high, sizeof high);
    }
    for (unsigned j = 0; j < kLag; ++j)
        std::memcpy(to + (j + 1) * stride, jumped[j], sizeof(uint32_t) * count);
}

void jumpGroupPlain(const uint32_t* c, const uint32_t* from, uint32_t* to, size_t stride,
                    size_t count) {
    jumpGroupOf(c, from, to, stride, count);
}

// The same for AVX2, where the processor has it: chosen at the first jump, not by an ifunc, whose
// resolver would run before a sanitizer's run time is ready.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target("avx2"))) void jumpGroupWide(const uint32_t* c, const uint32_t* from,
                                                   uint32_t* to, size_t stride, size_t count) {
    jumpGroupOf(c, from, to, stride, count);
}
#endif

void jumpGroup(const uint32_t* c, const uint32_t* from, uint32_t* to, size_t stride, size_t count) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        jumpGroupWide(c, from, to, stride, count);
        return;
    }
#endif
    jumpGroupPlain(c, from, to, stride, count);
}

// Puts a place into lane lane of a ring, ready for step 0: its values before the lane's first go
// into slots 1 to 31; slot 0 is written by step 0 before anything reads it.
void placeLane(const Position& at, uint32_t* ring, size_t stride, size_t lane) {
    ring[lane] = 0;
    for (unsigned i = 0; i < kLag; ++i) ring[(i + 1) * stride + lane] = at.value[i];
}

}  // namespace

Position position() {
    Position at;
    for (unsigned i = 0; i < kLag; ++i)
        at.value[i] = state.ring[(state.pos - (kLag - 1) + i) & kRingMask];
    return at;
}

void set_position(const Position& at) {
    for (unsigned i = 0; i < kLag; ++i)
        state.ring[(state.pos - (kLag - 1) + i) & kRingMask] = at.value[i];
}

Jump::Jump(uint64_t steps) : steps_(steps) {
    // t^steps by squaring, from the highest bit of steps down.
    Poly power{};
    power.c[0] = 1;
    for (int bit = 63 - std::countl_zero(steps | 1); bit >= 0; --bit) {
        power = multiply(power, power);
        if ((steps >> bit) & 1) power = timesT(power);
    }
    std::copy(power.c, power.c + kLag, coefficient_);
}

Position Jump::operator()(const Position& from) const {
    uint32_t extended[2 * kLag - 1];
    extend(from.value, extended);
    Position to;
    for (unsigned j = 0; j < kLag; ++j) {
        uint32_t sum = 0;
        for (unsigned i = 0; i < kLag; ++i) sum += coefficient_[i] * extended[i + j];
        to.value[j] = sum;
    }
    return to;
}

void skip(uint64_t steps) {
    // A jump costs about what a few thousand steps do.
    if (steps < 4096) {
        for (uint64_t n = 0; n < steps; ++n) step(state);
        return;
    }
    set_position(Jump(steps)(position()));
}

void start_lanes(const Position& first, const Jump& spacing, uint32_t* ring, size_t stride,
                 size_t lanes) {
    if (lanes == 0) return;
    // The first group by doubling: lanes [span, 2 span) are lanes [0, span) passed over by span
    // spacings, all at once, for span 1, 2, 4 and 8. Then each group at once from the group before
    // it, kGroup lanes back, by the jump of kGroup spacings.
    placeLane(first, ring, stride, 0);
    Poly group;
    std::copy(spacing.coefficient_, spacing.coefficient_ + kLag, group.c);
    for (size_t span = 1; span < kGroup; span *= 2) {
        if (span >= lanes) return;
        const size_t count = std::min(span, lanes - span);
        for (size_t k = span; k < span + count; ++k) ring[k] = 0;
        jumpGroup(group.c, ring, ring + span, stride, count);
        group = multiply(group, group);
    }
    for (size_t lane = kGroup; lane < lanes; lane += kGroup) {
        for (size_t k = lane; k < std::min(lanes, lane + kGroup); ++k) ring[k] = 0;
        jumpGroup(group.c, ring + lane - kGroup, ring + lane, stride,
                  std::min(kGroup, lanes - lane));
    }
}

void jump_lanes(const Jump& jump, uint32_t* ring, size_t stride, size_t lanes) {
    for (size_t lane = 0; lane < lanes; lane += kGroup)
        jumpGroup(jump.coefficient_, ring + lane, ring + lane, stride,
                  std::min(kGroup, lanes - lane));
}

Position lane_position(const uint32_t* ring, size_t stride, size_t lane, uint32_t steps) {
    Position at;
    for (unsigned i = 0; i < kLag; ++i)
        at.value[i] = ring[((steps - kLag + i) % kLaneSlots) * stride + lane];
    return at;
}

void fill_lanes(int* out, size_t count, size_t lanes) {
    if (count == 0) return;
    lanes = std::clamp<size_t>(lanes, 1, count);
    // Lane l makes draws [l * length, (l + 1) * length) of the run, eight lanes at a time; every
    // 32 steps each lane's ring holds its last 32 values in order, and they go out together.
    constexpr size_t kBatch = 8;
    const size_t length = (count + lanes - 1) / lanes;
    const Jump apart(length);
    const size_t last = (count - 1) / length;  // the lane that makes the run's last draw
    uint32_t ring[kLaneSlots * kBatch] = {};
    Position start = position();
    Position end{};
    for (size_t first = 0; first <= last; first += kBatch) {
        const size_t batch = std::min(kBatch, last + 1 - first);
        start_lanes(start, apart, ring, kBatch, batch);
        if (first + batch <= last) start = apart(lane_position(ring, kBatch, batch - 1, 0));
        // Every lane of a batch but the run's last makes a whole length.
        const size_t steps = first + batch > last ? count - last * length : length;
        const size_t longest = batch > 1 ? length : steps;
        for (uint32_t n = 0; n < longest; ++n) {
            for (size_t g = 0; g < kBatch; ++g) step_lane(ring, kBatch, g, n);
            if (first + batch > last && n + 1 == steps)
                end = lane_position(ring, kBatch, last - first, steps);
            if (n % kLaneSlots != kLaneSlots - 1 && n + 1 != longest) continue;
            const uint32_t from = n - n % kLaneSlots;
            for (size_t g = 0; g < batch; ++g) {
                const size_t lane = first + g;
                const size_t made = lane == last ? count - last * length : length;
                for (uint32_t m = from; m <= n && m < made; ++m)
                    out[lane * length + m] =
                        static_cast<int>(ring[(m % kLaneSlots) * kBatch + g] >> 1);
            }
        }
    }
    set_position(end);
}

}  // namespace kiv::random

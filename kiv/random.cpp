// kiv/random.cpp: many draws at once. The sequence's recurrence, applied twice, reaches back at
// least six values (x[n] = x[n-6] + x[n-31] + x[n-34]), so four neighbouring values can be made
// together.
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

}  // namespace

void fill(int* out, size_t count) {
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

}  // namespace kiv::random

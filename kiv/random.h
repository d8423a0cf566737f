// kiv/random.h: the one random generator of the program; every random draw goes through here.
//
// It gives exactly the C library's srand/rand sequence for the same seed (an additive
// lagged-Fibonacci generator: x[n] = x[n-3] + x[n-31] modulo 2^32 from n = 34 on, each draw
// x[n] >> 1, after 310 discarded steps), but without rand's lock or a call per draw: next() is
// inline, and fill() makes many draws at once. All draws happen on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::random {

namespace detail {

// The last 64 values of the sequence in a ring; pos is where the newest one lies.
struct State {
    uint32_t ring[64];
    uint32_t pos;
};

constexpr uint32_t kRingMask = 63;

// One step of the sequence: the new value, stored in the ring; its draw is the value >> 1.
constexpr uint32_t step(State& s) {
    const uint32_t pos = (s.pos + 1) & kRingMask;
    const uint32_t value = s.ring[(pos - 3) & kRingMask] + s.ring[(pos - 31) & kRingMask];
    s.ring[pos] = value;
    s.pos = pos;
    return value;
}

// The state after seeding with value, as srand leaves it.
constexpr State seeded(unsigned value) {
    State s{};
    // A seed of 0 would make every value 0; the C library takes 1 instead.
    if (value == 0) value = 1;
    int32_t word = static_cast<int32_t>(value);
    s.ring[0] = static_cast<uint32_t>(word);
    for (uint32_t i = 1; i < 31; ++i) {
        // word = 16807 * word modulo 2^31 - 1, computed without overflowing 31 bits.
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0) next += 2147483647;
        word = static_cast<int32_t>(next);
        s.ring[i] = static_cast<uint32_t>(word);
    }
    // The sequence goes on from the first three values repeated; the recurrence starts after.
    for (uint32_t i = 31; i < 34; ++i) s.ring[i] = s.ring[i - 31];
    s.pos = 33;
    // The first 310 values mix the seed in and are never drawn.
    for (int i = 0; i < 310; ++i) step(s);
    return s;
}

// The generator; before any seed it draws as if seeded with 1, as rand does.
inline constinit State state = seeded(1);

}  // namespace detail

// Seeds the generator; the program does this once at start-up, tests to get repeatable draws.
inline void seed(unsigned value) {
    detail::state = detail::seeded(value);
}

// The next draw, a non-negative int (0 to 2^31 - 1, as the standard rand gives).
inline int next() {
    return static_cast<int>(detail::step(detail::state) >> 1);
}

// Writes the next count draws to out, in order: the same as count calls of next(), faster.
void fill(int* out, size_t count);

}  // namespace kiv::random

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

// How far back the sequence reaches: its 31 latest values decide every later one.
constexpr unsigned kLag = 31;

// A place in the sequence: the 31 values made last, oldest first. The next draw is the value
// value[28] + value[0], shifted right by one.
struct Position {
    uint32_t value[kLag];
};

// Where the generator stands now.
Position position();

// Puts the generator at a place; the draws that follow are that place's.
void set_position(const Position& at);

// A jump ahead by a fixed number of steps, made once (in time logarithmic in the steps) and then
// applied to any number of places, each in a fixed 31 x 31 multiply-adds. Since every value is a
// sum of earlier ones modulo 2^32, the value any number of steps ahead is a fixed combination of
// the 31 latest: t^steps reduced modulo t^31 - t^28 - 1 gives its coefficients.
class Jump {
  public:
    Jump() : Jump(0) {}
    explicit Jump(uint64_t steps);

    // How many draws the jump passes over.
    uint64_t steps() const { return steps_; }

    // The place steps draws after from.
    Position operator()(const Position& from) const;

  private:
    // value[steps + j] = sum of coefficient_[i] * value[i + j] over i, for a place's values.
    uint32_t coefficient_[kLag];
    uint64_t steps_;

    friend void start_lanes(const Position& first, const Jump& spacing, uint32_t* ring,
                            size_t stride, size_t lanes);
    friend void jump_lanes(const Jump& jump, uint32_t* ring, size_t stride, size_t lanes);
};

// Passes over the next steps draws exactly as that many calls of next() would, quickly for any
// number.
void skip(uint64_t steps);

// Lanes: copies of the sequence, each at a place of its own, that are stepped together, so that a
// whole vector of them takes one addition per step. A lane ring keeps the 32 latest values of
// every lane: lane l's value of its step n lies at ring[(n % kLaneSlots) * stride + l]; its draw is
// that value shifted right by one. The ring of 32 holds exactly what the recurrence reaches back
// to (31 values), and n % 32 is a mask.
constexpr unsigned kLaneSlots = 32;

// Makes a lane ring ready for step 0: lane l (of lanes) starts at the place first, passed over by
// spacing l times; with spacing the length of a lane, the lanes together go on where the one
// before ends.
void start_lanes(const Position& first, const Jump& spacing, uint32_t* ring, size_t stride,
                 size_t lanes);

// Moves lanes [0, lanes) of a ring ahead by a jump. Every lane must stand at a whole number of
// rings of steps (a multiple of 32), where its ring is laid out as for step 0 again.
void jump_lanes(const Jump& jump, uint32_t* ring, size_t stride, size_t lanes);

// Step n of one lane of a ring: its new value, stored in its slot.
inline uint32_t step_lane(uint32_t* ring, size_t stride, size_t lane, uint32_t n) {
    const uint32_t value =
        ring[((n - 3) % kLaneSlots) * stride + lane] + ring[((n + 1) % kLaneSlots) * stride + lane];
    ring[(n % kLaneSlots) * stride + lane] = value;
    return value;
}

// Where a lane stands after its first steps steps.
Position lane_position(const uint32_t* ring, size_t stride, size_t lane, uint32_t steps);

// Writes the next count draws to out, the same as fill, made by lanes lanes side by side: each
// makes one piece of the run (the last ones may be shorter, or empty), from a place found by
// jumping. lanes of 0 counts as 1.
void fill_lanes(int* out, size_t count, size_t lanes);

}  // namespace kiv::random

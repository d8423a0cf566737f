// kiv/random.h: the one random generator of the program; every random draw goes through here.
#pragma once

namespace kiv::random {

// Seeds the generator; the program does this once at start-up, tests to get repeatable draws.
void seed(unsigned value);

// The next draw, a non-negative int (as the standard rand gives).
int next();

}  // namespace kiv::random

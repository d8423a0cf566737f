// kiv/random.cpp: the program's random generator, today the standard library's rand.
#include "kiv/random.h"

#include <cstdlib>

namespace kiv::random {

void seed(unsigned value) { std::srand(value); }

int next() { return std::rand(); }

}  // namespace kiv::random

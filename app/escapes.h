// app/escapes.h: the last stop for an exception that nothing else caught.
#pragma once

#include <functional>

namespace fourfall {

// Runs body and gives its result; an exception of any kind that escapes it is written as one
// line on the error stream (an engine exception's reason, when it has one, on a second line), and
// the result is then 1.
int reportEscapes(const std::function<int()>& body);

}  // namespace fourfall

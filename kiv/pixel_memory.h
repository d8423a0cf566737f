// kiv/pixel_memory.h: where the engine's pixel blocks come from; engine-internal.
#pragma once

#include <cstddef>

namespace kiv::video {

// The size of a huge page on this platform.
inline constexpr size_t kHugePageBytes = size_t{2} * 1024 * 1024;

// Blocks of at least this many bytes start on a huge-page boundary and fill whole huge pages.
inline constexpr size_t kHugeBlockMinimum = kHugePageBytes / 4;

// A zeroed block of bytes pixels' worth of memory (at least one byte), released with std::free,
// or null when the memory cannot be had. A block of kHugeBlockMinimum bytes or more is offered
// huge pages, so that its first touch costs a few page faults instead of one per 4 KiB page.
void* allocatePixelBlock(size_t bytes);

}  // namespace kiv::video

// kiv/pixel_memory.h: where the engine's pixel blocks come from; engine-internal.
#pragma once

#include <cstddef>

namespace kiv::video {

// Whether large blocks are offered huge pages: only Linux has both the advice and the dropping of
// pages that zeroes a block without touching it. Elsewhere (Windows has neither std::aligned_alloc
// nor madvise; the browser's madvise accepts the advice and does nothing, which would leave a
// reused block dirty) every block comes zeroed from calloc.
#ifdef __linux__
inline constexpr bool kHugePageBlocks = true;
#else
inline constexpr bool kHugePageBlocks = false;
#endif

// The size of a huge page on this platform.
inline constexpr size_t kHugePageBytes = size_t{2} * 1024 * 1024;

// Blocks of at least this many bytes start on a huge-page boundary and fill whole huge pages
// where kHugePageBlocks holds.
inline constexpr size_t kHugeBlockMinimum = kHugePageBytes / 4;

// A zeroed block of bytes pixels' worth of memory (at least one byte), released with std::free,
// or null when the memory cannot be had. Where kHugePageBlocks holds, a block of
// kHugeBlockMinimum bytes or more is offered huge pages, so that its first touch costs a few page
// faults instead of one per 4 KiB page.
void* allocatePixelBlock(size_t bytes);

}  // namespace kiv::video

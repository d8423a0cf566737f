// kiv/pixel_memory.cpp: where the engine's pixel blocks come from: huge pages on Linux, the plain
// zeroing allocator elsewhere.
#include "kiv/pixel_memory.h"

#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kiv::video {

void* allocatePixelBlock(size_t bytes) {
    // calloc of zero bytes may give null; one byte keeps that apart from a real failure.
    if (!kHugePageBlocks || bytes < kHugeBlockMinimum) return std::calloc(1, bytes > 0 ? bytes : 1);
#ifdef __linux__
    // The first touch of fresh memory is the largest cost of the start-up: a window-sized picture
    // is 900 small pages, each its own fault, but only two huge ones. The block is rounded up to
    // whole huge pages so that none of it shares a huge page with other data.
    const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    if (rounded < bytes) return nullptr;
    void* block = std::aligned_alloc(kHugePageBytes, rounded);
    if (block == nullptr) return nullptr;
    // Only advice: where huge pages are turned off the block still works with small ones.
    madvise(block, rounded, MADV_HUGEPAGE);
    // Unlike calloc's, aligned_alloc's memory may come back from an earlier block. Dropping the
    // block's pages zeroes it without touching it, so a picture whose data fails early never makes
    // its pixels resident; where they cannot be dropped they are cleared by hand.
    if (madvise(block, rounded, MADV_DONTNEED) != 0) std::memset(block, 0, bytes);
    return block;
#else
    return nullptr;
#endif
}

}  // namespace kiv::video

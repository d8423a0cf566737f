// tests/kiv/disk_output.h: what SDL's disk audio driver wrote, read once the device is closed, and
// where the mixer's count starts in it. The device may write a buffer or two of silence while it
// opens, before the mixer counts any: the lead is what the file holds beyond the count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kiv/audio.h"

namespace fourfall::test {

struct DiskOutput {
    std::vector<int16_t> samples;  // left and right in turn
    uint64_t lead = 0;             // the frames before the count's first
};

// Reads the file the closed device wrote. A lead that is not a whole number of buffers, or is more
// than four, fails the test.
inline DiskOutput readDiskOutput(const std::filesystem::path& file, uint64_t bufferFrames) {
    DiskOutput out;
    std::ifstream in(file, std::ios::binary);
    out.samples.resize(std::filesystem::file_size(file) / 2);
    in.read(reinterpret_cast<char*>(out.samples.data()),
            static_cast<std::streamsize>(out.samples.size() * 2));
    const uint64_t frames = out.samples.size() / 2;
    const uint64_t mixed = kiv::audio::mixed_frames();
    EXPECT_GE(frames, mixed);
    out.lead = frames >= mixed ? frames - mixed : 0;
    EXPECT_EQ(out.lead % bufferFrames, 0u)
        << "the file holds " << out.lead << " frames beyond the count";
    EXPECT_LE(out.lead, 4 * bufferFrames);
    return out;
}

}  // namespace fourfall::test

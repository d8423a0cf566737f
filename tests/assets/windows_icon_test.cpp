// tests/assets/windows_icon_test.cpp: the Windows icon file: its directory of images, and each
// image's pixels in the bitmap's order (blue, green, red, alpha; rows from the bottom up).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kiv/video.h"
#include "tools/windows_icon.h"

namespace {

uint32_t read16(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

uint32_t read32(const std::string& bytes, size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

TEST(WindowsIcon, ListsEachImageAndStoresItsPixelsBottomUpInBlueGreenRedAlpha) {
    kiv::video::Surface small;
    small.createSurface(2, 2, 4);
    // Top row: opaque red, half-transparent green; bottom row: blue, transparent black.
    small.buffer[0] = 0xff0000ffu;
    small.buffer[1] = 0x8000ff00u;
    small.buffer[2] = 0xffff0000u;
    small.buffer[3] = 0x00000000u;
    kiv::video::Surface large;
    large.createSurface(256, 256, 4);
    large.buffer[0] = 0xff332211u;  // the top left pixel: the first of the last row stored
    const std::string bytes = tools::windowsIconBytes({&small, &large});

    ASSERT_GE(bytes.size(), 6u + 2 * 16);
    EXPECT_EQ(read16(bytes, 0), 0u);
    EXPECT_EQ(read16(bytes, 2), 1u);  // an icon
    EXPECT_EQ(read16(bytes, 4), 2u);
    // Each image's bitmap: a 40-byte header, four bytes a pixel, a one-bit mask whose rows are
    // padded to four bytes.
    const uint32_t smallBytes = 40 + 2 * 2 * 4 + 4 * 2;
    const uint32_t largeBytes = 40 + 256 * 256 * 4 + 32 * 256;
    const struct {
        uint8_t side;
        uint32_t size, offset;
    } entries[] = {{2, smallBytes, 38}, {0, largeBytes, 38 + smallBytes}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const size_t at = 6 + 16 * k;
        EXPECT_EQ(uint8_t(bytes[at]), entries[k].side);  // 256 is written as 0
        EXPECT_EQ(uint8_t(bytes[at + 1]), entries[k].side);
        EXPECT_EQ(read16(bytes, at + 4), 1u);   // planes
        EXPECT_EQ(read16(bytes, at + 6), 32u);  // bits a pixel
        EXPECT_EQ(read32(bytes, at + 8), entries[k].size);
        EXPECT_EQ(read32(bytes, at + 12), entries[k].offset);
    }
    ASSERT_EQ(bytes.size(), 38u + smallBytes + largeBytes);

    const size_t header = 38;
    EXPECT_EQ(read32(bytes, header), 40u);
    EXPECT_EQ(read32(bytes, header + 4), 2u);
    EXPECT_EQ(read32(bytes, header + 8), 4u);  // the pixels and the mask, one above the other
    EXPECT_EQ(read16(bytes, header + 14), 32u);
    EXPECT_EQ(read32(bytes, header + 16), 0u);  // not compressed
    const std::string pixels = bytes.substr(header + 40, 16);
    const std::string expected(
        "\xff\x00\x00\xff"   // bottom row first: blue
        "\x00\x00\x00\x00"   // transparent black
        "\x00\x00\xff\xff"   // then the top row: red
        "\x00\xff\x00\x80",  // half-transparent green
        16);
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(bytes.substr(header + 56, 8), std::string(8, '\0'));  // the mask: all shown

    const size_t largeHeader = header + smallBytes;
    EXPECT_EQ(read32(bytes, largeHeader + 4), 256u);
    EXPECT_EQ(read32(bytes, largeHeader + 8), 512u);
    EXPECT_EQ(read32(bytes, largeHeader + 40 + 255 * 256 * 4), 0xff112233u);  // top row last
}

}  // namespace

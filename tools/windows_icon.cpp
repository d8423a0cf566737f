// tools/windows_icon.cpp: writes icon files. Each image is stored as a device-independent bitmap
// of 32 bits a pixel, the form every Windows version and every resource compiler reads: blue,
// green, red and alpha bytes, its rows from the bottom up, then the one-bit mask that the alpha
// makes unused, left all zero (opaque), its rows padded to four bytes.
#include "tools/windows_icon.h"

#include <cstdint>

namespace tools {
namespace {

void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The bytes of one row of the one-bit mask.
uint32_t maskRowBytes(int width) {
    return (static_cast<uint32_t>(width) + 31) / 32 * 4;
}

// The size of one image's bitmap: its header, its pixels and its mask.
uint32_t bitmapBytes(const kiv::video::Surface& image) {
    const auto side = static_cast<uint32_t>(image.width);
    return 40 + side * side * 4 + maskRowBytes(image.width) * side;
}

void putBitmap(std::string& out, const kiv::video::Surface& image) {
    const int side = image.width;
    // The header of the bitmap: its height counts the pixels and the mask, one above the other.
    put32(out, 40);
    put32(out, static_cast<uint32_t>(side));
    put32(out, static_cast<uint32_t>(side) * 2);
    put16(out, 1);   // planes
    put16(out, 32);  // bits a pixel
    put32(out, 0);   // not compressed
    put32(out, bitmapBytes(image) - 40);
    put32(out, 0);  // no resolution, no palette
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) {
            const uint32_t word = image.buffer[y * side + x];
            out += static_cast<char>((word >> 16) & 0xff);  // blue
            out += static_cast<char>((word >> 8) & 0xff);   // green
            out += static_cast<char>(word & 0xff);          // red
            out += static_cast<char>(word >> 24);           // alpha
        }
    out.append(static_cast<size_t>(maskRowBytes(side)) * static_cast<size_t>(side), '\0');
}

}  // namespace

std::string windowsIconBytes(const std::vector<const kiv::video::Surface*>& images) {
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const kiv::video::Surface* image : images) {
        // A side of 256 is written as 0, the one side that does not fit the byte.
        out += static_cast<char>(image->width & 0xff);
        out += static_cast<char>(image->height & 0xff);
        out += '\0';  // no palette
        out += '\0';  // reserved
        put16(out, 1);
        put16(out, 32);
        put32(out, bitmapBytes(*image));
        put32(out, offset);
        offset += bitmapBytes(*image);
    }
    for (const kiv::video::Surface* image : images) putBitmap(out, *image);
    return out;
}

}  // namespace tools

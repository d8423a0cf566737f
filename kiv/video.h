// kiv/video.h: the engine's one image type, its pixel colours, and the PNG/JPEG readers and
// writers.
#pragma once

#include <cstdint>
#include <string>

namespace kiv {

// The engine's error type: thrown by value when a Surface or the window cannot be had.
class Exception {
  public:
    explicit Exception(std::string text, std::string why = {})
        : message(std::move(text)), reason(std::move(why)) {}
    // The engine's own message, worded for the reader.
    std::string message;
    // What the media library or the system gave as the cause, when there is one; else empty.
    std::string reason;
};

// The exception of every allocation of pixels or glyph tables that fails.
inline Exception outOfMemory() {
    return Exception("Could not allocate Memory!");
}

namespace video {

// One pixel value: red, green, blue and alpha bytes, in this order in memory.
struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    Color() = default;
    // An opaque colour.
    Color(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue), a(255) {}

    // The four bytes as the word stored in a Surface pixel (red in the low byte).
    uint32_t value() const;
};

static_assert(sizeof(Color) == 4, "a Color is one pixel word");

// The opaque colour (r, g, b): alpha 255.
Color rgb(uint8_t r, uint8_t g, uint8_t b);

// Splits a colour into red, green and blue through the window's generic pixel format; only while
// the window is open.
void get_rgb(Color color, uint8_t* r, uint8_t* g, uint8_t* b);

// A block of 32-bit pixels in main memory: pixel (x, y) is word y * width + x, row 0 at the top.
struct Surface {
    int32_t owns_buffer = 1;
    uint32_t* buffer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixel_size = 0;

    Surface() = default;
    ~Surface();
    // A Surface owns its pixels; a copy would free them twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Moving takes the pixels along and leaves the Surface moved from empty and owning.
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;

    // Allocates width * height * pixel_size zeroed bytes and keeps them, releasing the pixels
    // it owned before; returns 1 or throws Exception("Could not allocate Memory!"), leaving the
    // Surface as it was.
    int createSurface(int width, int height, int pixel_size);

    // Writes the Surface as PNG or JPEG, chosen by ".png" or ".jpg" in the name; failures are
    // only reported on the error stream.
    void saveImage(const std::string& path) const;
};

// A new zero-filled 4-byte-per-pixel Surface on the free store; the caller deletes it.
Surface* newSurface(int width, int height);

// Results of loadImage besides 1 (read) and 0 (neither ".png" nor ".jpg" in the name).
enum ImageResult : int {
    ImageLoaded = 1,
    ImageUnknownKind = 0,
    ImageCannotOpen = -1,
    ImageNotPng = -2,
    ImagePngReadStruct = -3,
    ImagePngInfoStruct = -4,
    ImagePngHeaderError = -5,
    ImagePngDataError = -6,
    ImageMemoryNotPng = -9,
    // The JPEG decoder found the file corrupt or unsupported (such as 12-bit samples), or its
    // colour space cannot be turned into RGB; the Surface is left as it was.
    ImageJpegError = -10,
    // The picture's declared size is beyond what one load may take (more than 16384 pixels on a
    // side or 16 Mi pixels in all); nothing was allocated for it.
    ImageTooLarge = -11,
};

// Reads a PNG or JPEG file into an empty Surface; returns an ImageResult. Every pixel gets
// alpha 255. On failure the Surface is left as it was.
int loadImage(Surface& surface, const std::string& path);

// Reads a whole PNG file image held in memory (size bytes at data) into an empty Surface.
int loadImage(Surface& surface, const unsigned char* data, size_t size);

// A copy of text with every character lower-cased.
std::string lowercase(const std::string& text);

}  // namespace video
}  // namespace kiv

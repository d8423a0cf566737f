// kiv/image_png.cpp: reads PNG files and PNG data in memory into Surfaces and writes Surfaces as
// PNG.
//
// libpng reports errors by longjmp, so every decoder state that changes after setjmp lives in a
// plain record owned by the caller of the function that calls setjmp; no object with a destructor
// is alive across it, and the caller releases everything by hand on every path.
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/image_codecs.h"
#include "kiv/messages.h"
#include "kiv/video.h"

namespace kiv::video {

namespace {

// Ancillary chunks that carry text, colour profiles or suggested palettes, and may be large or
// compressed: the loader uses none of them, so libpng skips them instead of inflating and keeping
// them.
constexpr png_byte kSkippedChunks[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf";

// No chunk may be larger than this: libpng skips a larger ancillary chunk with a warning and
// refuses a larger critical one. The chunks it still reads need a few hundred bytes at most.
constexpr png_alloc_size_t kMaxPngChunkBytes = png_alloc_size_t{1024} * 1024;

// libpng keeps at most this many chunks of a kind it stores as a list.
constexpr png_uint_32 kMaxPngCachedChunks = 16;

// An internal result: memory for the decoded rows could not be had.
constexpr int kPngOutOfMemory = INT_MIN;

// PNG data held in memory; the position counts bytes after the 8-byte signature.
struct PngMemorySource {
    const unsigned char* data;
    size_t size;
    size_t position;
};

// Everything a PNG read owns; released by finishPngRead on every path.
struct PngRead {
    png_structp png;
    png_infop info;
    uint32_t* pixels;  // the decoded picture, already in the Surface's pixel words
    png_bytepp rows;   // height pointers into pixels
    int failure;       // the result an error reported by libpng now stands for
    png_uint_32 width;
    png_uint_32 height;
};

void readFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngMemorySource*>(png_get_io_ptr(png));
    const size_t left = source->size - 8 - source->position;
    // A request beyond the data is a broken file, reported like any other libpng error.
    if (count > left) png_error(png, "Read beyond the end of the PNG data");
    std::memcpy(out, source->data + 8 + source->position, count);
    source->position += count;
}

// libpng's messages, worded as its default handlers word them, go where the engine's load
// messages go; an error jumps back to the reader's setjmp.
void reportPngError(png_structp png, png_const_charp message) {
    reportMessage(std::string("libpng error: ") + (message != nullptr ? message : "undefined") +
                  "\n");
    png_longjmp(png, 1);
}

void reportPngWarning(png_structp /*png*/, png_const_charp message) {
    reportMessage(std::string("libpng warning: ") + message + "\n");
}

// Bounds what libpng may spend on a file before it has seen the picture's size.
void limitPngResources(png_structp png) {
    // The picture's size is judged against the budget after the header, with its own result;
    // libpng's own side limit is lifted to the largest side a PNG can declare, so that a very
    // wide picture is refused for the same reason and with the same result as any other.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, kMaxPngCachedChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                int(sizeof kSkippedChunks / 5));
}

// Asks libpng for 8-bit RGBA rows whatever the file holds, so that each row is already a row of
// pixel words: red, green, blue, then alpha or a filler byte.
void requestRgbaRows(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Reads header and image into read->pixels; the stream has already passed its signature.
int decodePng(PngRead* read) {
    if (setjmp(png_jmpbuf(read->png)) != 0) return read->failure;
    read->failure = ImagePngHeaderError;
    png_set_sig_bytes(read->png, 8);
    limitPngResources(read->png);
    png_read_info(read->png, read->info);
    read->width = png_get_image_width(read->png, read->info);
    read->height = png_get_image_height(read->png, read->info);
    if (!fitsImageBudget(read->width, read->height)) return ImageTooLarge;
    requestRgbaRows(read->png, read->info);
    const size_t rowBytes = png_get_rowbytes(read->png, read->info);
    if (png_get_bit_depth(read->png, read->info) != 8 ||
        png_get_channels(read->png, read->info) != 4 || rowBytes != read->width * size_t{4})
        png_error(read->png, "Rows cannot be turned into 8-bit RGBA");

    read->failure = ImagePngDataError;
    read->pixels = allocatePixels(read->width, read->height);
    read->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * read->height));
    if (read->pixels == nullptr || read->rows == nullptr) return kPngOutOfMemory;
    for (png_uint_32 y = 0; y < read->height; ++y)
        read->rows[y] = reinterpret_cast<png_bytep>(read->pixels + size_t{y} * read->width);
    png_read_image(read->png, read->rows);
    return ImageLoaded;
}

// Any alpha in the file is dropped: every pixel the loader gives is opaque.
void makeOpaque(uint32_t* pixels, size_t count) {
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (size_t i = 0; i < count; ++i) bytes[i * 4 + 3] = 0xFF;
}

// Runs a read whose source (file or memory) the caller has already given to read->png, releases
// libpng's structures and, on success only, fills the Surface.
int finishPngRead(Surface& surface, PngRead* read) {
    const int result = decodePng(read);
    png_destroy_read_struct(&read->png, &read->info, nullptr);
    std::free(read->rows);
    if (result != ImageLoaded) {
        std::free(read->pixels);
        if (result == kPngOutOfMemory) throw outOfMemory();
        return result;
    }
    makeOpaque(read->pixels, size_t{read->width} * read->height);
    adoptPixels(surface, read->pixels, read->width, read->height);
    return ImageLoaded;
}

// Makes libpng's read structures; 0 or the result code of the failure.
int startPngRead(PngRead* read) {
    read->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngError, reportPngWarning);
    if (read->png == nullptr) return ImagePngReadStruct;
    read->info = png_create_info_struct(read->png);
    if (read->info == nullptr) {
        png_destroy_read_struct(&read->png, nullptr, nullptr);
        return ImagePngInfoStruct;
    }
    return 0;
}

}  // namespace

int loadPng(Surface& surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return ImageCannotOpen;
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return ImageNotPng;
    }
    PngRead read{};
    if (const int failure = startPngRead(&read); failure != 0) {
        std::fclose(file);
        return failure;
    }
    png_init_io(read.png, file);
    int result;
    try {
        result = finishPngRead(surface, &read);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return result;
}

int loadImage(Surface& surface, const unsigned char* data, size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        reportMessage("Not a valid png file\n");
        return ImageMemoryNotPng;
    }
    PngRead read{};
    if (const int failure = startPngRead(&read); failure != 0) return failure;
    PngMemorySource source{data, size, 0};
    png_set_read_fn(read.png, &source, readFromMemory);
    return finishPngRead(surface, &read);
}

namespace {

// Everything a PNG write owns; released by the caller of encodePng on every path.
struct PngWrite {
    png_structp png;
    png_infop info;
};

// Writes the Surface's words unchanged as RGBA rows: red, green, blue and its own alpha byte.
bool encodePng(PngWrite* write, const Surface* surface, FILE* file) {
    if (setjmp(png_jmpbuf(write->png)) != 0) return false;
    png_init_io(write->png, file);
    png_set_IHDR(write->png, write->info, png_uint_32(surface->width), png_uint_32(surface->height),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write->png, write->info);
    // A pixel word holds its bytes in the order red, green, blue, alpha: already a PNG row.
    const auto* bytes = reinterpret_cast<png_const_bytep>(surface->buffer);
    for (int y = 0; y < surface->height; ++y)
        png_write_row(write->png, bytes + size_t(y) * size_t(surface->width) * 4);
    png_write_end(write->png, nullptr);
    return true;
}

}  // namespace

void savePng(const Surface& surface, const std::string& path) {
    PngWrite write{};
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png != nullptr) write.info = png_create_info_struct(write.png);
    // A file that cannot be created is a failure to start, like missing libpng structures.
    FILE* file = write.info != nullptr ? std::fopen(path.c_str(), "wb") : nullptr;
    if (file == nullptr) {
        png_destroy_write_struct(&write.png, &write.info);
        std::fputs("Error png.\n", stderr);
        return;
    }
    bool written = encodePng(&write, &surface, file);
    png_destroy_write_struct(&write.png, &write.info);
    // Data still buffered is written by fclose; a failure there is a failed write too.
    if (std::fclose(file) != 0) written = false;
    if (!written) {
        std::fputs("Error has occoured\n", stderr);
        // A half-written picture would only be found broken later.
        std::remove(path.c_str());
    }
}

}  // namespace kiv::video

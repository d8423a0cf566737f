// kiv/image_jpeg.cpp: reads JPEG files into Surfaces and writes Surfaces as JPEG.
//
// libjpeg's standard error handler ends the process; ours prints libjpeg's message and jumps
// back, so a corrupt or unsupported file becomes a failure code. All state that changes after
// setjmp lives in a plain record owned by the caller of the function that calls setjmp, and no
// object with a destructor is alive across it.
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "kiv/image_codecs.h"
#include "kiv/messages.h"
#include "kiv/video.h"

namespace kiv::video {

namespace {

// An internal result: memory for the decoded picture could not be had.
constexpr int kJpegOutOfMemory = INT_MIN;

// What libjpeg may allocate for itself beyond the picture: a progressive file keeps every
// coefficient of the picture, two bytes per sample, so the largest picture within the budget
// (16 Mi pixels, three full-size components) needs 96 MB.
constexpr long kMaxJpegDecoderBytes = 128L * 1024 * 1024;

// A progressive file may repeat its scans without end, and each scan is a pass over the whole
// picture. Ordinary progressive files have about ten scans, and libjpeg's encoder takes at most
// 100 in a scan script; a file with more is refused, so that the largest picture still loads in
// well under two seconds.
constexpr int kMaxJpegScans = 100;

struct JpegErrorManager {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole record
    std::jmp_buf jump;
};

// libjpeg's own messages, in its own words, go where the engine's load messages go.
void outputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    reportMessage(std::string(text) + "\n");
}

[[noreturn]] void jumpOnError(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Called by libjpeg as it goes through the file; stops at the first scan beyond the limit.
void limitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxJpegScans) return;
    reportMessage("Too many scans in JPEG file\n");
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Everything a JPEG read owns; released by loadJpeg on every path.
struct JpegRead {
    jpeg_decompress_struct info;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
    bool created;
    uint32_t* pixels;  // the decoded picture, already in the Surface's pixel words
    uint32_t width;
    uint32_t height;
};

int decodeJpeg(JpegRead* read, FILE* file) {
    read->info.err = jpeg_std_error(&read->error.manager);
    read->error.manager.error_exit = jumpOnError;
    read->error.manager.output_message = outputMessage;
    if (setjmp(read->error.jump) != 0) return ImageJpegError;
    read->created = true;  // a half-made object is still safe to destroy
    jpeg_create_decompress(&read->info);
    read->info.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    read->progress.progress_monitor = limitScans;
    read->info.progress = &read->progress;
    jpeg_stdio_src(&read->info, file);
    jpeg_read_header(&read->info, TRUE);
    // The declared size is judged before libjpeg allocates anything for the picture.
    if (!fitsImageBudget(read->info.image_width, read->info.image_height)) return ImageTooLarge;
    // Grey pictures are widened to red, green, blue; CMYK and YCCK cannot be, and libjpeg refuses
    // them here with its own message. The fourth byte libjpeg writes is an opaque alpha, so each
    // scanline is a row of pixel words.
    read->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&read->info);
    read->width = read->info.output_width;
    read->height = read->info.output_height;
    read->pixels = allocatePixels(read->width, read->height);
    if (read->pixels == nullptr) return kJpegOutOfMemory;
    // Each scanline is decoded straight into its row of the picture. A file that ends early
    // leaves libjpeg's warning and the rows it makes up for the missing data.
    while (read->info.output_scanline < read->info.output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(read->pixels +
                                               size_t{read->info.output_scanline} * read->width);
        jpeg_read_scanlines(&read->info, &row, 1);
    }
    jpeg_finish_decompress(&read->info);
    return ImageLoaded;
}

// Everything a JPEG write owns; released by saveJpeg on every path.
struct JpegWrite {
    jpeg_compress_struct info;
    JpegErrorManager error;
    bool created;
};

bool encodeJpeg(JpegWrite* write, const Surface* surface, FILE* file) {
    write->info.err = jpeg_std_error(&write->error.manager);
    write->error.manager.error_exit = jumpOnError;
    if (setjmp(write->error.jump) != 0) return false;
    write->created = true;
    jpeg_create_compress(&write->info);
    jpeg_stdio_dest(&write->info, file);
    write->info.image_width = JDIMENSION(surface->width);
    write->info.image_height = JDIMENSION(surface->height);
    write->info.input_components = 3;
    write->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&write->info);
    jpeg_start_compress(&write->info, TRUE);
    // The row comes from libjpeg's own pool, so it is released with the compression object.
    JSAMPARRAY row =
        (*write->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&write->info), JPOOL_IMAGE,
                                         JDIMENSION(surface->width) * 3, 1);
    while (write->info.next_scanline < write->info.image_height) {
        const uint32_t* words =
            surface->buffer + size_t(write->info.next_scanline) * surface->width;
        for (int x = 0; x < surface->width; ++x) {
            // Bytes 0, 1 and 2 of a pixel word are red, green and blue; alpha is dropped.
            const auto* bytes = reinterpret_cast<const unsigned char*>(words + x);
            row[0][x * 3 + 0] = bytes[0];
            row[0][x * 3 + 1] = bytes[1];
            row[0][x * 3 + 2] = bytes[2];
        }
        jpeg_write_scanlines(&write->info, row, 1);
    }
    jpeg_finish_compress(&write->info);
    return true;
}

}  // namespace

int loadJpeg(Surface& surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return ImageCannotOpen;
    JpegRead read{};
    const int result = decodeJpeg(&read, file);
    if (read.created) jpeg_destroy_decompress(&read.info);
    std::fclose(file);
    if (result != ImageLoaded) {
        std::free(read.pixels);
        if (result == kJpegOutOfMemory) throw outOfMemory();
        return result;
    }
    adoptPixels(surface, read.pixels, read.width, read.height);
    return ImageLoaded;
}

void saveJpeg(const Surface& surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    JpegWrite write{};
    bool written = encodeJpeg(&write, &surface, file);
    if (write.created) jpeg_destroy_compress(&write.info);
    if (std::fclose(file) != 0) written = false;
    // libjpeg has already said what went wrong; a half-written picture is not left behind.
    if (!written) std::remove(path.c_str());
}

}  // namespace kiv::video

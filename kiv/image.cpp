// kiv/image.cpp: picks the image format from a file's name and moves decoded pixels into Surfaces.
#include <cctype>

#include "kiv/image_codecs.h"
#include "kiv/pixel_memory.h"
#include "kiv/video.h"

namespace kiv::video {

namespace {

enum class ImageKind { Unknown, Png, Jpeg };

// The name is searched, not its ending tested, and ".png" wins: "a.png.jpg" is a PNG.
ImageKind kindOf(const std::string& path) {
    const std::string name = lowercase(path);
    if (name.find(".png") != std::string::npos) return ImageKind::Png;
    if (name.find(".jpg") != std::string::npos) return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

}  // namespace

std::string lowercase(const std::string& text) {
    std::string result = text;
    // tolower is defined only for values of unsigned char; bytes above 127 must not go in negative.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

int loadImage(Surface& surface, const std::string& path) {
    switch (kindOf(path)) {
        case ImageKind::Png:
            return loadPng(surface, path);
        case ImageKind::Jpeg:
            return loadJpeg(surface, path);
        case ImageKind::Unknown:
            break;
    }
    return ImageUnknownKind;
}

void Surface::saveImage(const std::string& path) const {
    switch (kindOf(path)) {
        case ImageKind::Png:
            savePng(*this, path);
            break;
        case ImageKind::Jpeg:
            saveJpeg(*this, path);
            break;
        case ImageKind::Unknown:
            break;
    }
}

uint32_t* allocatePixels(uint32_t width, uint32_t height) {
    // Like createSurface's, one zeroed block.
    return static_cast<uint32_t*>(allocatePixelBlock(size_t(width) * size_t(height) * 4));
}

void adoptPixels(Surface& surface, uint32_t* pixels, uint32_t width, uint32_t height) {
    surface.width = int32_t(width);
    surface.height = int32_t(height);
    surface.pixel_size = 4;
    surface.buffer = pixels;
}

}  // namespace kiv::video

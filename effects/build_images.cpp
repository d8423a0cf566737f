// effects/build_images.cpp: reading the list of effect pictures and scaling each to the window.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "effects/zorn.h"
#include "kiv/messages.h"

namespace {

using kiv::video::Surface;

constexpr int kPictureCount = 4;

// Reads the list file's entries, as many as the pictures need. Every read line is an entry, even
// the empty one that follows a final line feed; a carriage return stays part of its name.
std::vector<std::string> readEntries(std::istream& in) {
    std::vector<std::string> entries;
    do {
        std::string line;
        std::getline(in, line);
        entries.push_back(std::move(line));
    } while (in.good() && entries.size() < kPictureCount);
    return entries;
}

// Nearest-neighbour scaling: every destination pixel takes the source pixel its position falls
// on, all four bytes, with no filtering. The products are taken in 64 bits so that no picture
// size can make them overflow. Along a row the source column x * sw / dw is carried from one
// pixel to the next as quotient and remainder, so the start-up pays no division per pixel.
void scaleInto(const Surface& from, Surface& to) {
    if (from.buffer == nullptr || from.width < 1 || from.height < 1) return;
    // A destination without width or height has no pixel to fill (and no column step to divide).
    if (to.width < 1 || to.height < 1) return;
    const int64_t sw = from.width, sh = from.height;
    const int64_t dw = to.width, dh = to.height;
    const int64_t step = sw / dw, stepRemainder = sw % dw;
    for (int64_t y = 0; y < dh; ++y) {
        const uint32_t* sourceRow = from.buffer + (y * sh / dh) * sw;
        uint32_t* row = to.buffer + y * dw;
        int64_t column = 0, remainder = 0;
        for (int64_t x = 0; x < dw; ++x) {
            row[x] = sourceRow[column];
            column += step;
            remainder += stepRemainder;
            if (remainder >= dw) {
                ++column;
                remainder -= dw;
            }
        }
    }
}

}  // namespace

bool zorn::buildImages(const std::string& listPath, int width, int height) {
    // A directory opens like a file but reads as nothing; it is no list either.
    std::error_code error;
    std::ifstream list;
    if (!std::filesystem::is_directory(listPath, error)) list.open(listPath);
    if (!list.is_open()) {
        kiv::video::reportMessage("Error opening list file: " + listPath + "\n");
        return false;
    }
    const std::vector<std::string> entries = readEntries(list);
    list.close();
    if (entries.size() < kPictureCount) {
        kiv::video::reportMessage("Error four images are required\n");
        return false;
    }
    for (int k = 0; k < kPictureCount; ++k) {
        Surface picture;
        if (kiv::video::loadImage(picture, entries[k]) != kiv::video::ImageLoaded) {
            kiv::video::reportMessage("Error could not load image: " + entries[k] + "\n");
            return false;
        }
        delete images[k].surface;
        images[k].surface = nullptr;  // a failed allocation below must not leave it dangling
        images[k].surface = kiv::video::newSurface(width, height);
        scaleInto(picture, *images[k].surface);
    }
    // The effects work on window-sized pictures from the first frame on; Morph's scratch is made
    // now, with the pictures, rather than in the first frame.
    sizeMorphScratch(width, height);
    return true;
}

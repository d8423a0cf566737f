// effects/zorn.h: the effects object: four window-sized effect pictures, the mixing weight, and
// the pixel effects that rewrite a picture in place once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kiv/video.h"

// The owner of one effect picture.
struct zornImage {
    kiv::video::Surface* surface = nullptr;

    zornImage() = default;
    ~zornImage() { delete surface; }
    zornImage(const zornImage&) = delete;
    zornImage& operator=(const zornImage&) = delete;
    // Moving hands the picture over; the image moved from has none.
    zornImage(zornImage&& other) noexcept : surface(std::exchange(other.surface, nullptr)) {}
    zornImage& operator=(zornImage&& other) noexcept {
        if (this != &other) {
            delete surface;
            surface = std::exchange(other.surface, nullptr);
        }
        return *this;
    }
};

// The pictures and parameters the pixel effects work with; one object serves the program.
class zorn {
  public:
    // The effect pictures; like any array they are destroyed from the last to the first.
    std::array<zornImage, 4> images;
    // Added to blendFactor after every pass that mixes in the effect pictures.
    float blendStep = 0.1f;
    // The weight with which the effect pictures are mixed in.
    float blendFactor = 1.0f;
    // Loads the first four pictures named, one per line, in the list file at listPath and scales
    // each to width x height into images 0 to 3. On failure it writes its message to the error
    // stream (through kiv::video::reportMessage, like the loads' own messages) and returns false;
    // the program cannot run its screens without the pictures.
    bool buildImages(const std::string& listPath, int width, int height);

    // Smears the picture toward its lower right neighbours, darkens it, and lets dark areas
    // flicker; three random draws per pixel.
    void Morph(kiv::video::Surface* s);

    // Makes Morph's scratch for pictures of width x height now, so that the first frame that
    // smears one allocates nothing: buildImages does it for the window's size, at start-up.
    void sizeMorphScratch(int width, int height);

    // Moves the picture one pixel up and to the left while adding the first effect picture,
    // weighted by blendFactor; then blendFactor grows by blendStep.
    void ShiftPixels(kiv::video::Surface* s);

    // Replaces the picture's colours with a mix of the effect pictures, one random picture per
    // pixel; then blendFactor grows by blendStep.
    void ColorBlend(kiv::video::Surface* s);

    // The bytes of scratch the effects hold now.
    size_t scratchBytes() const;

  private:
    // Scratch the effects keep from frame to frame, so that once sized they allocate nothing:
    // Morph's random picks, one byte per pixel, and a batch of draws (three per row for Morph,
    // one per column for ColorBlend).
    std::vector<uint8_t> morphPicks_;
    std::vector<int> draws_;
};

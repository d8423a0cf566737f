// effects/zorn.h: the effects object: four window-sized effect pictures, the mixing weight, and
// the pixel effects that rewrite a picture in place once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effects/pass_helper.h"
#include "kiv/random.h"
#include "kiv/video.h"

namespace zorn_lanes {
struct Kernels;
}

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

    // Makes the effects' scratch for pictures of width x height now, so that the first frame
    // allocates nothing: buildImages does it for the window's size, at start-up.
    void sizeMorphScratch(int width, int height);

    // Moves the picture one pixel up and to the left while adding the first effect picture,
    // weighted by blendFactor; then blendFactor grows by blendStep. Given shown, it also writes
    // the picture into shown's top-left corner, each pixel as it is made, so that each thread
    // writes the rows it makes; a picture that has no pixels or does not fit into shown is not
    // written there, and shown keeps what it holds.
    void ShiftPixels(kiv::video::Surface* s, kiv::video::Surface* shown = nullptr);

    // Replaces the picture's colours with a mix of the effect pictures, one random picture per
    // pixel; then blendFactor grows by blendStep. Given shown, it writes the picture there as
    // ShiftPixels does.
    void ColorBlend(kiv::video::Surface* s, kiv::video::Surface* shown = nullptr);

    // Runs part(work, 0) and part(work, 1), the second on the helper thread where a pass over a
    // picture of pixels pixels would be split, and returns when both are done: other work on a
    // whole frame (presentation) shares the passes' threads this way.
    void inHalves(void (*part)(void* work, int half), void* work, size_t pixels);

    // The bytes of scratch the effects hold now.
    size_t scratchBytes() const;

    // Chooses how the passes spread their work: over vector lanes of width pixels (4, 8 where the
    // processor has AVX2, or 0 for the widest it has) and over threads threads (1, 2, or 0 for a
    // second thread where the machine has a second processor and a picture is large enough to
    // gain from it; 2 splits every picture that can be split). Returns false, changing nothing,
    // for a width or thread count that cannot be had. The first pass starts the second thread;
    // it lives as long as the object, waiting between passes.
    bool spread(int width, int threads);

    // The vector width the passes use.
    int laneWidth() const;

  private:
    struct CachedJump {
        uint64_t steps = 0;
        kiv::random::Jump jump;
    };

    const zorn_lanes::Kernels& kernels();
    // Whether a pass over pixels pixels is split with the second thread (starting it if need be).
    bool splits(size_t pixels);
    // The jump of steps draws, made once and kept for the frames that follow.
    const kiv::random::Jump& jumpOf(uint64_t steps);
    // Morph's lane ring for the band of rows of part 0 or 1, on a cache line inside lanes_.
    uint32_t* laneRing(int cols, int part);
    // A copy of row `row` of s as it is before a pass that splits there: the upper part's last
    // row reads the lower part's first as it was, while the other thread rewrites it.
    const uint32_t* rowAsItWas(const kiv::video::Surface& s, int row);
    void generalShiftPixels(kiv::video::Surface* s);
    void generalColorBlend(kiv::video::Surface* s);

    // Scratch the effects keep from frame to frame, so that once sized they allocate nothing:
    // Morph's lanes, one per column; the row at the edge of the two threads' parts as it was
    // before a pass; a row of draws for the rare pictures that the lanes do not cover.
    std::vector<uint32_t> lanes_;
    std::vector<uint32_t> boundary_;
    std::vector<int> draws_;
    const zorn_lanes::Kernels* kernels_ = nullptr;
    int threads_ = 0;
    std::array<CachedJump, 8> jumps_;
    size_t nextJump_ = 0;
    zornHelper helper_;
};

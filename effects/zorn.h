// effects/zorn.h: the effects object: four window-sized effect pictures and the mixing weight.
#pragma once

#include "kiv/video.h"

// The owner of one effect picture.
struct zornImage {
    kiv::video::Surface* surface = nullptr;

    zornImage() = default;
    ~zornImage() { delete surface; }
    zornImage(const zornImage&) = delete;
    zornImage& operator=(const zornImage&) = delete;
};

// The pictures and parameters the pixel effects work with; one object serves the program.
class zorn {
  public:
    // The effect pictures; like any array they are destroyed from the last to the first.
    zornImage images[4];
    // Added to blendFactor after every pass that mixes in the effect pictures.
    float blendStep = 0.1f;
    // The weight with which the effect pictures are mixed in.
    float blendFactor = 1.0f;
};

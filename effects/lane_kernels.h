// effects/lane_kernels.h: the inner loops of the pixel effects, written once for any vector width
// and made for each width the processor can run (effects/lane_kernels.cpp): four pixels a vector
// with SSE2 and WebAssembly SIMD, eight with AVX2. Each works on a part of a pass, so that two
// threads can share a pass; the random draws come from lanes of the generator, one lane per
// column (Morph) or per band of pixels (ColorBlend), started at their places by jumping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kiv/random.h"

namespace zorn_lanes {

// Morph over columns [begin, end) of rows rows that start at pixels, in a picture of width pixels
// a row with at least two more rows below them; the lane of column c is lane c of ring, started
// at that column's draw for the part's first row.
struct MorphPart {
    uint32_t* pixels;
    int width, rows;
    int begin, end;
    uint32_t* ring;
    size_t stride;
    // The row below the part's last row as it was before the pass, when another thread rewrites
    // that row meanwhile; null when the row is not written during the part.
    const uint32_t* lastBelow;
};

// ShiftPixels over rows [begin, end) of a picture of width pixels a row (at least 3), with an
// effect picture of pictureWidth pixels a row that covers every pixel the part writes.
struct ShiftPart {
    uint32_t* pixels;
    const uint32_t* picture;
    int width, pictureWidth;
    int begin, end;
    float weight;
    // Row end as it was before the pass, when another thread rewrites it meanwhile; or null.
    const uint32_t* boundary;
    // Where each row goes as well as it is made, shownWidth pixels a row; or null.
    uint32_t* shown;
    int shownWidth;
};

// ColorBlend over pixels [begin, end) of a picture whose effect pictures all have its width and
// at least its height; first is where the generator stands for pixel begin's draw.
struct BlendPart {
    uint32_t* pixels;
    const uint32_t* pictures[4];
    size_t begin, end;
    float weight;
    kiv::random::Position first;
    // The jumps of one band (kBlendBand draws) and of the bands of the other lanes of a stretch.
    kiv::random::Jump band, others;
    // Where each pixel goes as well once it is done, at its own index (a surface of the picture's
    // width); or null.
    uint32_t* shown;
};

// How many pixels each lane of a ColorBlend part makes before it moves on: the lanes make the
// picks of a stretch of lanes x kBlendBand pixels, each one band, and then jump to their bands in
// the next stretch. Short bands keep the picks in the nearest cache; long ones make the jumps
// rare.
constexpr size_t kBlendBand = 2048;

// The loops of one vector width.
struct Kernels {
    int width;
    void (*morph)(const MorphPart&);
    void (*shift)(const ShiftPart&);
    void (*blend)(const BlendPart&);
};

// The loops four pixels wide: every processor the program runs on has them.
const Kernels& narrowKernels();

// Whether the processor running the program has AVX2.
bool processorHasAvx2();

// The widest loops a processor with AVX2 or without it can run; by default the running one's.
const Kernels& widestKernels(bool avx2 = processorHasAvx2());

// The loops of a width (4 or 8), or null where a processor with AVX2 or without it cannot run
// them; by default the running one.
const Kernels* kernelsOfWidth(int width, bool avx2 = processorHasAvx2());

}  // namespace zorn_lanes

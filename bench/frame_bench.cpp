// bench/frame_bench.cpp: what every frame and every tick costs, at the program's window size with
// its generated pictures: the random draws, each pixel effect beside its plain reference, whole
// frames of the three screens, presentation, the status line and a tick of the four fields.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "app/resources.h"
#include "app/screens.h"
#include "effects/reference_effects.h"
#include "game/score.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "render/layout.h"
#include "render/text.h"
#include "render/window.h"

namespace {

using namespace fourfall;
using kiv::video::Surface;

// A copy of the start picture at the window's size: what the effects work on.
std::unique_ptr<Surface> startPicture() {
    std::unique_ptr<Surface> s(kiv::video::newSurface(windowWidth, windowHeight));
    const Surface& start = assets.startBackground;
    const Rect area{0, 0, std::min(windowWidth, start.width), std::min(windowHeight, start.height)};
    if (start.buffer != nullptr) copyRect(start, area, *s, 0, 0);
    return s;
}

// A game whose fields are half full in a pattern of colours that never matches, so a tick finds
// nothing to clear and the board stays as it is from one iteration to the next.
void halfFullBoard() {
    kiv::random::seed(5);
    const FieldSizes sizes = fieldSizes(windowWidth, windowHeight);
    game.newGame(sizes.columns, sizes.rows, sizes.sideColumns, sizes.sideRows);
    for (brel::Grid& grid : game.grids)
        for (uint32_t c = 0; c < grid.columns; ++c)
            for (uint32_t r = grid.rows / 2; r < grid.rows; ++r)
                grid.cells[c][r].color = 1 + (c % 2) + 2 * (r % 2) + (c % 4 >= 2 ? 4 : 0);
    game.setActive(1);
}

void BM_Rand(benchmark::State& state) {
    kiv::random::seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(kiv::random::next());
}
BENCHMARK(BM_Rand);

void BM_StdRand(benchmark::State& state) {
    std::srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(std::rand());
}
BENCHMARK(BM_StdRand);

// A jump of a frame's worth of draws: made afresh (the polynomial power), and applied.
void BM_JumpMake(benchmark::State& state) {
    uint64_t steps = 2752596;
    for (auto _ : state) benchmark::DoNotOptimize(kiv::random::Jump(steps++));
}
BENCHMARK(BM_JumpMake);

void BM_JumpApply(benchmark::State& state) {
    kiv::random::seed(1);
    const kiv::random::Jump jump(2752596);
    kiv::random::Position at = kiv::random::position();
    for (auto _ : state) {
        at = jump(at);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_JumpApply);

// A frame's Morph draws (3 per pixel) in one run, from one lane (one value after another), 8 and
// 64 lanes.
void BM_FillLanes(benchmark::State& state) {
    const size_t count = size_t{3} * (windowWidth - 2) * (windowHeight - 2);
    std::vector<int> out(count);
    kiv::random::seed(1);
    const size_t lanes = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        kiv::random::fill_lanes(out.data(), count, lanes);
        benchmark::DoNotOptimize(out[count - 1]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_FillLanes)->Arg(1)->Arg(8)->Arg(64);

// One pass of an effect over the start picture, with the weight it has after a key release.
template <typename Pass>
void runEffect(benchmark::State& state, Pass pass) {
    std::unique_ptr<Surface> s = startPicture();
    zorn& fx = assets.effects;
    fx.blendStep = 0.1f;
    for (auto _ : state) {
        fx.blendFactor = 1.0f;
        pass(fx, s.get());
        benchmark::DoNotOptimize(s->buffer[0]);
    }
}

// The effects as the program runs them take the widest lanes the processor has and a second
// thread; the benchmarks' first argument is the number of threads, the second the lanes' width.
void spreadEffects(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int width = state.range(1);
    if (!assets.effects.spread(width, threads)) state.SkipWithError("no such width or threads");
    state.SetLabel(std::to_string(threads) + " thread" + (threads > 1 ? "s, " : ", ") +
                   std::to_string(assets.effects.laneWidth()) + " lanes");
}

void spreads(benchmark::internal::Benchmark* b) {
    b->ArgNames({"threads", "width"});
    for (int threads : {1, 2}) b->Args({threads, 0});
    b->Args({1, 4});
}

void BM_Morph(benchmark::State& state) {
    spreadEffects(state);
    runEffect(state, [](zorn& fx, Surface* s) { fx.Morph(s); });
}
BENCHMARK(BM_Morph)->Apply(spreads)->UseRealTime();

void BM_MorphReference(benchmark::State& state) {
    runEffect(state, reference::Morph);
}
BENCHMARK(BM_MorphReference);

void BM_ShiftPixels(benchmark::State& state) {
    spreadEffects(state);
    runEffect(state, [](zorn& fx, Surface* s) { fx.ShiftPixels(s); });
}
BENCHMARK(BM_ShiftPixels)->Apply(spreads)->UseRealTime();

void BM_ShiftPixelsReference(benchmark::State& state) {
    runEffect(state, reference::ShiftPixels);
}
BENCHMARK(BM_ShiftPixelsReference);

void BM_ColorBlend(benchmark::State& state) {
    spreadEffects(state);
    runEffect(state, [](zorn& fx, Surface* s) { fx.ColorBlend(s); });
}
BENCHMARK(BM_ColorBlend)->Apply(spreads)->UseRealTime();

void BM_ColorBlendReference(benchmark::State& state) {
    runEffect(state, reference::ColorBlend);
}
BENCHMARK(BM_ColorBlendReference);

// The floors of memory traffic at the window's size: one picture read and written (Morph,
// ShiftPixels without its effect picture), and five read and one written (ColorBlend).
void BM_MemoryOnePicture(benchmark::State& state) {
    std::unique_ptr<Surface> s = startPicture();
    std::unique_ptr<Surface> t = startPicture();
    const size_t bytes = sizeof(uint32_t) * windowWidth * windowHeight;
    for (auto _ : state) {
        std::memcpy(t->buffer, s->buffer, bytes);
        benchmark::DoNotOptimize(t->buffer[0]);
        std::swap(s, t);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * bytes));
}
BENCHMARK(BM_MemoryOnePicture)->UseRealTime();

void BM_MemoryFivePictures(benchmark::State& state) {
    std::unique_ptr<Surface> s = startPicture();
    const zorn& fx = assets.effects;
    const size_t pixels = static_cast<size_t>(windowWidth) * windowHeight;
    const uint32_t* m[4];
    for (int k = 0; k < 4; ++k) m[k] = fx.images[k].surface->buffer;
    for (auto _ : state) {
        uint32_t* out = s->buffer;
        for (size_t i = 0; i < pixels; ++i)
            out[i] = (out[i] + m[0][i]) ^ (m[1][i] + m[2][i] + m[3][i]);
        benchmark::DoNotOptimize(s->buffer[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 6 * 4 * pixels));
}
BENCHMARK(BM_MemoryFivePictures)->UseRealTime();

void BM_Tick(benchmark::State& state) {
    halfFullBoard();
    for (auto _ : state) game.tick();
    state.counters["score"] = brel::score.score;  // stays 0: nothing matched
}
BENCHMARK(BM_Tick);

// The copy of a frame to the window, shared with the effects' threads as the program shares it.
void BM_PresentOnly(benchmark::State& state) {
    spreadEffects(state);
    if (kiv::system::init_system() != 1) {
        state.SkipWithError("no video");
        return;
    }
    sharePresentation();
    std::unique_ptr<Surface> screen(kiv::system::create_window(windowWidth, windowHeight));
    for (auto _ : state) kiv::system::copy_surface(*screen);
    kiv::system::share_presentation(nullptr);
    kiv::system::quit_system();
}
BENCHMARK(BM_PresentOnly)->Apply(spreads)->UseRealTime();

// Whole frames of one screen as the main loop draws them, without presenting.
void runFrames(benchmark::State& state, GameState screenState) {
    spreadEffects(state);
    std::unique_ptr<Surface> screen = startPicture();
    halfFullBoard();
    program.gameState = screenState;
    assets.effects.blendStep = 0.1f;
    for (auto _ : state) {
        assets.effects.blendFactor = 1.0f;
        drawFrame(*screen);
        benchmark::DoNotOptimize(screen->buffer[0]);
    }
}

void BM_StartFrame(benchmark::State& state) {
    runFrames(state, StartScreen);
}
BENCHMARK(BM_StartFrame)->Apply(spreads)->UseRealTime();

void BM_PlayingFrame(benchmark::State& state) {
    runFrames(state, Playing);
}
BENCHMARK(BM_PlayingFrame)->Apply(spreads)->UseRealTime();

void BM_GameOverFrame(benchmark::State& state) {
    runFrames(state, GameOver);
}
BENCHMARK(BM_GameOverFrame)->Apply(spreads)->UseRealTime();

void BM_StatusLine(benchmark::State& state) {
    std::unique_ptr<Surface> screen(kiv::video::newSurface(windowWidth, windowHeight));
    for (auto _ : state) {
        drawStatusLine(*screen, assets.font, 12, 345678, 910);
        benchmark::DoNotOptimize(screen->buffer[0]);
    }
}
BENCHMARK(BM_StatusLine);

}  // namespace

int main(int argc, char** argv) {
    // The pictures are found the way the program finds them, beside the program's directory,
    // from whatever directory and by whatever name the bench was started.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string resources = resourceDirectory(length > 0 ? self : (argc > 0 ? argv[0] : ""));
    if (chdir(resources.c_str()) != 0 || !loadAssets() ||
        assets.startBackground.buffer == nullptr) {
        std::cerr << "fourfall-bench: no generated pictures in " << resources << "\n";
        return 1;
    }
    // Each benchmark runs 1.5 seconds of processor time unless the command line says otherwise
    // (a later flag wins), so the whole run takes about a minute and the names stay plain.
    std::vector<char*> args(argv, argv + argc);
    char minTime[] = "--benchmark_min_time=1.5";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), minTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// bench/frame_bench.cpp: what every frame and every tick costs: drawing a frame of play,
// presenting it, the status line, and a tick of the four fields.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/assets.h"
#include "app/controller.h"
#include "app/screens.h"
#include "game/score.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "render/text.h"

namespace {

using namespace fourfall;

// A game whose fields are half full in a pattern of colours that never matches, so a tick finds
// nothing to clear and the board stays as it is from one iteration to the next.
void halfFullBoard() {
    kiv::random::seed(5);
    const FieldSizes sizes = fieldSizes(1280, 720);
    game.newGame(sizes.columns, sizes.rows, sizes.sideColumns, sizes.sideRows);
    for (brel::Grid& grid : game.grids)
        for (uint32_t c = 0; c < grid.columns; ++c)
            for (uint32_t r = grid.rows / 2; r < grid.rows; ++r)
                grid.cells[c][r].color = 1 + (c % 2) + 2 * (r % 2) + (c % 4 >= 2 ? 4 : 0);
    game.setActive(1);
    gameState = Playing;
}

void BM_PlayingFrame(benchmark::State& state) {
    std::unique_ptr<kiv::video::Surface> screen(kiv::video::newSurface(1280, 720));
    halfFullBoard();
    for (auto _ : state) {
        drawPlayingFrame(*screen);
        benchmark::DoNotOptimize(screen->buffer[0]);
    }
}
BENCHMARK(BM_PlayingFrame);

void BM_StatusLine(benchmark::State& state) {
    std::unique_ptr<kiv::video::Surface> screen(kiv::video::newSurface(1280, 720));
    for (auto _ : state) {
        drawStatusLine(*screen, assets.font, 12, 345678, 910);
        benchmark::DoNotOptimize(screen->buffer[0]);
    }
}
BENCHMARK(BM_StatusLine);

void BM_Tick(benchmark::State& state) {
    halfFullBoard();
    for (auto _ : state) game.tick();
    state.counters["score"] = brel::score.score;  // stays 0: nothing matched
}
BENCHMARK(BM_Tick);

void BM_Present(benchmark::State& state) {
    if (kiv::system::init_system() != 1) {
        state.SkipWithError("no video");
        return;
    }
    std::unique_ptr<kiv::video::Surface> screen(kiv::system::create_window(1280, 720));
    for (auto _ : state) kiv::system::copy_surface(*screen);
    kiv::system::quit_system();
}
BENCHMARK(BM_Present);

}  // namespace

int main(int argc, char** argv) {
    loadAssets();  // the font; pictures from the current directory, if any
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

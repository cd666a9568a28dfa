// How long a tick's picture takes, against the bare frame copy measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "assets/picture_sheet.h"
#include "engine/actors.h"
#include "engine/canvas.h"
#include "engine/saver_setup.h"
#include "engine/scratch_heap.h"
#include "settings/settings.h"

namespace {

void buildSaver(int width, int height, int count, uint32_t trail)
{
    tearDownSaver();
    setDefaultSettings(settings);
    settings.objNum = count;
    settings.mirage = trail;
    for (uint32_t& kind : settings.kindEnabled)
        kind = 1;
    setUpSaver(1234, width, height);
}

// The baseline: one copy of the background into the frame, nothing drawn.
void frameCopyOnly(benchmark::State& state)
{
    buildSaver(1024, 768, 1, 0);
    for (auto _ : state) {
        std::memcpy(canvas.framePixels, canvas.background, size_t(canvas.pitch) * canvas.height);
        benchmark::DoNotOptimize(canvas.framePixels[0]);
    }
}

void composeTick(benchmark::State& state)
{
    buildSaver(1024, 768, int(state.range(0)), uint32_t(state.range(1)));
    for (auto _ : state) {
        composeFrame();
        benchmark::DoNotOptimize(canvas.framePixels[0]);
    }
}

void unpackTheSheet(benchmark::State& state)
{
    for (auto _ : state) {
        destroyScratchHeap();
        benchmark::DoNotOptimize(unpackSheet());
    }
}

}  // namespace

BENCHMARK(frameCopyOnly);
BENCHMARK(composeTick)->Args({1, 0})->Args({20, 0})->Args({20, 1});
BENCHMARK(unpackTheSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

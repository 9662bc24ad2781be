// What one lighting preview step costs: the window runs one every 50 ms on its user-interface
// thread, so the share of that period is what matters. The repaint of the key buttons is not
// part of this.
#include <benchmark/benchmark.h>

#include "lighting/lighting_preview.h"

namespace tarnix {
namespace {

constexpr double kFramePeriodSeconds = 0.050;

// state.range(0) is the mode; multicolour on, so the sparkle and ripple modes also draw colours.
void BM_PreviewStep(benchmark::State& state) {
    LightingPreview preview;
    preview.Restart({static_cast<int>(state.range(0)), 255, {255, 0, 0}, true}, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(preview.Step());
    // Time per step in percent of the 50 ms period: kIsRate divides by the elapsed time and
    // kInvert turns iterations × 50 ms / 100 / time into 100 × time / (iterations × 50 ms). The
    // figure prints with SI prefixes: 1.9m is 0.0019 %.
    state.counters["percent_of_50ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFramePeriodSeconds / 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The grid modes, the snake modes, the rings, and the two with random draws and ripples.
BENCHMARK(BM_PreviewStep)
    ->ArgName("mode")
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(11)
    ->Arg(13)
    ->Arg(14)
    ->Arg(18);

}  // namespace
}  // namespace tarnix

BENCHMARK_MAIN();

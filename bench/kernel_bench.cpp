// Iterations per second of each arithmetic, through the per-pixel entry point the scans use,
// on a 320 x 200 grid of two views: the whole set and a boundary spiral.
#include "engine/PixelEvaluator.h"
#include "engine/PlaneMapping.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

struct View {
    Extended Left, Top, Right, Bottom;
    int MaxIter;
};

constexpr int GridWidth = 320, GridHeight = 200;

constexpr View WholeSet{-2, 1, 1, -1, 1000};
// 3e-5 across around a spiral of the seahorse valley: 1e-7 per pixel, well above the 2^-28
// resolution of the 32-bit fixed point.
constexpr Extended SpiralX = -0.743643887037151L, SpiralY = 0.131825904205330L, SpiralHalf = 1.5e-5L;
constexpr View Spiral{SpiralX - SpiralHalf, SpiralY + SpiralHalf* GridHeight / GridWidth,
                      SpiralX + SpiralHalf, SpiralY - SpiralHalf* GridHeight / GridWidth, 5000};

void ComputeView(benchmark::State& state, TArithmetic arithmetic, View view)
{
    TPlaneMapping mapping;
    mapping.SetWindow(view.Left, view.Top, view.Right, view.Bottom, GridWidth, GridHeight);
    TPixelJob job;
    job.Arithmetic = arithmetic;
    job.MaxIter = view.MaxIter;
    job.FXScale = mapping.FXScale;
    job.FXOffset = mapping.FXOffset;
    job.FYScale = mapping.FYScale;
    job.FYOffset = mapping.FYOffset;
    TPixelEvaluator evaluator(job);

    std::int64_t iterations = 0;
    for (auto _ : state) {
        evaluator.ResetCounters();
        for (int y = 0; y < GridHeight; ++y)
            for (int x = 0; x < GridWidth; ++x)
                evaluator.ComputePixel(x, y);
        benchmark::DoNotOptimize(evaluator.FTotalIterations);
        iterations += evaluator.FTotalIterations;
    }
    state.counters["iter/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["iter/image"] = static_cast<double>(evaluator.FTotalIterations);
    state.counters["inside"] = static_cast<double>(evaluator.FInsideCount);
}

} // namespace

BENCHMARK_CAPTURE(ComputeView, float80_whole, arFloat80, WholeSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, float64_whole, arFloat64, WholeSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, fixed32_whole, arFixed32, WholeSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, fixed16_whole, arFixed16, WholeSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, float80_spiral, arFloat80, Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, float64_spiral, arFloat64, Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, fixed32_spiral, arFixed32, Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComputeView, fixed16_spiral, arFixed16, Spiral)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

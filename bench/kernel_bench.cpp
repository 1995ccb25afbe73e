// Iterations per second of each arithmetic on one core, on a 320 x 200 grid of two views (the
// whole set and a boundary spiral): through the per-pixel entry point (one point per call, the
// scalar kernels), and through the span kernels that the scans use (one call per grid row),
// with the scalar kernel set and with each vector set for the fixed point (AVX2, AVX-512; a set
// the processor lacks is reported as skipped), and the same spans with the escaped points' fractions
// (continuous colouring: fractions/...). The
// 80-bit arithmetics run on the x87 unit in every set, two points in flight in the spans.
// rows/...: the fixed-point spans as the scans hand them for an image 1920 pixels wide, one
// span of 1921 points per row (the scans compute one column beyond the image), on the same two
// views six times finer (every sixth of the 1200 rows, so the time per image stays near the
// span/... figures'); beside span/..., whose rows of 320 points end more often; and
// rows/.../inside, a view inside the set where every lane runs to the limit.
//
// For instruction counts that do not depend on the machine's load:
//   valgrind --tool=callgrind build/bench/kernel_bench --benchmark_filter=span --benchmark_min_time=0.01
#include "engine/Kernels.h"
#include "engine/PixelEvaluator.h"
#include "engine/PlaneMapping.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct View {
    Extended Left, Top, Right, Bottom;
    int MaxIter;
};

constexpr int GridWidth = 320, GridHeight = 200;

// The points of a span benchmark: Width + Extra per row, every RowStep-th of Height rows.
struct TGrid {
    int Width, Height, Extra, RowStep;
};
constexpr TGrid BenchGrid{GridWidth, GridHeight, 0, 1};
constexpr TGrid ImageRows{6 * GridWidth, 6 * GridHeight, 1, 6};

constexpr View WholeSet{-2, 1, 1, -1, 1000};
// 3e-5 across around a spiral of the seahorse valley: 1e-7 per pixel, well above the 2^-28
// resolution of the 32-bit fixed point.
constexpr Extended SpiralX = -0.743643887037151L, SpiralY = 0.131825904205330L, SpiralHalf = 1.5e-5L;
constexpr View Spiral{SpiralX - SpiralHalf, SpiralY + SpiralHalf* GridHeight / GridWidth,
                      SpiralX + SpiralHalf, SpiralY - SpiralHalf* GridHeight / GridWidth, 5000};

TPixelJob JobOf(TArithmetic arithmetic, const View& view, const TGrid& grid = BenchGrid)
{
    TPlaneMapping mapping;
    mapping.SetWindow(view.Left, view.Top, view.Right, view.Bottom, grid.Width, grid.Height);
    TPixelJob job;
    job.Arithmetic = arithmetic;
    job.MaxIter = view.MaxIter;
    job.FXScale = mapping.FXScale;
    job.FXOffset = mapping.FXOffset;
    job.FYScale = mapping.FYScale;
    job.FYOffset = mapping.FYOffset;
    return job;
}

void Report(benchmark::State& state, std::int64_t iterations, std::int64_t perImage)
{
    state.counters["iter/s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["iter/image"] = static_cast<double>(perImage);
}

// One point per call of the one-point kernel.
void OnePoint(benchmark::State& state, TArithmetic arithmetic, View view)
{
    const TPixelEvaluator mapping(JobOf(arithmetic, view));
    std::int64_t iterations = 0, perImage = 0;
    for (auto _ : state) {
        perImage = 0;
        for (int y = 0; y < GridHeight; ++y)
            for (int x = 0; x < GridWidth; ++x)
                perImage += Iterate(arithmetic, mapping.PlaneX(x), mapping.PlaneY(y), view.MaxIter);
        benchmark::DoNotOptimize(perImage);
        iterations += perImage;
    }
    Report(state, iterations, perImage);
}

// One span per grid row, the plane points mapped beforehand as the scans map them; fractions:
// with the escaped points' fractions, as continuous colouring computes them.
void Span(benchmark::State& state, TArithmetic arithmetic, View view, TKernelSet set, bool fractions,
          TGrid grid)
{
    if (!KernelSetAvailable(set)) {
        state.SkipWithError("kernel set not available on this processor");
        return;
    }
    const TPixelEvaluator mapping(JobOf(arithmetic, view, grid));
    const int width = grid.Width + grid.Extra;
    const auto points = std::size_t(width);
    std::vector<Extended> cx(points), cy(points);
    std::vector<int> counts(points);
    std::vector<TColorFraction> parts(points);
    for (int x = 0; x < width; ++x)
        cx[std::size_t(x)] = mapping.PlaneX(x);
    std::int64_t iterations = 0, perImage = 0;
    for (auto _ : state) {
        perImage = 0;
        for (int y = 0; y < grid.Height; y += grid.RowStep) {
            std::fill(cy.begin(), cy.end(), mapping.PlaneY(y));
            if (fractions)
                IterateSpanFractions(arithmetic, cx.data(), cy.data(), width, view.MaxIter, counts.data(),
                                     parts.data(), {}, set);
            else
                IterateSpan(arithmetic, cx.data(), cy.data(), width, view.MaxIter, counts.data(), {}, set);
            for (int c : counts)
                perImage += c;
        }
        benchmark::DoNotOptimize(perImage);
        iterations += perImage;
    }
    Report(state, iterations, perImage);
}

struct TNamed {
    const char* Name;
    TArithmetic Arithmetic;
};
const TNamed Arithmetics[] = {
    {"float80", arFloat80}, {"float64", arFloat64}, {"fixed32", arFixed32}, {"fixed16", arFixed16}};

} // namespace

int main(int argc, char** argv)
{
    for (const auto& [viewName, view] : {std::pair{"whole", WholeSet}, std::pair{"spiral", Spiral}}) {
        for (const TNamed& a : Arithmetics) {
            const std::string base = std::string(a.Name) + "/" + viewName;
            benchmark::RegisterBenchmark(("point/" + base).c_str(), OnePoint, a.Arithmetic, view)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("span/scalar/" + base).c_str(), Span, a.Arithmetic, view, ksScalar,
                                         false, BenchGrid)
                ->Unit(benchmark::kMillisecond);
            if (a.Arithmetic == arFixed32 || a.Arithmetic == arFixed16)
                for (TKernelSet set : {ksAvx2, ksAvx512}) {
                    for (const bool fractions : {false, true})
                        benchmark::RegisterBenchmark((std::string(fractions ? "fractions/" : "span/") +
                                                      KernelSetName(set) + "/" + base)
                                                         .c_str(),
                                                     Span, a.Arithmetic, view, set, fractions, BenchGrid)
                            ->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark(
                        ("rows/" + std::string(KernelSetName(set)) + "/" + base).c_str(), Span, a.Arithmetic,
                        view, set, false, ImageRows)
                        ->Unit(benchmark::kMillisecond);
                }
        }
    }
    // The vector kernels' own speed at that moment: every point inside the main cardioid, every
    // lane busy to the limit; the other views' rows/... figures against it give the share of
    // the lanes' time their bookkeeping and idle lanes take.
    constexpr View Inside{-0.4L, 0.2L, 0.1L, -0.2L, 1000};
    for (const TNamed& a : Arithmetics)
        if (a.Arithmetic == arFixed32 || a.Arithmetic == arFixed16)
            for (TKernelSet set : {ksAvx2, ksAvx512})
                benchmark::RegisterBenchmark(
                    ("rows/" + std::string(KernelSetName(set)) + "/" + a.Name + "/inside").c_str(), Span,
                    a.Arithmetic, Inside, set, false, ImageRows)
                    ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

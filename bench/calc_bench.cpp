// Whole computations of the default view (the set (-2, 1, 1, -1) equalised on 1920 x 1280,
// 1000 iterations) in each scan mode and two arithmetics, on one thread and on every core, on
// a document that draws into its own image. Reports the time per computation, the number of
// synchronised calls and the share of the time spent in them (drawing and status), i.e. the
// part the GUI thread would run.
#include "base/Prefs.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PlaneMapping.h"
#include "engine/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {
class TTimedDocument : public TImageCalcDocument {
public:
    using TImageCalcDocument::TImageCalcDocument;
    void Synchronize(const std::function<void()>& call) override
    {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        SyncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++Syncs;
    }
    double SyncSeconds = 0;
    long Syncs = 0;
};

const TColorMap& BenchColors()
{
    static const TColorMap map = [] {
        TColorMap m{};
        for (int i = 0; i < ColorMapSize; ++i)
            m[std::size_t(i)] = TColor((i * 2654435761u) & 0xFFFFFFu);
        m[0] = 0;
        return m;
    }();
    return map;
}

void BM_Computation(benchmark::State& state)
{
    const auto mode = TScanMode(state.range(0));
    const auto arithmetic = TArithmetic(state.range(1));
    const int threads = int(state.range(2));
    const int w = 1920, h = 1280;
    TPlaneWindow window = DefaultPlaneWindow;
    TPlaneMapping::EqualizeScales(window, w, h);
    TPlaneMapping mapping;
    mapping.SetWindow(window.Left, window.Top, window.Right, window.Bottom, w, h);

    auto job = std::make_unique<TCalcJob>();
    job->Width = w;
    job->Height = h;
    job->MaxIter = 1000;
    job->ColorMap = BenchColors();
    job->Arithmetic = arithmetic;
    job->ScanMode = mode;
    job->SetMapping(mapping);
    job->Threads = threads;

    double total = 0, sync = 0;
    long syncs = 0;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        TTimedDocument doc(w, h);
        TCalculatorThread worker(&doc, *job);
        const auto t0 = std::chrono::steady_clock::now();
        worker.Execute();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        sync += doc.SyncSeconds;
        syncs += doc.Syncs;
        iterations += doc.Statistics().TotalIterations;
        benchmark::DoNotOptimize(doc.Image().constBits());
    }
    const double n = double(state.iterations());
    state.counters["sync_share_pct"] = 100.0 * sync / total;
    state.counters["sync_calls"] = double(syncs) / n;
    state.counters["Mpix_per_s"] = benchmark::Counter(double(w) * h * n / 1e6 / total);
    state.counters["Giter"] = double(iterations) / n / 1e9;
}

const char* const ModeNames[] = {"default", "skiplines", "recursive", "progressive"};
} // namespace

int main(int argc, char** argv)
{
    ResetAllPreferences(); // the refresh interval of 2000 ms
    for (int mode = smDefault; mode <= smProgressive; ++mode)
        for (int arithmetic : {int(arFloat80), int(arFixed32)})
            for (int threads : {1, 8, DefaultThreadCount()})
                benchmark::RegisterBenchmark((std::string("Computation/") + ModeNames[mode] +
                                              (arithmetic == arFloat80 ? "/float80" : "/fixed32") +
                                              "/threads:" + std::to_string(threads))
                                                 .c_str(),
                                             BM_Computation)
                    ->Args({mode, arithmetic, threads})
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(2)
                    ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Continuous colouring against bands on the three benchmark views (examples/*.qbx): whole
// computations of each view in both colourings, taken in turns so that a change of the
// machine's load touches both alike, on a document that draws into its own image and keeps
// the fractions as the explorer's does. Prints the best time of each and their ratio
// (continuous / bands), with the machine's load.
//
//   colouring_bench [--runs N] [--threads N] [--size WxH] [--arithmetic float80|fixed32|...]
//                   [--view Ensemble|Spirale|Cardioide]
#include "BenchOptions.h"
#include "BenchViews.h"
#include "base/Prefs.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
double RunOnce(const TCalcJob& job)
{
    TImageCalcDocument doc(job.Width, job.Height);
    doc.KeepFractions(job.Colouring == coContinuous);
    TCalculatorThread worker(&doc, job);
    const auto t0 = std::chrono::steady_clock::now();
    worker.Execute();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TArithmetic ArithmeticNamed(const char* name)
{
    for (TArithmetic a : {arFloat80, arFloat64, arFloat32, arFixed32, arFixed16})
        if (!std::strcmp(name, benchviews::ArithmeticName(a)))
            return a;
    return arAutomatic;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ResetAllPreferences();
    int runs = 3, threads = DefaultThreadCount(), width = 1920, height = 1280;
    TArithmetic arithmetic = arAutomatic;
    const char* only = nullptr;
    const benchoptions::TOptions options(argc, argv);
    options.Int("--runs", runs, 1);
    options.Int("--threads", threads, 1);
    options.Size("--size", width, height);
    options.Each("--arithmetic", [&](const char* name) { arithmetic = ArithmeticNamed(name); });
    options.Text("--view", only);
    std::printf("load before: %s   (%d threads; best of %d runs; %dx%d)\n", benchviews::LoadAverage().c_str(),
                threads, runs, width, height);
    std::printf("%-24s %-8s %11s %14s %8s\n", "view", "arith", "bands (s)", "continuous (s)", "ratio");
    for (const auto& view : benchviews::Views) {
        if (only && std::strcmp(only, view.Name))
            continue;
        const auto bands = benchviews::MakeJob(view.Name, width, height, threads, arithmetic);
        auto continuous = benchviews::MakeJob(view.Name, width, height, threads, arithmetic);
        continuous->Colouring = coContinuous;
        double b = 1e30, c = 1e30;
        for (int i = 0; i < runs; ++i) {
            b = std::min(b, RunOnce(*bands));
            c = std::min(c, RunOnce(*continuous));
        }
        std::printf("%-24s %-8s %11.3f %14.3f %8.3f\n", view.Label,
                    benchviews::ArithmeticName(bands->Arithmetic), b, c, c / b);
        std::fflush(stdout);
    }
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

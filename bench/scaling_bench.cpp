// Whole computations of the three benchmark views (examples/*.qbx) at 1920 x 1280, on one
// thread and on every core, each on a document that draws into its own image (the render
// command's way). Prints the best time of several runs, the iterations per second and the
// scaling ratio (time on one thread / time on all cores), with the machine's load: on a shared
// machine the ratio means something only when it is quiet.
//
//   scaling_bench [--runs N] [--threads N] [--size WxH] [--scan default|recursive|...]
#include "BenchViews.h"
#include "base/Prefs.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
struct TResult {
    double Seconds = 1e30;
    std::int64_t Iterations = 0;
};

TResult Run(const TCalcJob& job, int runs)
{
    TResult best;
    for (int i = 0; i < runs; ++i) {
        TImageCalcDocument doc(job.Width, job.Height);
        TCalculatorThread worker(&doc, job);
        const auto t0 = std::chrono::steady_clock::now();
        worker.Execute();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best.Seconds = std::min(best.Seconds, s);
        best.Iterations = doc.Statistics().TotalIterations;
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ResetAllPreferences();
    int runs = 3, threads = DefaultThreadCount(), width = 1920, height = 1280;
    TScanMode scan = smDefault;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--threads"))
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--scan"))
            scan = !std::strcmp(argv[i + 1], "recursive")     ? smRecursive
                   : !std::strcmp(argv[i + 1], "skiplines")   ? smSkipLines
                   : !std::strcmp(argv[i + 1], "progressive") ? smProgressive
                                                              : smDefault;
    }
    std::printf("load before: %s   (%d cores; best of %d runs; %dx%d)\n", benchviews::LoadAverage().c_str(),
                DefaultThreadCount(), runs, width, height);
    std::printf("%-24s %-8s %10s %10s %8s %8s %10s %10s\n", "view", "arith", "1 thr (s)", "all (s)", "ratio",
                "ratio/N", "Git/s 1", "Git/s all");
    for (const auto& view : benchviews::Views) {
        const auto one = benchviews::MakeJob(view.Name, width, height, 1, arAutomatic, scan);
        const auto all = benchviews::MakeJob(view.Name, width, height, threads, arAutomatic, scan);
        const TResult r1 = Run(*one, runs);
        const TResult rn = Run(*all, runs);
        const double ratio = r1.Seconds / rn.Seconds;
        std::printf("%-24s %-8s %10.3f %10.3f %8.2f %8.2f %10.2f %10.2f\n", view.Label,
                    benchviews::ArithmeticName(one->Arithmetic), r1.Seconds, rn.Seconds, ratio,
                    ratio / threads, r1.Iterations / r1.Seconds / 1e9, rn.Iterations / rn.Seconds / 1e9);
        std::fflush(stdout);
    }
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

// Continuous colouring against bands on the three benchmark views (examples/*.qbx): whole
// computations of each view in both colourings, taken in turns so that a change of the
// machine's load touches both alike, on a document that draws into its own image and keeps
// the fractions as the explorer's does. Prints the best and the median time of each and their
// ratios (continuous / bands), then the same for the processor time the process spent (all
// threads together: the work itself, which a busy machine shares out but does not make
// larger), with the machine's load.
//
//   colouring_bench [--runs N] [--threads N] [--size WxH] [--arithmetic float80|fixed32|...]
//                   [--view Ensemble|Spirale|Cardioide] [--only bands|continuous]
//
// --only runs one colouring (for a profiler); the other's columns stay empty.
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
#include <ctime>
#include <vector>

namespace {
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TTimes {
    std::vector<double> Wall, Cpu;
    double Best(const std::vector<double>& v) const { return *std::min_element(v.begin(), v.end()); }
    double Median(std::vector<double> v) const
    {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
};

void RunOnce(const TCalcJob& job, TTimes& times)
{
    TImageCalcDocument doc(job.Width, job.Height);
    doc.KeepFractions(job.Colouring == coContinuous);
    TCalculatorThread worker(&doc, job);
    const double c0 = ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    worker.Execute();
    times.Wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    times.Cpu.push_back(ProcessSeconds() - c0);
}

TArithmetic ArithmeticNamed(const char* name)
{
    for (TArithmetic a : {arFloat80, arFloat64, arFloat32, arFixed32, arFixed16})
        if (!std::strcmp(name, benchviews::ArithmeticName(a)))
            return a;
    return arAutomatic;
}

// "best / median" of both and their ratios, or dashes for a colouring not run.
void PrintRow(const char* label, const char* what, const TTimes& b, const TTimes& c,
              const std::vector<double> TTimes::*field)
{
    const std::vector<double>& vb = b.*field;
    const std::vector<double>& vc = c.*field;
    std::printf("%-31s %-4s", label, what);
    if (!vb.empty())
        std::printf(" %7.3f %7.3f", b.Best(vb), b.Median(vb));
    else
        std::printf(" %7s %7s", "-", "-");
    if (!vc.empty())
        std::printf(" %7.3f %7.3f", c.Best(vc), c.Median(vc));
    else
        std::printf(" %7s %7s", "-", "-");
    if (!vb.empty() && !vc.empty())
        std::printf(" %7.3f %7.3f", c.Best(vc) / b.Best(vb), c.Median(vc) / b.Median(vb));
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ResetAllPreferences();
    int runs = 3, threads = DefaultThreadCount(), width = 1920, height = 1280;
    TArithmetic arithmetic = arAutomatic;
    const char* only = nullptr;
    const char* colouring = nullptr;
    const benchoptions::TOptions options(argc, argv);
    options.Int("--runs", runs, 1);
    options.Int("--threads", threads, 1);
    options.Size("--size", width, height);
    options.Each("--arithmetic", [&](const char* name) { arithmetic = ArithmeticNamed(name); });
    options.Text("--view", only);
    options.Text("--only", colouring);
    const bool runBands = !colouring || !std::strcmp(colouring, "bands");
    const bool runContinuous = !colouring || !std::strcmp(colouring, "continuous");
    std::printf("load before: %s   (%d threads; %d runs; %dx%d; seconds, best and median)\n",
                benchviews::LoadAverage().c_str(), threads, runs, width, height);
    std::printf("%-31s %-4s %15s %15s %15s\n", "view", "", "bands", "continuous", "ratio");
    for (const auto& view : benchviews::Views) {
        if (only && std::strcmp(only, view.Name))
            continue;
        const auto bands = benchviews::MakeJob(view.Name, width, height, threads, arithmetic);
        auto continuous = benchviews::MakeJob(view.Name, width, height, threads, arithmetic);
        continuous->Colouring = coContinuous;
        TTimes b, c;
        for (int i = 0; i < runs; ++i) {
            if (runBands)
                RunOnce(*bands, b);
            if (runContinuous)
                RunOnce(*continuous, c);
        }
        const std::string label =
            std::string(view.Label) + " (" + benchviews::ArithmeticName(bands->Arithmetic) + ")";
        PrintRow(label.c_str(), "wall", b, c, &TTimes::Wall);
        PrintRow("", "cpu", b, c, &TTimes::Cpu);
        std::fflush(stdout);
    }
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

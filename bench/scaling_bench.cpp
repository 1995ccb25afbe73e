// Whole computations of the three benchmark views (examples/*.qbx) at 1920 x 1280, on one
// thread and on every core, each on a document that draws into its own image (the render
// command's way). Prints the best time of several runs, the iterations per second and the
// scaling ratio (time on one thread / time on all cores), with the machine's load: on a shared
// machine the ratio means something only when it is quiet.
//
// Then two computations of each view at once, each on its own worker thread asking for every
// core, against one alone: the wall time, the cores they kept busy (the process's processor
// time over the wall time) and the most threads the process had meanwhile (/proc/self/task).
//
//   scaling_bench [--runs N] [--threads N] [--size WxH] [--scan default|recursive|...]
#include "BenchOptions.h"
#include "BenchViews.h"
#include "base/Prefs.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
int ProcessThreads()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TAtOnce {
    double Seconds = 1e30;
    double Cores = 0;
    int MostThreads = 0;
};

// `count` computations of the job at once, each on its own worker thread; the best of runs.
TAtOnce RunAtOnce(const TCalcJob& job, int count, int runs)
{
    TAtOnce best;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::unique_ptr<TImageCalcDocument>> docs;
        std::vector<std::unique_ptr<TCalculatorThread>> workers;
        for (int k = 0; k < count; ++k) {
            docs.push_back(std::make_unique<TImageCalcDocument>(job.Width, job.Height));
            workers.push_back(std::make_unique<TCalculatorThread>(docs.back().get(), job));
        }
        const double cpu0 = ProcessSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& worker : workers)
            worker->Start();
        int most = 0;
        for (bool running = true; running;) {
            most = std::max(most, ProcessThreads());
            running = false;
            for (auto& worker : workers)
                running = running || !worker->isFinished();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (auto& worker : workers)
            worker->wait();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best.Seconds) {
            best.Seconds = s;
            best.Cores = (ProcessSeconds() - cpu0) / s;
            best.MostThreads = most;
        }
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
    const benchoptions::TOptions options(argc, argv);
    options.Int("--runs", runs, 1);
    options.Int("--threads", threads, 1);
    options.Size("--size", width, height);
    options.Each("--scan", [&](const char* name) {
        scan = !std::strcmp(name, "recursive")     ? smRecursive
               : !std::strcmp(name, "skiplines")   ? smSkipLines
               : !std::strcmp(name, "progressive") ? smProgressive
                                                   : smDefault;
    });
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
    std::printf("\n%-24s %10s %10s %8s %10s %10s %8s %8s\n", "at once (each: all)", "1 doc (s)", "2 docs (s)",
                "ratio", "cores 1", "cores 2", "thr 1", "thr 2");
    for (const auto& view : benchviews::Views) {
        const auto all = benchviews::MakeJob(view.Name, width, height, threads, arAutomatic, scan);
        const TAtOnce one = RunAtOnce(*all, 1, runs);
        const TAtOnce two = RunAtOnce(*all, 2, runs);
        std::printf("%-24s %10.3f %10.3f %8.2f %10.1f %10.1f %8d %8d\n", view.Label, one.Seconds, two.Seconds,
                    two.Seconds / one.Seconds, one.Cores, two.Cores, one.MostThreads, two.MostThreads);
        std::fflush(stdout);
    }
    std::printf("(threads: the most the process had, its main thread included)\n");
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

// The scans side by side on the three benchmark views (examples/*.qbx) at 1920 x 1280: for each
// view and scan, the best and median time of several whole computations at the given thread
// count, the ratio of the best to the default scan's best, the synchronised calls per image and
// the share of the time spent in them (drawing, on a document that draws into its own image),
// and the median processor time of the computation's own thread (milliseconds) inside those
// calls and in all: on a loaded machine these show the part that one thread does alone.
// The runs of the scans alternate, so a change of the machine's load touches them alike.
//
//   scan_bench [--runs N] [--threads N] [--size WxH] [--scans default,progressive,recursive]
//              [--views Ensemble,Spirale,Cardioide]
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
#include <memory>
#include <string>
#include <vector>

namespace {
class TTimedDocument : public TImageCalcDocument {
public:
    using TImageCalcDocument::TImageCalcDocument;
    void Synchronize(const std::function<void()>& call) override
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = ThreadSeconds();
        call();
        SyncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        SyncCpuSeconds += ThreadSeconds() - cpu0;
        ++Syncs;
    }
    // The processor time of the calling thread.
    static double ThreadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double SyncSeconds = 0, SyncCpuSeconds = 0;
    long Syncs = 0;
};

struct TScanRuns {
    TScanMode Scan = smDefault;
    std::string Name;
    std::unique_ptr<TCalcJob> Job;
    std::vector<double> Seconds;
    long Syncs = 0;
    double SyncShare = 0;
    std::vector<double> SyncCpu, OwnCpu; // the coordinator's processor time: in the calls, in all
};

void RunOnce(TScanRuns& s)
{
    TTimedDocument doc(s.Job->Width, s.Job->Height);
    TCalculatorThread worker(&doc, *s.Job);
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = TTimedDocument::ThreadSeconds();
    worker.Execute();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.Seconds.push_back(t);
    s.Syncs = doc.Syncs;
    s.SyncShare = doc.SyncSeconds / t;
    s.SyncCpu.push_back(doc.SyncCpuSeconds);
    s.OwnCpu.push_back(TTimedDocument::ThreadSeconds() - cpu0);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        parts.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return parts;
}

TScanMode ScanOf(const std::string& name, bool& known)
{
    known = true;
    if (name == "default")
        return smDefault;
    if (name == "skiplines")
        return smSkipLines;
    if (name == "progressive")
        return smProgressive;
    if (name == "recursive")
        return smRecursive;
    known = false;
    return smDefault;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ResetAllPreferences();
    int runs = 7, threads = DefaultThreadCount(), width = 1920, height = 1280;
    std::string scans = "default,progressive,recursive", views = "Ensemble,Spirale,Cardioide";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--threads"))
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--scans"))
            scans = argv[i + 1];
        else if (!std::strcmp(argv[i], "--views"))
            views = argv[i + 1];
    }
    const std::vector<std::string> names = Split(scans), viewNames = Split(views);
    std::printf("load before: %s   (%d threads; %d runs; %dx%d)\n", benchviews::LoadAverage().c_str(),
                threads, runs, width, height);
    std::printf("%-24s %-8s %-12s %10s %10s %8s %8s %8s %9s %9s\n", "view", "arith", "scan", "best (ms)",
                "median", "/default", "calls", "sync %", "sync cpu", "own cpu");
    for (const auto& view : benchviews::Views) {
        if (std::find(viewNames.begin(), viewNames.end(), view.Name) == viewNames.end())
            continue;
        std::vector<TScanRuns> all;
        for (const std::string& name : names) {
            bool known = false;
            const TScanMode scan = ScanOf(name, known);
            if (!known)
                continue;
            TScanRuns s;
            s.Scan = scan;
            s.Name = name;
            s.Job = benchviews::MakeJob(view.Name, width, height, threads, arAutomatic, scan);
            all.push_back(std::move(s));
        }
        for (int r = 0; r < runs; ++r)
            for (TScanRuns& s : all)
                RunOnce(s);
        double base = 0;
        for (const TScanRuns& s : all)
            if (s.Scan == smDefault)
                base = *std::min_element(s.Seconds.begin(), s.Seconds.end());
        for (const TScanRuns& s : all) {
            const double best = *std::min_element(s.Seconds.begin(), s.Seconds.end());
            std::printf("%-24s %-8s %-12s %10.1f %10.1f %8.2f %8ld %8.1f %9.1f %9.1f\n", view.Label,
                        benchviews::ArithmeticName(s.Job->Arithmetic), s.Name.c_str(), best * 1e3,
                        Median(s.Seconds) * 1e3, base > 0 ? best / base : 0.0, s.Syncs, 100.0 * s.SyncShare,
                        Median(s.SyncCpu) * 1e3, Median(s.OwnCpu) * 1e3);
        }
        std::fflush(stdout);
    }
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

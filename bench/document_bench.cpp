// A document computing a view in the explorer against the render command's way of computing
// it (a document drawing into its own image, on the calling thread), same view, same size.
// The document runs its worker threads as the explorer does: every drawing call crosses to the
// GUI thread, which also repaints the window at each refresh. Prints the best of several runs
// of each, their ratio and the machine's load.
//
//   document_bench [--runs N] [--view Ensemble|Spirale|Cardioide]
// (on the offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "BenchDocument.h"
#include "BenchOptions.h"
#include "BenchViews.h"
#include "document/Kestrova.h"
#include "engine/BitmapRanged.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"
#include "ui/PaintBoxRanged.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    benchdocument::UseOffscreenByDefault();
    QApplication app(argc, argv);
    benchdocument::ResetPreferences();
    int runs = 3;
    const char* view = "Ensemble";
    const benchoptions::TOptions options(argc, argv);
    options.Int("--runs", runs, 1);
    options.Text("--view", view);
    const int width = 1920, height = 1280;
    std::printf("load before: %s   (%d cores; best of %d runs; %s at %dx%d)\n",
                benchviews::LoadAverage().c_str(), DefaultThreadCount(), runs, view, width, height);

    benchdocument::THost host;
    TKestrova doc(&host);
    benchdocument::OpenView(doc, QSize(1000, 700), view, width, height);
    double best = 1e30, bestStart = 0, bestWorker = 0;
    std::int64_t docIterations = 0;
    for (int i = 0; i < runs; ++i) {
        QEventLoop loop;
        QObject::connect(&doc, &TKestrova::ComputationFinished, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        doc.Compute();
        const double started = t.nsecsElapsed() / 1e9;
        double workerEnd = 0;
        QObject::connect(doc.Thread(), &QThread::finished, &loop,
                         [&] { workerEnd = t.nsecsElapsed() / 1e9; });
        loop.exec();
        const double s = t.nsecsElapsed() / 1e9;
        if (s < best) {
            best = s;
            bestStart = started;
            bestWorker = workerEnd;
        }
        docIterations = doc.Statistics().TotalIterations;
    }

    // The same view as the render command computes it: the document's equalised window on an
    // image of the same size.
    auto job = benchviews::MakeJob(view, width, height, DefaultThreadCount());
    job->Arithmetic = doc.Arithmetic();
    job->SetMapping(doc.Image().Mapping());
    job->MaxIter = doc.MaxIter();
    job->ColorMap = doc.ColorMap();
    double bestRender = 1e30;
    std::int64_t renderIterations = 0;
    for (int i = 0; i < runs; ++i) {
        TImageCalcDocument image(width, height);
        TCalculatorThread worker(&image, *job);
        QElapsedTimer t;
        t.start();
        worker.Execute();
        bestRender = std::min(bestRender, t.nsecsElapsed() / 1e9);
        renderIterations = image.Statistics().TotalIterations;
    }
    std::printf("%-28s %10s %14s\n", "", "time (s)", "iterations");
    std::printf("%-28s %10.3f %14lld   (the worker from %.3f s to %.3f s)\n", "document in the explorer",
                best, (long long)docIterations, bestStart, bestWorker);
    std::printf("%-28s %10.3f %14lld\n", "render command's way", bestRender, (long long)renderIterations);
    std::printf("ratio document / render: %.2f\n", best / bestRender);
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

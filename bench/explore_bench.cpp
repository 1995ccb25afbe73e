// Exploring a document as a user does with the wheel and a pan, on the offscreen platform:
//  - from a wheel notch (a synthetic QWheelEvent on the paint box) to the moved picture in the
//    document's image, and to that picture painted on the window;
//  - the whole view computed again by the document after a notch, against the render command's
//    way of computing the same job (a document drawing into its own image on the calling thread);
//  - a pan of a tenth of the width: the pixels computed and the time.
// Prints the best and the median of the runs and the machine's load.
//
//   explore_bench [--runs N] [--view Ensemble|Spirale|Cardioide] [--size WxH]
#include "BenchDocument.h"
#include "BenchOptions.h"
#include "BenchViews.h"
#include "base/Prefs.h"
#include "document/Kestrova.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"
#include "ui/PaintBoxRanged.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
void WaitForEnd(TKestrova& doc)
{
    while (doc.Computing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct TFigures {
    std::vector<double> Values;
    double Best() const { return *std::min_element(Values.begin(), Values.end()); }
    double Median() const
    {
        std::vector<double> v = Values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchdocument::UseOffscreenByDefault();
    QApplication app(argc, argv);
    benchdocument::ResetPreferences();
    int runs = 9;
    int width = 1920, height = 1080;
    const char* view = "Ensemble";
    const benchoptions::TOptions options(argc, argv);
    options.Int("--runs", runs, 1);
    options.Text("--view", view);
    options.Size("--size", width, height);
    std::printf("load before: %s   (%d cores; %d runs; %s at %dx%d)\n", benchviews::LoadAverage().c_str(),
                DefaultThreadCount(), runs, view, width, height);

    benchdocument::THost host;
    TKestrova doc(&host);
    // The paint box about the image's size, as a maximised window on a large screen.
    benchdocument::OpenView(doc, QSize(width, height + 40), view, width, height);
    doc.Compute();
    WaitForEnd(doc);

    TPaintBoxRanged* box = doc.PaintBox;
    const QPointF at(box->width() * 0.3, box->height() * 0.4);
    TFigures preview, painted, recompute;
    for (int i = 0; i < runs; ++i) {
        const int units = (i % 2 ? -1 : 1) * TExplorer::NotchUnits;
        QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, units), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(box, &e);
        preview.Values.push_back(t.nsecsElapsed() / 1e6);
        box->repaint();
        painted.Values.push_back(t.nsecsElapsed() / 1e6);
        WaitForEnd(doc);
        recompute.Values.push_back(t.nsecsElapsed() / 1e6);
    }

    // The render command's way, on the last view's job.
    auto job = benchviews::MakeJob(view, width, height, DefaultThreadCount());
    job->Arithmetic = doc.Arithmetic();
    job->SetMapping(doc.Image().Mapping());
    job->MaxIter = doc.MaxIter();
    job->ColorMap = doc.ColorMap();
    TFigures render;
    for (int i = 0; i < runs; ++i) {
        TImageCalcDocument image(width, height);
        TCalculatorThread worker(&image, *job);
        QElapsedTimer t;
        t.start();
        worker.Execute();
        render.Values.push_back(t.nsecsElapsed() / 1e6);
    }

    // Pans of a tenth of the width, right and back.
    TFigures pan;
    std::int64_t computed = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        doc.Explorer()->PanBox((i % 2 ? -1 : 1) * box->width() / 10, 0);
        WaitForEnd(doc);
        pan.Values.push_back(t.nsecsElapsed() / 1e6);
        computed = doc.Explorer()->LastPanComputed();
    }

    std::printf("%-44s %10s %10s\n", "", "best (ms)", "median");
    std::printf("%-44s %10.2f %10.2f\n", "wheel notch -> moved picture in the image", preview.Best(),
                preview.Median());
    std::printf("%-44s %10.2f %10.2f\n", "wheel notch -> moved picture painted", painted.Best(),
                painted.Median());
    std::printf("%-44s %10.2f %10.2f\n", "wheel notch -> view computed (document)", recompute.Best(),
                recompute.Median());
    std::printf("%-44s %10.2f %10.2f\n", "same view, render command's way", render.Best(), render.Median());
    std::printf("ratio document / render (best): %.2f\n", recompute.Best() / render.Best());
    std::printf("ratio document / render (median): %.2f\n", recompute.Median() / render.Median());
    std::printf("%-44s %10.2f %10.2f   (%lld of %lld pixels computed: %.1f %%)\n",
                "pan of a tenth of the width", pan.Best(), pan.Median(), (long long)computed,
                (long long)width * height,
                computed < 0 ? -1.0 : 100.0 * double(computed) / (double(width) * height));
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

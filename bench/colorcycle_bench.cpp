// "Cycle des couleurs" on a 1920 x 1080 document: how many steps a second the running cycle
// makes (its timer asks for 30), and what one step costs (recolouring the image from its
// indices and repainting the window), with the machine's load.
//
//   colorcycle_bench [--seconds S] [--view Ensemble|Spirale|Cardioide]
// (on the offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "BenchDocument.h"
#include "BenchOptions.h"
#include "BenchViews.h"
#include "document/ColorCycle.h"
#include "document/Kestrova.h"
#include "engine/BitmapRanged.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    benchdocument::UseOffscreenByDefault();
    QApplication app(argc, argv);
    benchdocument::ResetPreferences();
    double seconds = 3;
    const char* view = "Ensemble";
    const benchoptions::TOptions options(argc, argv);
    options.Real("--seconds", seconds, 0.5);
    options.Text("--view", view);
    const int width = 1920, height = 1080;
    std::printf("load before: %s   (%s at %dx%d)\n", benchviews::LoadAverage().c_str(), view, width, height);

    benchdocument::THost host;
    TKestrova doc(&host);
    // The window shows the whole image, so every step repaints all of it.
    benchdocument::OpenView(doc, QSize(width + 40, height + 60), view, width, height);
    {
        QEventLoop loop;
        QObject::connect(&doc, &TKestrova::ComputationFinished, &loop, &QEventLoop::quit);
        doc.Compute();
        loop.exec();
    }
    TColorCycler& cycler = *doc.ColorCycler();

    // The running cycle, paced by its timer.
    const int before = doc.Palette().Cycle;
    cycler.Start();
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = t.nsecsElapsed() / 1e9;
    const int steps = doc.Palette().Cycle - before;
    cycler.Stop();

    // One step on its own, with the repaint it asks for: best and median of 60.
    cycler.Start();
    std::vector<double> costs;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer s;
        s.start();
        cycler.Step();
        QCoreApplication::processEvents();
        costs.push_back(s.nsecsElapsed() / 1e6);
    }
    cycler.Stop();
    std::sort(costs.begin(), costs.end());
    std::printf("running cycle: %d steps in %.2f s = %.1f steps/s (asked: %d)\n", steps, elapsed,
                steps / elapsed, TColorCycler::StepsPerSecond);
    std::printf("one step with its repaint: best %.2f ms, median %.2f ms (room for %.0f steps/s)\n",
                costs.front(), costs[costs.size() / 2], 1000.0 / costs[costs.size() / 2]);
    std::printf("load after:  %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

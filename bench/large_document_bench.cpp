// A document opened at a very large window size, as the window-size preference may ask: how
// long the GUI thread is blocked at most (the longest gap between the ticks of a 10 ms timer)
// while the frame opens the document and computes it, and the process's peak memory.
//
//   large_document_bench [--size WxH] [--maxiter N]
// (23170 x 23170 and a limit of 1 unless told; on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise)
#include "BenchOptions.h"
#include "BenchViews.h"
#include "app/QuorbitMDIFrame.h"
#include "base/Prefs.h"
#include "document/Kestrova.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A line of /proc/self/status ("VmHWM", "VmPeak"), in MB.
double StatusMegabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int width = 23170, height = 23170, maxIter = 1;
    const benchoptions::TOptions options(argc, argv);
    options.Size("--size", width, height);
    options.Int("--maxiter", maxIter, 1);
    // No message service: a message goes to the standard error and is answered as a closed box.
    std::printf("load before: %s   (document %d x %d, limit %d)\n", benchviews::LoadAverage().c_str(), width,
                height, maxIter);

    TQuorbitMDIFrame frame;
    CreateApplicationForms(&frame);
    PrefWindowWidth = width;
    PrefWindowHeight = height;
    PrefBeep = false;
    PrefShowStatistics = false;
    frame.show();
    QCoreApplication::processEvents();

    // The heartbeat: the longest time between two ticks is the longest the GUI thread was busy.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    heartbeat.start();

    QEventLoop loop;
    TKestrova* doc = nullptr;
    QTimer::singleShot(50, [&] {
        doc = frame.NewChild();
        QObject::connect(doc, &TKestrova::ComputationFinished, &loop, &QEventLoop::quit);
        doc->SetMaxIter(std::uint16_t(maxIter));
        doc->Palette().MaxIter = std::uint16_t(maxIter);
        doc->Compute();
        if (!doc->Computing())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    // A few more ticks, for the repaint after the end.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("opened and computed in %.1f s; GUI thread blocked at most %lld ms\n",
                clock.elapsed() / 1000.0, static_cast<long long>(longest));
    std::printf("peak resident %.0f MB, peak address space %.0f MB\n", StatusMegabytes("VmHWM:"),
                StatusMegabytes("VmPeak:"));
    std::printf("load after: %s\n", benchviews::LoadAverage().c_str());
    return 0;
}

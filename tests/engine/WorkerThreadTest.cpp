// Real workers on their own threads, handing their calls to a document on the test's thread
// through a hand-off that ThreadSanitizer sees, so that a report in these tests means a race
// in the engine. (Tests whose document uses Qt's blocking queued connection instead carry
// "WhileTheGuiRuns" in their names: ThreadSanitizer cannot see Qt's own synchronisation, and
// scripts/tsan.sh leaves them out.)
#include "HandOffDocument.h"
#include "base/Prefs.h"
#include "engine/CalculatorThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A worker on its own thread. Its end is told through an atomic set by QThread::finished,
// which the worker's thread emits once run() has returned: QThread::wait() synchronises inside
// Qt, where ThreadSanitizer does not look.
struct TRealWorker {
    TRealWorker(THandOffDocument& doc, const TCalcJob& job) : Doc(doc), Thread(&doc, job)
    {
        QObject::connect(
            &Thread, &QThread::finished, &Thread, [this] { Ended.store(true, std::memory_order_release); },
            Qt::DirectConnection);
        Thread.Start();
    }
    // The document's thread pumps until the worker has ended, then joins it.
    void Finish()
    {
        ASSERT_TRUE(Doc.PumpUntil([this] { return Ended.load(std::memory_order_acquire); }))
            << "the worker did not end";
        ASSERT_TRUE(Thread.wait(30000));
    }
    THandOffDocument& Doc;
    TCalculatorThread Thread;
    std::atomic<bool> Ended{false};
};

// The drawing calls of rows and blocks recorded before the first status `text`. (Not the
// squares: the recursive fill hands them over when a refresh is due, so how many calls carry
// them follows the clock.)
int DrawingsBefore(const TFakeDocument& doc, const char* text)
{
    int drawings = 0;
    for (const TRecordedCall& c : doc.Calls) {
        if (c.Kind == TCallKind::Status && c.Text == QString::fromUtf8(text))
            return drawings;
        if (c.Kind == TCallKind::Line || c.Kind == TCallKind::BlockLine || c.Kind == TCallKind::Block)
            ++drawings;
    }
    return -1;
}

// Whatever the scan, a worker on its own thread computes the image and the figures that the
// same job gives computed on the test's thread.
TEST(WorkerThreadTest, RealWorkerThroughAHandOffComputesWhatASynchronousRunDoes)
{
    PrefRefreshInterval = 1.0 / MillisecondsPerDay; // a refresh at nearly every check point
    for (const TScanMode mode : {smDefault, smSkipLines, smRecursive, smProgressive}) {
        SCOPED_TRACE(int(mode));
        TCalcJob job = testjob::WholeSet(160, 120, 300, mode);
        job.Preview = mode == smDefault;
        job.ColorShiftLimit = 5;

        TFakeDocument reference(160, 120);
        TCalculatorThread synchronous(&reference, job);
        synchronous.Execute();

        THandOffDocument doc(160, 120);
        TRealWorker worker(doc, job);
        worker.Finish();
        const TCalculatorThread& thread = worker.Thread;

        EXPECT_TRUE(doc.Published());
        EXPECT_FALSE(thread.Failed());
        EXPECT_EQ(doc.Image(), reference.Image());
        EXPECT_EQ(doc.Statistics().TotalIterations, reference.Statistics().TotalIterations);
        EXPECT_EQ(doc.Statistics().PixelCount, reference.Statistics().PixelCount);
        EXPECT_EQ(doc.Statistics().InsideCount, reference.Statistics().InsideCount);
        EXPECT_EQ(doc.Statistics().UniformSquares, reference.Statistics().UniformSquares);
        EXPECT_EQ(thread.ColorShift(), synchronous.ColorShift());
        EXPECT_EQ(doc.Statuses().back(), QString::fromUtf8("Terminé."));
        // The scan's start status, handed over without waiting, still comes before its rows
        // (after the preview's) and the end after them.
        EXPECT_EQ(DrawingsBefore(doc, "Calcul en cours..."), DrawingsBefore(reference, "Calcul en cours..."));
        EXPECT_EQ(DrawingsBefore(doc, "Terminé."), DrawingsBefore(reference, "Terminé."));
    }
}

// What the document's thread does to a running worker — pause, resume, priority, status, stop
// — while the worker hands calls over; two documents compute side by side.
TEST(WorkerThreadTest, RealWorkersPauseResumeAndStopThroughAHandOff)
{
    PrefRefreshInterval = 1.0 / MillisecondsPerDay;
    THandOffDocument first(400, 300), second(400, 300);
    TRealWorker workerA(first, testjob::WholeSet(400, 300, 20000, smDefault));
    TRealWorker workerB(second, testjob::WholeSet(400, 300, 20000, smSkipLines));
    TCalculatorThread& a = workerA.Thread;
    TCalculatorThread& b = workerB.Thread;
    ASSERT_TRUE(first.PumpUntil([&] { return first.LineRows().size() >= 3; }));

    EXPECT_TRUE(a.SetPriorityLevel(tpLowest));
    a.Suspend();
    ASSERT_TRUE(first.PumpUntil([&] { return a.Parked(); }));
    a.SetStatus(QStringLiteral("Suspendu")); // from the document's thread while the worker waits
    const std::size_t callsAtPause = first.Locked([&] { return first.Calls.size(); });
    first.PumpFor(50ms);
    EXPECT_EQ(first.Locked([&] { return first.Calls.size(); }), callsAtPause) << "nothing drawn while paused";
    EXPECT_EQ(a.StatusText(), QStringLiteral("Suspendu"));
    a.Resume();
    ASSERT_TRUE(first.PumpUntil([&] { return first.Calls.size() > callsAtPause; }));

    // Stopping each; the other goes on until its own stop.
    a.RequestStop();
    workerA.Finish();
    EXPECT_FALSE(b.Done());
    second.PumpFor(20ms);
    b.Suspend();
    ASSERT_TRUE(second.PumpUntil([&] { return b.Parked(); }));
    b.RequestStop(); // asked while paused: takes effect once resumed
    second.PumpFor(20ms);
    EXPECT_FALSE(b.Done());
    b.Resume();
    workerB.Finish();

    EXPECT_LT(first.LineRows().size(), 301u) << "the stop took effect";
    for (THandOffDocument* doc : {&first, &second}) {
        EXPECT_TRUE(doc->Published());
        EXPECT_EQ(doc->Statuses().back(), QString::fromUtf8("Terminé."));
    }
}

} // namespace

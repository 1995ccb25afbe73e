#include "engine/CalculatorThread.h"

#include "FakeDocument.h"
#include "QueuedDocument.h"
#include "base/Prefs.h"
#include "engine/Kernels.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace testjob;

namespace {
constexpr double OneDay = 1.0;

// A real c on the positive axis whose orbit escapes after exactly `count` iterations.
Extended PointWithCount(int count, int maxIter)
{
    for (Extended c = 0.2501L; c < 2.0L; c += 0.00001L)
        if (IterateExtended(c, 0.0L, maxIter) <= count)
            return c;
    return 0;
}

// Runs the job to its end on this thread; the fake is returned for inspection.
struct TRun {
    std::unique_ptr<TFakeDocument> Doc;
    std::unique_ptr<TCalculatorThread> Thread;
};
TRun Prepare(const TCalcJob& job)
{
    TRun r;
    r.Doc = std::make_unique<TFakeDocument>(job.Width, job.Height);
    r.Thread = std::make_unique<TCalculatorThread>(r.Doc.get(), job);
    return r;
}
} // namespace

// The shift starts the palette at the lowest escape count on the border, but never later
// than the document's colour shift; counts below it are black.
TEST(CalculatorThreadTest, ColorShiftFromBorderMinimumCappedByDocumentShift)
{
    const int maxIter = 100;
    const Extended c35 = PointWithCount(35, maxIter);
    ASSERT_EQ(IterateExtended(c35, 0.0L, maxIter), 35);

    struct Case {
        const char* Name;
        Extended Cx;
        int Limit;
        int ExpectedShift;
    } cases[] = {
        {"border minimum 35 under limit 200", c35, 200, 35},
        {"limit 20 under border minimum 35", c35, 20, 20},
        {"new document: no shift", c35, 0, 0},
        {"all inside, limit above the iteration limit", 0.0L, 200, maxIter},
        {"all inside, limit below it", 0.0L, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCalcJob job = SinglePoint(12, 9, c.Cx, 0.0L, maxIter, smDefault);
        job.ColorShiftLimit = c.Limit;
        TRun run = Prepare(job);
        run.Thread->Execute();

        const int s = run.Thread->ColorShift();
        EXPECT_EQ(s, c.ExpectedShift);
        const TColorMap& map = run.Thread->ColorMap();
        const TColorMap& original = CountColors();
        for (int i = 0; i < s; ++i)
            ASSERT_EQ(map[std::size_t(i)], 0u) << "entry " << i;
        for (int i = s; i < maxIter; ++i)
            ASSERT_EQ(map[std::size_t(i)], original[std::size_t(i - s)]) << "entry " << i;
        for (int i : {maxIter, maxIter + 1, 65535})
            ASSERT_EQ(map[std::size_t(i)], original[std::size_t(i)]) << "entry " << i << " is left as copied";

        // Every pixel has the same count: it takes the shifted entry (inside points entry 0).
        const int index = c.Cx == 0.0L ? 0 : 35;
        EXPECT_EQ(run.Doc->PixelColor(0, 0), map[std::size_t(index)] & 0xFFFFFFu);
        EXPECT_EQ(run.Doc->PixelColor(11, 8), map[std::size_t(index)] & 0xFFFFFFu);
    }
}

TEST(CalculatorThreadTest, JobIsCopiedAtCreation)
{
    TCalcJob job = WholeSet(20, 10, 50, smDefault);
    TFakeDocument doc(20, 10);
    TCalculatorThread thread(&doc, job);
    // Whatever the document does to its values afterwards, the worker computes its copy.
    job.ColorMap.fill(0);
    job.MaxIter = 1;
    job.Width = 3;
    thread.Execute();
    const TCalcJob original = WholeSet(20, 10, 50, smDefault);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(doc.PixelColor(x, y), ReferenceColor(original, x, y) & 0xFFFFFFu) << x << "," << y;
}

// The order of a whole run: BeginCompute's status, the rows, the end status, the statistics.
TEST(CalculatorThreadTest, DefaultScanComputesEveryRowOnceAndPublishesItsFigures)
{
    PrefRefreshInterval = OneDay;
    const TCalcJob job = WholeSet(40, 30, 200, smDefault);
    TRun run = Prepare(job);
    run.Thread->Execute();
    const TFakeDocument& doc = *run.Doc;

    // Rows 0..Height inclusive, in order, each with columns 0..Width inclusive.
    std::vector<int> rows;
    for (int y = 0; y <= 30; ++y)
        rows.push_back(y);
    EXPECT_EQ(doc.LineRows(), rows);
    for (const auto* c : doc.CallsOf(TCallKind::Line)) {
        ASSERT_EQ(c->Count, 41);
        for (int x = 0; x <= 40; ++x)
            ASSERT_EQ(c->Colors[std::size_t(x)], ReferenceColor(job, x, c->Y)) << x << "," << c->Y;
    }
    EXPECT_EQ(doc.Statuses(), QStringList({"Calcul en cours...", "Terminé."}));
    ASSERT_EQ(doc.Calls.back().Kind, TCallKind::Statistics);
    EXPECT_TRUE(doc.Calls.front().Kind == TCallKind::Status);

    const TCalcStatistics& s = doc.Statistics();
    EXPECT_EQ(s.TotalIterations, ReferenceIterations(job, 40, 30));
    EXPECT_EQ(s.PixelCount, 40 * 30);
    EXPECT_EQ(s.SquarePixels, 0);
    EXPECT_EQ(s.UniformSquares, 0);
    EXPECT_GT(s.InsideCount, 0);
    EXPECT_LE(s.StartTime, s.EndTime);
    EXPECT_TRUE(run.Thread->Done());
    EXPECT_FALSE(run.Thread->Failed());
}

TEST(CalculatorThreadTest, ProgressTextsOfTheDefaultScan)
{
    struct Case {
        TProgressDisplay Display;
        int Height;
        int Row; // the status shown after this row
        const char* Expected;
    } cases[] = {
        {pdPercent, 100, 50, "Calcul en cours... 50%"},
        {pdPercent, 100, 100, "Calcul en cours... 100%"},
        {pdPercent, 8, 1, "Calcul en cours... 12%"}, // 12.5: halves go to even
        {pdPercent, 8, 3, "Calcul en cours... 38%"}, // 37.5
        {pdSteps, 100, 50, "Calcul en cours... "},
        {pdTimeLeft, 100, 100, "Calcul en cours... 0s restantes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        PrefRefreshInterval = -OneDay; // every check point refreshes
        PrefProgressDisplay = c.Display;
        TRun run = Prepare(WholeSet(10, c.Height, 30, smDefault));
        QString statusAfterRow;
        int lastRow = -1;
        run.Doc->OnCall = [&](const TRecordedCall& call) {
            if (call.Kind == TCallKind::Line)
                lastRow = call.Y;
            else if (call.Kind == TCallKind::Status && lastRow == c.Row && statusAfterRow.isEmpty())
                statusAfterRow = call.Text;
        };
        run.Thread->Execute();
        EXPECT_EQ(statusAfterRow, QString::fromUtf8(c.Expected));
        EXPECT_EQ(run.Doc->Statuses().back(), QString::fromUtf8("Terminé."));
    }
    // Time left: a number of seconds for the rows still to come.
    PrefProgressDisplay = pdTimeLeft;
    TRun run = Prepare(WholeSet(10, 20, 30, smDefault));
    run.Thread->Execute();
    const QStringList statuses = run.Doc->Statuses();
    ASSERT_GT(statuses.size(), 3);
    EXPECT_TRUE(statuses[1].contains(QRegularExpression("^Calcul en cours\\.\\.\\. -?\\d+s restantes$")))
        << statuses[1].toStdString();
}

// A stop asked during the preview ends the main scan at its first check point: the image
// keeps the preview, the end is reported as usual.
TEST(CalculatorThreadTest, StopDuringPreviewEndsTheMainScanAtItsFirstCheckPoint)
{
    PrefRefreshInterval = OneDay;
    TCalcJob job = WholeSet(64, 48, 100, smDefault);
    job.Preview = true;
    TRun run = Prepare(job);
    bool inPreview = true;
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::BlockLine && inPreview)
            run.Thread->RequestStop();
        if (call.Kind == TCallKind::Status)
            inPreview = false;
    };
    run.Thread->Execute();
    const TFakeDocument& doc = *run.Doc;
    // One preview block row (the first level's only one), then the main scan's first row.
    ASSERT_EQ(doc.CallsOf(TCallKind::BlockLine).size(), 1u);
    EXPECT_EQ(doc.CallsOf(TCallKind::BlockLine)[0]->Step, 1024);
    EXPECT_EQ(doc.LineRows(), std::vector<int>({0}));
    EXPECT_EQ(doc.Statuses(), QStringList({"Calcul en cours...", "Terminé."}));
    EXPECT_TRUE(doc.Published());
    // The counters cover the main scan only (the preview's are reset).
    EXPECT_EQ(doc.Statistics().TotalIterations, ReferenceIterations(job, 64, 1));
    EXPECT_EQ(doc.PixelColor(40, 30), ReferenceColor(job, 0, 0) & 0xFFFFFFu);
}

// Whatever the cause, an exception in the work ends the computation as a stop does: the end
// status, the statistics and the done flag still come, and the message is kept.
TEST(CalculatorThreadTest, ExceptionEndsTheComputationAndKeepsItsMessage)
{
    struct Case {
        const char* Name;
        std::function<void()> Throw;
        QString Expected;
    } cases[] = {
        {"std exception", [] { throw std::runtime_error("Échec du dessin"); },
         QString::fromUtf8("Échec du dessin")},
        {"out of memory", [] { throw std::bad_alloc(); },
         QString::fromUtf8("Mémoire insuffisante pour terminer le calcul.")},
        {"anything else", [] { throw 42; }, QString::fromUtf8("Le calcul a été interrompu par une erreur.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PrefRefreshInterval = OneDay;
        TRun run = Prepare(WholeSet(30, 20, 50, smDefault));
        run.Doc->OnCall = [&](const TRecordedCall& call) {
            if (call.Kind == TCallKind::Line && call.Y == 3)
                c.Throw();
        };
        EXPECT_NO_THROW(run.Thread->Execute());
        EXPECT_TRUE(run.Thread->Failed());
        EXPECT_EQ(run.Thread->ErrorMessage(), c.Expected);
        EXPECT_TRUE(run.Thread->Done());
        EXPECT_TRUE(run.Doc->Published());
        EXPECT_EQ(run.Doc->LineRows().size(), 4u);
        EXPECT_EQ(run.Doc->Statuses().back(), QString::fromUtf8("Terminé."));
        EXPECT_EQ(run.Doc->Statistics().TotalIterations,
                  ReferenceIterations(WholeSet(30, 20, 50, smDefault), 30, 4));
    }
}

// The document's own texts (pause, priority) are shown at once; the worker's go through
// Synchronize.
TEST(CalculatorThreadTest, SetStatusShowsDirectlyOutsideTheWorker)
{
    struct TCounting : TFakeDocument {
        using TFakeDocument::TFakeDocument;
        int Depth = 0; // inside Synchronize
        void Synchronize(const std::function<void()>& call) override
        {
            ++Depth;
            call();
            --Depth;
        }
    } doc(4, 4);
    std::vector<std::pair<QString, int>> shown; // text, depth when shown
    doc.OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::Status)
            shown.emplace_back(call.Text, doc.Depth);
    };
    TCalculatorThread thread(&doc, WholeSet(4, 4, 10, smDefault));
    thread.SetStatus(QString::fromUtf8("Pause"));
    EXPECT_EQ(thread.StatusText(), QString::fromUtf8("Pause"));
    thread.Execute();
    EXPECT_EQ(thread.StatusText(), QString::fromUtf8("Terminé."));
    const std::vector<std::pair<QString, int>> expected = {
        {QString::fromUtf8("Pause"), 0},
        {QString::fromUtf8("Calcul en cours..."), 1}, // inside BeginCompute's call
        {QString::fromUtf8("Terminé."), 1},
    };
    EXPECT_EQ(shown, expected);
}

TEST(CalculatorThreadTest, PriorityLevelBeforeStartIsKept)
{
    TFakeDocument doc(4, 4);
    TCalculatorThread thread(&doc, WholeSet(4, 4, 10, smDefault));
    EXPECT_EQ(thread.PriorityLevel(), tpNormal);
    EXPECT_TRUE(thread.SetPriorityLevel(tpLowest));
    EXPECT_EQ(thread.PriorityLevel(), tpLowest);
    EXPECT_FALSE(thread.SetPriorityLevel(TThreadPriority(7)));
    EXPECT_EQ(thread.PriorityLevel(), tpLowest);
}

// A real worker: pause takes effect at once, a stop asked while paused waits for the resume,
// the priority can change while running, and the GUI thread keeps running throughout.
TEST(CalculatorThreadTest, RealWorkerPausesResumesAndStopsWhileTheGuiRuns)
{
    PrefRefreshInterval = OneDay;
    TQueuedDocument doc(600, 400);
    auto* thread = new TCalculatorThread(&doc, WholeSet(600, 400, 3000, smDefault));
    bool ended = false;
    QObject::connect(thread, &QThread::finished, &doc, [&] { ended = true; });
    thread->SetFreeOnTerminate(true);
    QPointer<TCalculatorThread> alive(thread);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);

    thread->Start();
    ASSERT_TRUE(PumpUntil([&] { return doc.LineRows().size() >= 3; }));
    // Lowering is always allowed, and the thread itself gets the level.
    EXPECT_TRUE(thread->SetPriorityLevel(tpLower));
    EXPECT_EQ(thread->PriorityLevel(), tpLower);
    ASSERT_NE(thread->ThreadId(), 0);
    EXPECT_EQ(ReadThreadPriority(thread->ThreadId()), tpLower);

    thread->Suspend();
    EXPECT_TRUE(thread->Suspended());
    ASSERT_TRUE(PumpUntil([&] { return thread->Parked(); }));
    const std::size_t callsAtPause = doc.Calls.size();
    const int ticksAtPause = ticks;
    thread->RequestStop();
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(doc.Calls.size(), callsAtPause) << "nothing drawn while paused";
    EXPECT_GT(ticks, ticksAtPause) << "the GUI thread kept running";
    EXPECT_FALSE(thread->Done());

    thread->Resume();
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_TRUE(doc.Published());
    EXPECT_LT(doc.LineRows().size(), 401u) << "the stop took effect";
    EXPECT_EQ(doc.Statuses().back(), QString::fromUtf8("Terminé."));
    // The thread deletes itself after its end handler.
    ASSERT_TRUE(PumpUntil([&] { return alive.isNull(); }));
}

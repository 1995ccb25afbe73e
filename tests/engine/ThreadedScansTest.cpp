// One computation on several threads: the same calls in the same order, the same image and
// indices and the same figures as on one thread, whatever the refresh interval and pauses.
#include "FakeDocument.h"
#include "HandOffDocument.h"
#include "base/Prefs.h"
#include "engine/CalculatorThread.h"
#include "engine/PlaneMapping.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

using namespace testjob;

namespace {
constexpr double OneDay = 1.0;

struct TRun {
    std::unique_ptr<TFakeDocument> Doc;
    std::unique_ptr<TCalculatorThread> Thread;
};
TRun Prepare(TCalcJob job, int threads)
{
    job.Threads = threads;
    TRun r;
    r.Doc = std::make_unique<TFakeDocument>(job.Width, job.Height, 0xFF123456u);
    r.Thread = std::make_unique<TCalculatorThread>(r.Doc.get(), job);
    return r;
}

// The calls of a run as text, one line each: what the document was handed, in order.
std::vector<std::string> CallLog(const TFakeDocument& doc)
{
    std::vector<std::string> log;
    for (const TRecordedCall& c : doc.Calls) {
        std::ostringstream s;
        s << int(c.Kind) << " y" << c.Y << " s" << c.Step << " n" << c.Count << " (" << c.X0 << "," << c.Y0
          << "," << c.X1 << "," << c.Y1 << ")";
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < c.Colors.size(); ++i)
            sum = sum * 1000003u + c.Colors[i] * 31u + c.Indices[i];
        s << " px" << c.Colors.size() << ":" << sum;
        for (const TSquareRec& q : c.Squares)
            s << " [" << q.Left << "," << q.Top << "," << q.Right << "," << q.Bottom << "," << q.Color << ","
              << q.Index << "]";
        s << " " << c.Text.toStdString();
        log.push_back(s.str());
    }
    return log;
}

// Empty when the logs are the same, otherwise where they part.
std::string LogDifference(const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string a = i < got.size() ? got[i] : "(none)";
        const std::string b = i < expected.size() ? expected[i] : "(none)";
        if (a != b)
            return "call " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" +
                   std::to_string(expected.size()) + ": " + a + " instead of " + b;
    }
    return {};
}

std::string Figures(const TCalcStatistics& s)
{
    std::ostringstream o;
    o << s.TotalIterations << " " << s.PixelCount << " " << s.SquarePixels << " " << s.SquareIterations << " "
      << s.UniformSquares << " " << s.InsideCount;
    return o.str();
}

// Pixels of the index plane at 0 (inside the set).
std::int64_t InsidePixels(const TIndexPlane& plane)
{
    std::int64_t n = 0;
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            n += plane.At(x, y) == 0;
    return n;
}

// Suspends and resumes a computation again and again until told to end.
class TPauser {
public:
    explicit TPauser(TCalculatorThread& thread)
        : FThread([this, &thread] {
              while (!FEnd.load()) {
                  thread.Suspend();
                  std::this_thread::sleep_for(std::chrono::microseconds(300));
                  thread.Resume();
                  std::this_thread::sleep_for(std::chrono::microseconds(700));
              }
          })
    {
    }
    ~TPauser()
    {
        FEnd.store(true);
        FThread.join();
    }

private:
    std::atomic<bool> FEnd{false};
    std::thread FThread;
};

const TScanMode AllScans[] = {smDefault, smSkipLines, smRecursive, smProgressive};
} // namespace

// Every scan in every arithmetic: at 2, 7 and 15 threads, and under pauses, the calls, the image,
// its indices and the figures are those of one thread, for a refresh at every check point and
// for none at all. The indices recoloured through the worker's shifted map give the image.
TEST(ThreadedScansTest, SameCallsImageAndFiguresWhateverTheThreads)
{
    PrefProgressDisplay = pdPercent;
    const TArithmetic arithmetics[] = {arFloat80, arFloat64, arFixed32, arFixed16};
    for (TScanMode mode : AllScans) {
        for (TArithmetic arithmetic : arithmetics) {
            // Near the boundary: rows of every length, uniform and mixed regions.
            TCalcJob job = Make(97, 61, -1.9L, 0.9L, 0.6L, -0.75L, 120, mode, arithmetic);
            job.ColorShiftLimit = 3;
            job.Preview = mode == smDefault;
            QImage firstImage;
            for (double interval : {-OneDay, OneDay}) {
                SCOPED_TRACE(testing::Message() << "scan " << int(mode) << " arithmetic " << int(arithmetic)
                                                << " refresh " << interval);
                PrefRefreshInterval = interval;
                TRun one = Prepare(job, 1);
                one.Thread->Execute();
                const std::vector<std::string> log = CallLog(*one.Doc);
                const std::string figures = Figures(one.Doc->Statistics());
                EXPECT_EQ(RecolorImage(one.Doc->Indices(), one.Thread->ColorMap().data()), one.Doc->Image());
                EXPECT_EQ(one.Doc->Statistics().InsideCount, InsidePixels(one.Doc->Indices()));
                EXPECT_EQ(one.Thread->ColorShift(), 1);
                EXPECT_EQ(one.Doc->Statistics().ColorShift, 1);
                if (firstImage.isNull())
                    firstImage = one.Doc->Image();
                EXPECT_EQ(one.Doc->Image(), firstImage)
                    << "the image does not depend on the refresh interval";

                for (int threads : {2, 7, 15}) {
                    for (bool pauses : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << threads << " threads" << (pauses ? ", paused" : ""));
                        TRun run = Prepare(job, threads);
                        EXPECT_EQ(run.Thread->Threads(), threads);
                        {
                            std::unique_ptr<TPauser> pauser;
                            if (pauses)
                                pauser = std::make_unique<TPauser>(*run.Thread);
                            run.Thread->Execute();
                        }
                        EXPECT_EQ(LogDifference(CallLog(*run.Doc), log), "");
                        EXPECT_EQ(run.Doc->Image(), one.Doc->Image());
                        EXPECT_EQ(run.Doc->Indices(), one.Doc->Indices());
                        EXPECT_EQ(Figures(run.Doc->Statistics()), figures);
                    }
                }
            }
        }
    }
}

// A stop asked at the n-th drawing call leaves the same calls, image and figures on any
// number of threads.
TEST(ThreadedScansTest, StopAtTheSameCallGivesTheSameResult)
{
    PrefProgressDisplay = pdSteps;
    for (TScanMode mode : AllScans) {
        for (int nth : {1, 7, 40}) {
            SCOPED_TRACE(testing::Message() << "scan " << int(mode) << " stop at draw " << nth);
            std::vector<std::string> reference;
            std::string figures;
            for (int threads : {1, 2, 7}) {
                PrefRefreshInterval = mode == smRecursive ? OneDay : -OneDay;
                TRun run = Prepare(WholeSet(150, 100, 200, mode), threads);
                int drawn = 0;
                run.Doc->OnCall = [&](const TRecordedCall& call) {
                    const bool draw = call.Kind == TCallKind::Line || call.Kind == TCallKind::BlockLine ||
                                      call.Kind == TCallKind::Block;
                    if (draw && ++drawn == nth)
                        run.Thread->RequestStop();
                };
                run.Thread->Execute();
                EXPECT_TRUE(run.Thread->Done());
                EXPECT_EQ(run.Doc->Statuses().back(), QString::fromUtf8("Terminé."));
                if (threads == 1) {
                    reference = CallLog(*run.Doc);
                    figures = Figures(run.Doc->Statistics());
                } else {
                    EXPECT_EQ(LogDifference(CallLog(*run.Doc), reference), "") << threads << " threads";
                    EXPECT_EQ(Figures(run.Doc->Statistics()), figures) << threads << " threads";
                }
            }
        }
    }
}

// The fill's final image is one image: a computed pixel stays whether the square beside it is
// drawn before or after it, for any refresh interval, square queue and number of threads.
TEST(ThreadedScansTest, RecursiveFillGivesOneImageWhateverTheRefreshes)
{
    TPlaneWindow window{-1.054310492523426L, -0.23881110014088703L, -0.96278587666352748L,
                        -0.29921734660842003L};
    TPlaneMapping::EqualizeScales(window, 162, 161);
    TCalcJob job = Make(162, 161, window.Left, window.Top, window.Right, window.Bottom, 100, smRecursive);
    const TColor navy = 0x800000, yellow = 0x00FFFF;
    job.ColorMap.fill(navy);
    job.ColorMap[33] = yellow;

    QImage reference;
    for (double interval : {OneDay, -OneDay}) {
        for (int threads : {1, 7}) {
            for (int capacity : {TCalculatorThread::DefaultSquareCapacity, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "refresh " << interval << ", " << threads << " threads, queue " << capacity);
                PrefRefreshInterval = interval;
                TRun run = Prepare(job, threads);
                run.Thread->SetSquareCapacity(capacity);
                run.Thread->Execute();
                if (reference.isNull())
                    reference = run.Doc->Image();
                EXPECT_EQ(run.Doc->Image(), reference);
                // The two pixels where the squares used to win: computed, and yellow.
                EXPECT_EQ(run.Doc->PixelColor(81, 145), yellow);
                EXPECT_EQ(run.Doc->PixelColor(81, 160), yellow);
                EXPECT_EQ(ReferenceColor(job, 81, 145), yellow);
            }
        }
    }
    // Every pixel a block computed shows its own colour.
    PrefRefreshInterval = -OneDay;
    TRun run = Prepare(job, 3);
    run.Thread->Execute();
    for (const auto* block : run.Doc->CallsOf(TCallKind::Block))
        for (int y = block->Y0; y <= std::min(block->Y1, 160); ++y)
            for (int x = block->X0; x <= std::min(block->X1, 161); ++x)
                ASSERT_EQ(run.Doc->PixelColor(x, y), ReferenceColor(job, x, y)) << x << "," << y;
}

// The share inside the set is counted over the image's pixels: an image all inside is 100 %
// in every scan, the uniform squares of the fill included.
// The iterations cover the same pixels as the pixel counts: an image inside the set averages the
// limit exactly with the row scans; the recursive fill evaluates fewer of them, each counted
// once, so its total never passes the default scan's sum over the image.
TEST(ThreadedScansTest, IterationsCoverThePixelsOfTheImageEachOnce)
{
    PrefRefreshInterval = OneDay;
    for (int threads : {1, 7}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const TCalcJob inside = Make(64, 48, -0.2L, 0.1L, 0.1L, -0.1L, 50, smDefault);
        const TCalcJob mixed = WholeSet(90, 70, 80, smDefault);
        std::int64_t fullScan = 0;
        for (TScanMode mode : AllScans) {
            SCOPED_TRACE(testing::Message() << "scan " << int(mode));
            TCalcJob job = inside;
            job.ScanMode = mode;
            TRun run = Prepare(job, threads);
            run.Thread->Execute();
            const TCalcStatistics& s = run.Doc->Statistics();
            if (mode == smRecursive)
                EXPECT_LE(s.TotalIterations, s.PixelCount * 50);
            else
                EXPECT_EQ(s.TotalIterations, std::int64_t(64) * 48 * 50);

            job = mixed;
            job.ScanMode = mode;
            TRun other = Prepare(job, threads);
            other.Thread->Execute();
            const std::int64_t total = other.Doc->Statistics().TotalIterations;
            if (mode == smDefault)
                fullScan = total;
            if (mode == smRecursive)
                EXPECT_LE(total, fullScan);
            else
                EXPECT_EQ(total, ReferenceIterations(mixed, 90, 70));
        }
    }
}

TEST(ThreadedScansTest, InsideCountCoversThePixelsOfTheImage)
{
    PrefRefreshInterval = OneDay;
    for (TScanMode mode : AllScans) {
        for (int threads : {1, 7}) {
            SCOPED_TRACE(testing::Message() << "scan " << int(mode) << ", " << threads << " threads");
            TRun inside = Prepare(Make(64, 48, -0.2L, 0.1L, 0.1L, -0.1L, 50, mode), threads);
            inside.Thread->Execute();
            EXPECT_EQ(inside.Doc->Statistics().InsideCount, 64 * 48);
            EXPECT_EQ(inside.Doc->Statistics().PixelCount, 64 * 48);

            TRun mixed = Prepare(WholeSet(90, 70, 80, mode), threads);
            mixed.Thread->Execute();
            EXPECT_GT(mixed.Doc->Statistics().InsideCount, 0);
            EXPECT_EQ(mixed.Doc->Statistics().InsideCount, InsidePixels(mixed.Doc->Indices()));
        }
    }
}

// A real worker with many threads: the priority reaches every one of them, a pause stops all
// of them (nothing more is drawn), a stop asked while paused ends them all once resumed.
TEST(ThreadedScansTest, PausePriorityAndStopReachEveryThread)
{
    for (TScanMode mode : {smDefault, smRecursive}) {
        SCOPED_TRACE(int(mode));
        PrefRefreshInterval = OneDay;
        THandOffDocument doc(900, 600);
        TCalcJob job = WholeSet(900, 600, 20000, mode);
        job.Threads = 7;
        auto thread = std::make_unique<TCalculatorThread>(&doc, job);
        std::atomic<bool> ended{false};
        QObject::connect(
            thread.get(), &QThread::finished, thread.get(), [&] { ended.store(true); }, Qt::DirectConnection);
        thread->Start();
        ASSERT_TRUE(doc.PumpUntil([&] { return thread->ThreadIds().size() == 7u; }));
        ASSERT_TRUE(doc.PumpUntil([&] { return doc.Calls.size() >= 3; }));

        EXPECT_TRUE(thread->SetPriorityLevel(tpLowest));
        for (pid_t tid : thread->ThreadIds())
            EXPECT_EQ(ReadThreadPriority(tid), tpLowest) << tid;

        thread->Suspend();
        ASSERT_TRUE(doc.PumpUntil([&] { return thread->Parked(); }));
        const std::size_t callsAtPause = doc.Locked([&] { return doc.Calls.size(); });
        thread->RequestStop();
        doc.PumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(doc.Locked([&] { return doc.Calls.size(); }), callsAtPause) << "nothing drawn while paused";
        EXPECT_FALSE(thread->Done());

        // Once resumed, the stop ends every thread: the worker finishes.
        thread->Resume();
        ASSERT_TRUE(doc.PumpUntil([&] { return ended.load(); }));
        ASSERT_TRUE(thread->wait(30000));
        EXPECT_TRUE(thread->Done());
        EXPECT_TRUE(thread->ThreadIds().empty());
        EXPECT_EQ(doc.Statuses().back(), QString::fromUtf8("Terminé."));
    }
}

// A worker destroyed while it computes on many threads, paused or not, ends them all.
TEST(ThreadedScansTest, DestroyedWhileComputingEndsEveryThread)
{
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        THandOffDocument doc(600, 400);
        TCalcJob job = WholeSet(600, 400, 30000, smProgressive);
        job.Threads = 7;
        auto thread = std::make_unique<TCalculatorThread>(&doc, job);
        thread->Start();
        ASSERT_TRUE(doc.PumpUntil([&] { return thread->ThreadIds().size() == 7u; }));
        if (paused) {
            thread->Suspend();
            ASSERT_TRUE(doc.PumpUntil([&] { return thread->Parked(); }));
        }
        // Its last calls still need the document's thread: a helper thread deletes it while this
        // one runs them.
        std::atomic<bool> deleted{false};
        std::thread closer([&] {
            thread.reset();
            deleted = true;
        });
        EXPECT_TRUE(doc.PumpUntil([&] { return deleted.load(); }));
        closer.join();
    }
}

// Computations at once share the program's computing threads: each hands over the same calls
// as it does alone on one thread, with more threads asked than the machine has cores.
TEST(ThreadedScansTest, ComputationsAtOnceGiveWhatEachGivesAlone)
{
    PrefRefreshInterval = -OneDay;
    for (TScanMode mode : AllScans) {
        SCOPED_TRACE(int(mode));
        const TCalcJob jobs[] = {WholeSet(160, 110, 300, mode),
                                 Make(120, 90, -0.75L, 0.12L, -0.73L, 0.10L, 400, mode)};
        std::vector<std::string> alone[2];
        for (int k = 0; k < 2; ++k) {
            TRun run = Prepare(jobs[k], 1);
            run.Thread->Execute();
            alone[k] = CallLog(*run.Doc);
        }
        TRun a = Prepare(jobs[0], 15), b = Prepare(jobs[1], 15);
        std::thread second([&] { b.Thread->Execute(); });
        a.Thread->Execute();
        second.join();
        EXPECT_EQ(LogDifference(CallLog(*a.Doc), alone[0]), "");
        EXPECT_EQ(LogDifference(CallLog(*b.Doc), alone[1]), "");
    }
}

// While one document's computation is paused, stopped or replaced by another, a second
// computation that began meanwhile runs to its end with the calls it gives alone.
TEST(ThreadedScansTest, APauseStopOrReplacementOfOneLeavesTheOtherAlone)
{
    enum TAction { Pause, Stop, Replace };
    PrefRefreshInterval = -OneDay;
    const TCalcJob otherJob = WholeSet(300, 200, 2000, smDefault);
    TRun reference = Prepare(otherJob, 1);
    reference.Thread->Execute();
    const std::vector<std::string> alone = CallLog(*reference.Doc);
    TCalcJob longJob = WholeSet(600, 400, 30000, smDefault);
    longJob.Threads = 15;
    for (TAction action : {Pause, Stop, Replace}) {
        SCOPED_TRACE(int(action));
        THandOffDocument doc(600, 400);
        std::unique_ptr<TCalculatorThread> held;
        std::atomic<bool> heldEnded{false};
        // (the end seen through the finished signal: an order ThreadSanitizer sees)
        auto startHeld = [&] {
            heldEnded.store(false);
            held = std::make_unique<TCalculatorThread>(&doc, longJob);
            QObject::connect(
                held.get(), &QThread::finished, held.get(), [&] { heldEnded.store(true); },
                Qt::DirectConnection);
            held->Start();
        };
        auto endHeld = [&] {
            EXPECT_TRUE(doc.PumpUntil([&] { return heldEnded.load(); }));
            held->wait();
        };
        startHeld();
        ASSERT_TRUE(doc.PumpUntil([&] { return doc.Calls.size() >= 3; }));

        TRun other = Prepare(otherJob, 15);
        std::atomic<bool> otherEnded{false};
        std::thread runner([&] {
            other.Thread->Execute();
            otherEnded.store(true);
        });
        switch (action) {
        case Pause:
            held->Suspend();
            EXPECT_TRUE(doc.PumpUntil([&] { return held->Parked(); }));
            break;
        case Stop:
        case Replace:
            held->RequestStop();
            endHeld();
            if (action == Replace)
                startHeld();
            break;
        }
        EXPECT_TRUE(doc.PumpUntil([&] { return otherEnded.load(); }));
        runner.join();
        EXPECT_EQ(LogDifference(CallLog(*other.Doc), alone), "");

        held->RequestStop();
        held->Resume();
        endHeld();
    }
}

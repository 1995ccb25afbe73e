#include "engine/Calculation.h"

#include "base/Prefs.h"
#include "engine/CalcJob.h"
#include "engine/ColorShift.h"
#include "engine/Kernels.h"
#include "engine/PauseGate.h"
#include "engine/Perturbation.h"
#include "engine/PixelEvaluator.h"

#include <algorithm>
#include <cmath>

TCalculation::TCalculation(const TCalcJob& job, const TLinks& links)
    : FJob(job), FL(links), FDocument(links.Document), FStop(links.Stop), FWidth(std::max(job.Width, 0)),
      FHeight(std::max(job.Height, 0)),
      // The kernels count down from the limit and need at least 1.
      FMaxIter(std::clamp(job.MaxIter, 1, 65535)),
      FThreads(std::clamp(job.Threads > 0 ? job.Threads : DefaultThreadCount(), 1, 256)),
      FContinuous(job.Colouring == coContinuous), FColorMap(job.ColorMap)
{
    // Every scan reaches one column and one row beyond the image (0..Width, 0..Height).
    const TPixelEvaluator mapping(job.PixelJob(FMaxIter, FColorMap.data()));
    FPlaneX.resize(std::size_t(FWidth) + 1);
    FPlaneY.resize(std::size_t(FHeight) + 1);
    for (int x = 0; x <= FWidth; ++x)
        FPlaneX[std::size_t(x)] = mapping.PlaneX(x);
    for (int y = 0; y <= FHeight; ++y)
        FPlaneY[std::size_t(y)] = mapping.PlaneY(y);
    if (job.Arithmetic == arPerturbation) {
        const TImagePlace place{job.XOrigin, job.YOrigin, job.WholeWidth, job.WholeHeight};
        FPerturbation = std::make_unique<TPerturbationPlane>(
            job.Window ? PerturbationPlane(*job.Window, FWidth, FHeight, place)
                       : PerturbationPlane(job.FXScale, job.FXOffset, job.FYScale, job.FYOffset, FWidth,
                                           FHeight, place));
        FPlaneX = FPerturbation->Dx;
        FPlaneY = FPerturbation->Dy;
    }
}

TCalculation::~TCalculation() = default;

void TCalculation::TWorker::Reserve(int n)
{
    Cx.resize(std::size_t(n));
    Cy.resize(std::size_t(n));
    Counts.resize(std::size_t(n));
    Fractions.resize(std::size_t(n));
    Blended.resize(std::size_t(n));
    Columns.resize(std::size_t(n));
}

std::unique_ptr<TPoolWorker> TCalculation::MakeWorker() const
{
    auto worker = std::make_unique<TWorker>();
    worker->Reserve(std::max(FWidth + 1, 16 * 16));
    return worker;
}

void TCalculation::SetSquareCapacity(int capacity)
{
    FSquareCapacity = std::max(capacity, 1);
}

bool TCalculation::GiveUp(const TPoolTask& task, bool complete) const
{
    return FPool->Aborting().load() || (Stopped() && !(complete && task.Awaited.load()));
}

bool TCalculation::Evaluate(const TPoolTask& task, bool complete, TWorker& worker, int n)
{
    int done = 0;
    while (done < n) {
        TSpanBreak brk;
        brk.Flags[0] = &FL.Gate->SuspendFlag();
        brk.Flags[1] = &FPool->Aborting();
        // A task that goes on after a stop does not break for it.
        if (!(complete && task.Awaited.load()))
            brk.Flags[2] = FStop;
        if (FContinuous && FReference)
            done += IteratePerturbedSpanFractions(
                *FReference, worker.Cx.data() + done, worker.Cy.data() + done, n - done, FMaxIter,
                worker.Counts.data() + done, worker.Fractions.data() + done, brk);
        else if (FContinuous)
            done += IterateSpanFractions(FJob.Arithmetic, worker.Cx.data() + done, worker.Cy.data() + done,
                                         n - done, FMaxIter, worker.Counts.data() + done,
                                         worker.Fractions.data() + done, brk);
        else if (FReference)
            done += IteratePerturbedSpan(*FReference, worker.Cx.data() + done, worker.Cy.data() + done,
                                         n - done, FMaxIter, worker.Counts.data() + done, brk);
        else
            done += IterateSpan(FJob.Arithmetic, worker.Cx.data() + done, worker.Cy.data() + done, n - done,
                                FMaxIter, worker.Counts.data() + done, brk);
        if (done < n) {
            // A lent thread does not wait at the pause: it gives the task back and serves
            // other computations meanwhile.
            if (!worker.Coordinator && FL.Gate->Suspended())
                return false;
            FL.Gate->Pass();
            if (GiveUp(task, complete))
                return false;
        }
    }
    return true;
}

void TCalculation::Call(const std::function<void()>& f)
{
    if (FInCall) {
        f();
        return;
    }
    FDocument->Synchronize([this, &f] {
        struct TInCall {
            bool& Flag;
            explicit TInCall(bool& flag) : Flag(flag) { Flag = true; }
            ~TInCall() { Flag = false; }
        } inCall(FInCall);
        // A start that did not wait leaves the document's pixel count to the first call that does.
        if (FPixelCountPending) {
            FPixelCount = FDocument->PixelCount();
            FPixelCountPending = false;
        }
        f();
    });
}

void TCalculation::ShowStatus(const QString& text)
{
    if (FL.KeepStatus)
        FL.KeepStatus(text);
    Call([this, &text] { FDocument->ShowStatus(text); });
}

bool TCalculation::RefreshDue()
{
    // The refresh clock: at least one interval between two refreshes, looked at only at the
    // scans' check points.
    const TClock::time_point now = TClock::now();
    if (now > FNextRefresh) {
        const double seconds = std::clamp(PrefRefreshInterval.load() * SecondsPerDay, -1e8, 1e8);
        FNextRefresh =
            now + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
        return true;
    }
    return false;
}

void TCalculation::Calculate()
{
    FOwn.reset(static_cast<TWorker*>(MakeWorker().release()));
    FOwn->Coordinator = true;
    FPool = std::make_unique<TWorkerPool>(
        FThreads - 1, [this] { return MakeWorker(); }, *FL.Gate, FL.Priority, *FStop);
    FPool->SetWindow(4 * FThreads + 16); // (each scan sets its own)
    // The helpers go back to the other computations with its end, also when it fails.
    struct TPoolOnExit {
        std::unique_ptr<TWorkerPool>& Pool;
        ~TPoolOnExit() { Pool.reset(); }
    } poolOnExit{FPool};

    if (FPerturbation) {
        FReference = std::make_unique<TReferenceOrbit>();
        if (FJob.ReferenceCache)
            FJob.ReferenceCache->Fetch(FPerturbation->CenterX, FPerturbation->CenterY, FPerturbation->Bits,
                                       FMaxIter, FReference.get(), FStop, FL.Gate);
        else
            FReference->Compute(FPerturbation->CenterX, FPerturbation->CenterY, FPerturbation->Bits, FMaxIter,
                                FStop, FL.Gate);
        FReference->BuildSteps(FPerturbation->DcMax);
    }

    FLowestBorderCount = BorderMinimum();
    FColorShift = ColorShiftOf(FLowestBorderCount, FJob.ColorShiftLimit);
    ShiftColorMap(FColorMap, FColorShift, FMaxIter);

    if (FJob.Preview)
        ScanProgressive(20, 10);

    BeginCompute();

    switch (FJob.ScanMode) {
    case smSkipLines:
        ScanSkipLines();
        break;
    case smRecursive:
        ScanRecursive();
        break;
    case smProgressive:
        ScanProgressive(0, 8);
        break;
    case smDefault:
    default:
        ScanDefault();
        break;
    }
    // A task that failed after the scans stopped awaiting it (a stop) still ends in an error.
    FPool->RethrowFailure();

    ShowEnd();
}

void TCalculation::EndAfterFailure()
{
    FlushSquares();
    ShowEnd();
}

// ---- The colour shift ---------------------------------------------------------------------

// A stretch of the border points, in the order row 0, row Height, column 0, column Width.
class TCalculation::TProbeTask final : public TPoolTask {
public:
    TCalculation* C = nullptr;
    int From = 0, To = 0;
    int Minimum = 0; // the lowest escape count of the stretch (the limit when none escaped)

    bool Run(TPoolWorker& w) override
    {
        TWorker& worker = static_cast<TWorker&>(w);
        const int row = C->FWidth + 1, column = C->FHeight + 1;
        int n = 0;
        for (int k = From; k < To; ++k, ++n) {
            int x, y;
            if (k < row) {
                x = k, y = 0;
            } else if (k < 2 * row) {
                x = k - row, y = C->FHeight;
            } else if (k < 2 * row + column) {
                x = 0, y = k - 2 * row;
            } else {
                x = C->FWidth, y = k - 2 * row - column;
            }
            worker.Cx[std::size_t(n)] = C->PlaneX(x);
            worker.Cy[std::size_t(n)] = C->PlaneY(y);
        }
        // The border is always looked at whole (the shift colours whatever follows).
        if (!C->Evaluate(*this, true, worker, n))
            return false;
        Minimum = C->FMaxIter;
        for (int i = 0; i < n; ++i) {
            const int count = worker.Counts[std::size_t(i)];
            if (count < C->FMaxIter && count < Minimum) // inside points are left out
                Minimum = count;
        }
        return true;
    }
};

int TCalculation::BorderMinimum()
{
    const int total = 2 * (FWidth + 1) + 2 * (FHeight + 1);
    constexpr int Stretch = 256;
    std::vector<std::unique_ptr<TProbeTask>> tasks;
    for (int from = 0; from < total; from += Stretch) {
        auto task = std::make_unique<TProbeTask>();
        task->C = this;
        task->From = from;
        task->To = std::min(total, from + Stretch);
        task->Key = std::uint64_t(tasks.size());
        tasks.push_back(std::move(task));
    }
    TDrainOnExit drain{*FPool};
    for (auto& task : tasks)
        FPool->Submit(*task);
    int minimum = FMaxIter;
    for (auto& task : tasks) {
        if (Await(*task)) // (a border stretch gives up only while the pool drains)
            minimum = std::min(minimum, task->Minimum);
        FPool->Release(*task);
    }
    return minimum;
}

void TCalculation::BeginCompute()
{
    FNextRefresh = TClock::now();
    RefreshDue(); // the first refresh one interval from now
    FTotalIterations = 0;
    FInsideCount = 0;
    FSquarePixels = 0;
    FSquareIterations = 0;
    FUniformSquares = 0;
    FInsideSquares.clear();
    const QString text = QString::fromUtf8("Calcul en cours...");
    if (FJob.ScanMode == smSkipLines) {
        // That scan orders its rows by the document's step: it waits for it.
        Call([this, &text] {
            ShowStatus(text);
            FPixelCount = FDocument->PixelCount();
            FSkipStep = FDocument->SkipStep();
        });
    } else {
        // The others need nothing of the document to begin: the status is handed over without
        // waiting for the GUI thread, which may be busy showing the new view meanwhile (the
        // rows are computed ahead all the same). The pixel count is read by the first call that
        // waits.
        if (FL.KeepStatus)
            FL.KeepStatus(text);
        TCalcDocument* document = FDocument;
        FDocument->Post([document, text] { document->ShowStatus(text); });
        FPixelCountPending = true;
    }
    FStartTime = DateTime::Time();
}

void TCalculation::ShowEnd()
{
    FEndTime = DateTime::Time();
    const QString text = QString::fromUtf8("Terminé.");
    if (FL.KeepStatus)
        FL.KeepStatus(text);
    if (FPixelCountPending) {
        // No call has waited since the start: this one reads the pixel count.
        Call([this, &text] { FDocument->ShowStatus(text); });
        return;
    }
    // What follows (the statistics) waits for the GUI thread in any case.
    TCalcDocument* document = FDocument;
    FDocument->Post([document, text] { document->ShowStatus(text); });
}

TCalcStatistics TCalculation::Statistics() const
{
    TCalcStatistics s;
    s.TotalIterations = FTotalIterations;
    s.PixelCount = FPixelCount;
    s.SquarePixels = FSquarePixels;
    s.SquareIterations = FSquareIterations;
    s.UniformSquares = FUniformSquares;
    // The inside pixels drawn by rows and blocks, then those of the inside squares that no
    // computed pixel covers.
    s.InsideCount = FInsideCount;
    for (const TSquareRec& q : FInsideSquares) {
        const int x0 = std::max(q.Left, 0), x1 = std::min(q.Right, FWidth);
        const int y0 = std::max(q.Top, 0), y1 = std::min(q.Bottom, FHeight);
        if (x0 < x1 && y0 < y1)
            s.InsideCount += std::int64_t(x1 - x0) * (y1 - y0) - FComputed.CountMarked(x0, y0, x1, y1);
    }
    s.StartTime = FStartTime;
    s.EndTime = FEndTime;
    s.ColorShift = FColorShift;
    s.LowestBorderCount = FLowestBorderCount;
    return s;
}

#pragma once
// One computation of a document's image, as a plain class: the colour shift, the optional
// preview, the scan of the job's mode and the figures. TCalculatorThread is the thread that
// runs it; tests and the render command may run it through that shell on their own thread.
//
// The calling thread is the coordinator: it alone talks to the document, always through
// Synchronize, and hands the results over in the order a single thread computes them. With
// more than one thread, helper threads (lent by the program's computing threads: TWorkerPool)
// compute rows, grid rows and square-fill subtrees ahead; every thread keeps its own buffers.
// The counters are those of the results handed over, so the image and the figures do not
// depend on the number of threads or on the timing.
#include "base/Color.h"
#include "base/DateTime.h"
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"
#include "engine/PixelMask.h"
#include "engine/WorkerPool.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TCalcJob;
class TPauseGate;
class TReferenceOrbit;
struct TPerturbationPlane;
class TThreadPriorityGroup;

class TCalculation {
public:
    // What the computation shares with the thread that runs it.
    struct TLinks {
        TCalcDocument* Document = nullptr;
        const std::atomic<bool>* Stop = nullptr;        // the stop request (never cleared)
        TPauseGate* Gate = nullptr;                     // the pause
        TThreadPriorityGroup* Priority = nullptr;       // the level; helper threads follow it
        std::function<void(const QString&)> KeepStatus; // stores the last status text
    };

    // Number of uniform squares queued before they are drawn regardless of the refresh clock.
    static constexpr int DefaultSquareCapacity = 10000;

    // The job must outlive the computation.
    TCalculation(const TCalcJob& job, const TLinks& links);
    ~TCalculation();

    // The whole computation up to "Terminé.". Exceptions (of the document's calls, or of a
    // helper's task) end it and propagate; EndAfterFailure then finishes as a stop would.
    void Calculate();
    // After a failure: draws the queued squares, takes the end time, shows "Terminé.".
    void EndAfterFailure();
    // The figures of what has been handed over so far.
    TCalcStatistics Statistics() const;

    // Shows a status text as the computation does: at once when called from inside one of
    // its synchronised calls, through Synchronize otherwise.
    void ShowStatus(const QString& text);

    int Threads() const { return FThreads; }
    int ColorShift() const { return FColorShift; }
    const TColorMap& ColorMap() const { return FColorMap; }
    void SetSquareCapacity(int capacity);

private:
    class TRowTask;
    class TProbeTask;
    class TFillTask;
    struct TBlockRow;
    using TClock = std::chrono::steady_clock;

    // The state of one thread: its buffers for the span kernels.
    struct TWorker : TPoolWorker {
        std::vector<Extended> Cx, Cy;
        std::vector<int> Counts;
        std::vector<TColorFraction> Fractions; // continuous colouring: beside Counts
        std::vector<TColor> Blended;           // continuous colouring: the colours of Counts
        std::vector<int> Columns;              // the pixel column of each point of a row span
        void Reserve(int n);
    };

    // For the tasks (Scans.cpp, SquareFill.cpp).
    // Evaluates n points with the span kernel, passing the pause gate whenever it breaks.
    // False: the task gives up (a stop, and `complete` does not hold it; or the pool drains).
    bool Evaluate(const TPoolTask& task, bool complete, TWorker& worker, int n);
    bool GiveUp(const TPoolTask& task, bool complete) const;
    bool Stopped() const { return FStop->load(std::memory_order_relaxed); }
    // The colour index of a count (its colour: FColorMap at that index).
    TColorIndex IndexOf(int count) const { return TColorIndex(count == FMaxIter ? 0 : count); }
    // The colour of an index and its fraction (the fraction counts in continuous colouring only).
    TColor ColorOf(TColorIndex index, TColorFraction fraction) const
    {
        return FContinuous ? BlendedColor(FColorMap.data(), index, fraction, FMaxIter - 1) : FColorMap[index];
    }
    bool Continuous() const { return FContinuous; }
    // The plane point of a pixel column or row, mapped once for the whole computation.
    Extended PlaneX(int x) const { return FPlaneX[std::size_t(x)]; }
    Extended PlaneY(int y) const { return FPlaneY[std::size_t(y)]; }

    std::unique_ptr<TPoolWorker> MakeWorker() const;
    int BorderMinimum();
    // The start of the scan (the counters, the status) and its end (the end time, the status).
    void BeginCompute();
    void ShowEnd();
    bool RefreshDue();
    // Runs f on the GUI thread (or at once when already in one of the computation's calls).
    void Call(const std::function<void()>& f);
    // Waits for a task as the coordinator (computing it, or others, meanwhile); a task's
    // exception is rethrown here.
    bool Await(TPoolTask& task) { return FPool->Await(task, *FOwn); }

    // The scans.
    void ScanDefault();
    void ScanSkipLines();
    void ScanProgressive(int timeLimit, int levels);
    void ScanRecursive();
    // Rows or grid rows 0..count-1 computed ahead, handed over in order (Scans.cpp). Returns
    // the number handed over (fewer when stopped or when the one awaited gave up).
    using TRowSetup = std::function<void(TRowTask& task, int unit)>;
    using TRowDeliver = std::function<bool(TRowTask& task, int unit)>;
    int PipeRows(int count, const TRowSetup& setup, const TRowDeliver& deliver, bool stopBefore);

    // The square queue (SquareFill.cpp).
    void AddSquare(const TSquareRec& square);
    void FlushSquares();
    // The figures of a computed block (columns x0.., rows y0..y1), from its rows' figures and
    // counts, its pixels marked as counted and drawn.
    void CountBlock(int x0, int y0, int y1, int columns, const TBlockRow* rows, const int* counts);

    const TCalcJob& FJob;
    TLinks FL;
    TCalcDocument* FDocument;
    const std::atomic<bool>* FStop;
    int FWidth = 0, FHeight = 0, FMaxIter = 1;
    int FThreads = 1;
    bool FContinuous = false; // continuous colouring
    int FSkipStep = 20;
    TColorMap FColorMap{}; // the job's map, shifted
    int FColorShift = 0;
    int FLowestBorderCount = 0;
    std::vector<Extended> FPlaneX, FPlaneY; // the plane point of every column and row
    // Perturbation: the reference point, and FPlaneX, FPlaneY hold each column's and row's
    // difference from it; the reference orbit is iterated at the start of Calculate.
    std::unique_ptr<TPerturbationPlane> FPerturbation;
    std::unique_ptr<TReferenceOrbit> FReference;

    std::unique_ptr<TWorker> FOwn; // the coordinator's buffers
    std::unique_ptr<TWorkerPool> FPool;
    bool FInCall = false;

    // Counters of what has been handed over.
    std::int64_t FTotalIterations = 0, FInsideCount = 0;
    std::int64_t FSquarePixels = 0, FSquareIterations = 0, FUniformSquares = 0;
    std::int64_t FPixelCount = 0;
    bool FPixelCountPending = false; // the document's pixel count is read by the next call that waits
    TDateTime FStartTime = 0, FEndTime = 0;
    TClock::time_point FNextRefresh{};

    // The recursive fill: the queue, the pixels it has drawn, its inside squares drawn.
    std::vector<TSquareRec> FSquares;
    int FSquareCount = 0;
    int FSquareCapacity = DefaultSquareCapacity;
    TPixelMask FComputed;
    // The pixels of the image whose iterations are counted: the figures cover the image's
    // pixels, each once, though the regions' edges are shared and the last ones lie beyond.
    TPixelMask FCounted;
    std::vector<TSquareRec> FInsideSquares;
    std::int64_t FSpawnArea = 0; // a fill region larger than this hands its quarters to other threads
};

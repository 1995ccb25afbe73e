#pragma once
// The worker that computes one document's image. It copies its whole job when it is created,
// reaches its document only through TCalcDocument (every callback inside Synchronize) and
// publishes its statistics at the end. Usage from the document, on the GUI thread:
//
//   auto* thread = new TCalculatorThread(doc, job);
//   QObject::connect(thread, &QThread::finished, doc, &MyDoc::ThreadDone); // end handler
//   thread->SetFreeOnTerminate(true);   // deleted (deleteLater) after the end handler
//   thread->Start();
//
// Stop handshake: Resume() if paused, RequestStop(), then process events until Done() or the
// end handler has run. Tests call Execute() directly with a document whose Synchronize runs
// the call at once.
#include "base/Color.h"
#include "base/DateTime.h"
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"
#include "engine/PixelEvaluator.h"
#include "engine/PlaneMapping.h"
#include "engine/ThreadPriority.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Everything a computation reads, copied from the document before the worker starts.
struct TCalcJob {
    int Width = 0, Height = 0; // image size in pixels
    int MaxIter = 100;         // 1..65535
    TColorMap ColorMap{};      // the document's colour map (a copy)
    TArithmetic Arithmetic = arFixed32;
    TScanMode ScanMode = smDefault;
    bool Preview = false;                                          // a progressive preview before the scan
    Extended FXScale = 0, FXOffset = 0, FYScale = 0, FYOffset = 0; // the image's mapping
    int ColorShiftLimit = 0; // the document's colour shift: upper bound of the shift used

    // What the per-pixel evaluation needs of the job, with the limit and colour map in use.
    TPixelJob PixelJob(int maxIter, const TColor* colorMap) const
    {
        TPixelJob p;
        p.Arithmetic = Arithmetic;
        p.MaxIter = maxIter;
        p.FXScale = FXScale;
        p.FXOffset = FXOffset;
        p.FYScale = FYScale;
        p.FYOffset = FYOffset;
        p.ColorMap = colorMap;
        return p;
    }

    // The four factors of the image's pixel mapping.
    void SetMapping(const TPlaneMapping& mapping)
    {
        FXScale = mapping.FXScale;
        FXOffset = mapping.FXOffset;
        FYScale = mapping.FYScale;
        FYOffset = mapping.FYOffset;
    }
};

class TCalculatorThread : public QThread {
public:
    // Number of uniform squares queued before they are drawn regardless of the refresh clock.
    static constexpr int DefaultSquareCapacity = 10000;

    // Copies the job; the worker does not run until Start().
    TCalculatorThread(TCalcDocument* document, const TCalcJob& job, QObject* parent = nullptr);
    // A thread still running is asked to stop and waited for; the document should have done
    // the stop handshake before (waiting here blocks the GUI thread).
    ~TCalculatorThread() override;

    // Starts the worker at the priority level set so far (normal by default).
    void Start();
    // When set, the object deletes itself (deleteLater) after QThread::finished.
    void SetFreeOnTerminate(bool on);

    // The whole work: Calculate, PublishStatistics, FDone. run() calls it; tests may call it
    // directly on their own thread.
    void Execute();

    // Stop: takes effect at the scans' next check point; never cleared once set. A stop asked
    // while paused takes effect once resumed.
    void RequestStop() { FStopRequested.store(true); }
    bool StopRequested() const { return FStopRequested.load(); }
    // True once the worker's own work is over (statistics published).
    bool Done() const { return FDone.load(); }

    // Pause: the worker passes a gate at every pixel and waits there while suspended.
    void Suspend();
    void Resume();
    bool Suspended() const { return FSuspendRequested.load(); }
    // True while the worker is actually waiting at the gate.
    bool Parked() const { return FParked.load(); }

    // The scheduling level of the worker (see engine/ThreadPriority.h). Before Start() it is
    // stored and given to the thread when it starts; while it runs a refused level changes
    // nothing, returns false and puts the French reason into *error.
    bool SetPriorityLevel(TThreadPriority level, QString* error = nullptr);
    // The level the worker really has.
    TThreadPriority PriorityLevel() const { return FPriority.Level(); }
    // The kernel's id of the worker thread while run() executes (0 otherwise).
    pid_t ThreadId() const { return FThreadId.load(); }

    // Stores the text and shows it: through Synchronize from the worker, directly otherwise.
    void SetStatus(const QString& text);
    QString StatusText() const;

    // An error that ended the computation early (empty when none).
    bool Failed() const { return FFailed.load(); }
    QString ErrorMessage() const;

    // For tests: the capacity of the uniform-square queue (set before the work starts).
    void SetSquareCapacity(int capacity);

    const TCalcJob& Job() const { return FJob; }
    // The colour shift used and the shifted colour map (valid once the work has begun).
    int ColorShift() const { return FColorShift; }
    const TColorMap& ColorMap() const { return FColorMap; }

    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FDone{false};

protected:
    void run() override;

private:
    // The steps of the work.
    void Calculate();
    int BorderMinimum();
    void ShiftColorMap();
    void BeginCompute();
    void PublishStatistics();
    bool RefreshDue();

    // The scans.
    void ScanDefault();
    void ScanSkipLines();
    void ScanProgressive(int timeLimit, int levels);
    void FillSquare(int x0, int y0, int x1, int y1);
    void AddSquare(int x0, int y0, int x1, int y1, TColor color);
    void FlushSquares();

    // Computes columns x = 0, step, ... < end of row y into FLineBuffer (colours by column).
    void ComputeRow(int y, int step, int end);
    TColor SquarePixel(int x, int y);
    void PassGate()
    {
        if (FSuspendRequested.load(std::memory_order_relaxed))
            WaitWhileSuspended();
    }
    void WaitWhileSuspended();
    bool InWorker() const;

    TCalcDocument* FDocument;
    const TCalcJob FJob;   // never changed once copied
    TColorMap FColorMap{}; // the job's map, shifted
    TPixelEvaluator FEvaluator;
    int FWidth = 0, FHeight = 0, FMaxIter = 1;
    int FColorShift = 0;
    int FSkipStep = 20;

    std::vector<TColor> FLineBuffer; // Width + 1 colours
    std::vector<TSquareRec> FSquares;
    int FSquareCount = 0;
    int FSquareCapacity = DefaultSquareCapacity;
    TColor FBlock[16 * 16] = {};

    std::int64_t FSquarePixels = 0, FSquareIterations = 0, FUniformSquares = 0;
    std::int64_t FPixelCount = 0;
    TDateTime FStartTime = 0, FEndTime = 0;
    TDateTime FRefreshNow = 0, FNextRefresh = 0;

    std::atomic<bool> FSuspendRequested{false};
    std::atomic<bool> FParked{false};
    std::atomic<bool> FFailed{false};
    std::atomic<bool> FInCallback{false};
    TThreadPriorityGroup FPriority;
    std::atomic<pid_t> FThreadId{0};
    std::mutex FGateMutex;
    std::condition_variable FGate;
    mutable std::mutex FTextMutex;
    QString FStatusText;
    QString FErrorMessage;
    std::atomic<std::thread::id> FWorkerId{};
};

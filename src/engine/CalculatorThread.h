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
//
// The work itself is a TCalculation (engine/Calculation.h). With Job().Threads above 1 it is
// helped by up to Threads - 1 of the program's computing threads (engine/WorkerPool.h), those of
// this thread's priority level: they follow its level, pass its pause gate (a paused
// computation lends no thread) and leave it when it ends.
#include "base/Color.h"
#include "base/DateTime.h"
#include "engine/CalcDocument.h"
#include "engine/CalcJob.h"
#include "engine/Calculation.h"
#include "engine/EngineTypes.h"
#include "engine/PauseGate.h"
#include "engine/ThreadPriority.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TCalculatorThread : public QThread {
public:
    // Number of uniform squares queued before they are drawn regardless of the refresh clock.
    static constexpr int DefaultSquareCapacity = TCalculation::DefaultSquareCapacity;

    // Copies the job; the worker does not run until Start().
    TCalculatorThread(TCalcDocument* document, const TCalcJob& job, QObject* parent = nullptr);
    // A thread still running is asked to stop and waited for; the document should have done
    // the stop handshake before (waiting here blocks the GUI thread).
    ~TCalculatorThread() override;

    // Starts the worker at the priority level set so far (normal by default).
    // False when the system cannot start the thread (short of memory or of threads): nothing
    // runs and nothing will be signalled.
    bool Start();
    // When set, the object deletes itself (deleteLater) after QThread::finished.
    void SetFreeOnTerminate(bool on);

    // The whole work: Calculate, PublishStatistics, FDone. run() calls it; tests may call it
    // directly on their own thread (which then hands the results over).
    void Execute();

    // Stop: takes effect at the scans' next check point; never cleared once set. A stop asked
    // while paused takes effect once resumed.
    void RequestStop() { FStopRequested.store(true); }
    bool StopRequested() const { return FStopRequested.load(); }
    // True once the worker's own work is over (statistics published, no helper works for it).
    bool Done() const { return FDone.load(); }

    // Pause: every thread of the computation passes a gate at every pixel and waits there
    // while suspended.
    void Suspend() { FGate.Suspend(); }
    void Resume() { FGate.Resume(); }
    bool Suspended() const { return FGate.Suspended(); }
    // True while suspended and every thread of the computation is actually waiting.
    bool Parked() const { return FGate.Parked(); }

    // The scheduling level of the computation's threads (see engine/ThreadPriority.h). Before
    // Start() it is stored and given to each thread when it starts; while they run a refused
    // level changes none of them, returns false and puts the French reason into *error.
    bool SetPriorityLevel(TThreadPriority level, QString* error = nullptr);
    // The level the threads really have.
    TThreadPriority PriorityLevel() const { return FPriority.Level(); }
    // The kernel's id of the worker thread (the one run() executes on) while it runs (0
    // otherwise), and the ids of every thread that computes for it now: its own and the
    // computing threads it may take as helpers.
    pid_t ThreadId() const { return FThreadId.load(); }
    std::vector<pid_t> ThreadIds() const { return FPriority.Threads(); }

    // Stores the text and shows it: through Synchronize from the worker, directly otherwise.
    void SetStatus(const QString& text);
    QString StatusText() const;

    // An error that ended the computation early (empty when none).
    bool Failed() const { return FFailed.load(); }
    QString ErrorMessage() const;

    // For tests: the capacity of the uniform-square queue (set before the work starts).
    void SetSquareCapacity(int capacity);

    const TCalcJob& Job() const { return FJob; }
    // The number of threads the computation uses.
    int Threads() const { return FCalculation->Threads(); }
    // The colour shift used and the shifted colour map (valid once the work has begun): the
    // colour of a pixel is ColorMap()[its colour index].
    int ColorShift() const { return FCalculation->ColorShift(); }
    const TColorMap& ColorMap() const { return FCalculation->ColorMap(); }

protected:
    void run() override;

private:
    bool InWorker() const;
    void KeepStatus(const QString& text);

    TCalcDocument* FDocument;
    const TCalcJob FJob; // never changed once copied
    TPauseGate FGate;
    TThreadPriorityGroup FPriority;
    std::unique_ptr<TCalculation> FCalculation;

    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FDone{false};
    std::atomic<bool> FFailed{false};
    std::atomic<pid_t> FThreadId{0};
    mutable std::mutex FTextMutex;
    QString FStatusText;
    QString FErrorMessage;
    std::atomic<std::thread::id> FWorkerId{};
};

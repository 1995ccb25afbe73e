#pragma once
// The life of one document's computation, without any widget: starting a worker on a job,
// pausing and resuming it, stopping it, replacing a running computation by a new one, and
// handing its end over once, on the GUI thread.
//
// The worker draws into its document through the document's TCalcDocument calls; the
// controller only owns the worker. A start while a computation runs replaces it: the running
// one is stopped at once (its end is handed over as every end is), then the new job starts.
#include <QObject>
#include <QString>
#include <functional>

class TCalculatorThread;
struct TCalcJob;

class TComputationController : public QObject {
    Q_OBJECT
public:
    // Makes the worker of a job, not started; it may throw (no memory).
    using TWorkerFactory = std::function<TCalculatorThread*(const TCalcJob&)>;

    enum class TStart {
        Started,
        NoWorker, // the factory threw or gave nothing: nothing runs
        NoThread, // the system refused the thread: nothing runs
    };

    explicit TComputationController(TWorkerFactory factory, QObject* parent = nullptr);
    // Ends a running worker without handing its end over (see Abandon).
    ~TComputationController() override;

    // Starts a worker on a copy of the job, replacing a running one: that one is stopped and its
    // end handed over (Finished) before the new worker starts. For NoWorker, *failure holds the
    // reason ("" when unknown).
    TStart Start(const TCalcJob& job, QString* failure = nullptr);
    // Resumes a paused worker, asks it to stop and processes events until its end has been
    // handed over or its work is done (its end then follows through the event loop). Returns
    // whether the end was handed over during the wait; nothing (false) when nothing runs.
    bool Stop();
    // Ends a running worker and waits for its thread without handing its end over; for an
    // owner that is going away.
    void Abandon();

    bool Running() const { return FWorker != nullptr; }
    // The running worker; nullptr when none runs (also while its end is handed over).
    TCalculatorThread* Worker() const { return FWorker; }
    bool Paused() const;
    void Pause();
    void Resume();
    // How many ends have been handed over so far.
    unsigned Ends() const { return FEnds; }

    // Called by the document for each band of rows it has drawn (top inclusive, bottom
    // exclusive), on the GUI thread.
    void ReportRows(int top, int bottom) { emit RowsDrawn(top, bottom); }

signals:
    // A band of rows of the running computation has been drawn into the document.
    void RowsDrawn(int top, int bottom);
    // The computation ended (finished, stopped, replaced or failed), on the GUI thread after
    // the worker's last drawing call. The worker is still readable (figures, error) during the
    // signal; it is released afterwards. Running() is already false.
    void Finished(TCalculatorThread* worker);

private:
    void WorkerFinished(TCalculatorThread* worker);

    TWorkerFactory FFactory;
    TCalculatorThread* FWorker = nullptr;
    unsigned FEnds = 0;
};

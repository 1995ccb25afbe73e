#pragma once
// The threads of one computation. The thread that runs the computation (the coordinator)
// submits tasks and hands their results to the document in its own order; helper threads
// take pending tasks, smallest key first, and compute them ahead. When the coordinator needs a
// result nobody has started, it computes it itself; while it waits for one being computed, it
// computes other pending tasks. So one computation with N threads has N - 1 helpers, and with
// one thread the coordinator alone computes everything in order.
//
// A task may give up (return false from Run) when the computation is stopped; it is then
// pending again and the coordinator computes it should it still need it. At most Window tasks
// taken by helpers wait to be handed over, which bounds the results held in memory.
#include "engine/PauseGate.h"
#include "engine/ThreadPriority.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// As many threads as the machine has cores (at least 1).
int DefaultThreadCount();

// The state one thread keeps for the tasks it computes (buffers, evaluator).
class TPoolWorker {
public:
    virtual ~TPoolWorker() = default;
    bool Coordinator = false; // the thread that hands the results over
};

class TPoolTask {
public:
    virtual ~TPoolTask() = default;
    // Computes the task. False: it gave up (a stop); nothing of it is kept.
    virtual bool Run(TPoolWorker& worker) = 0;

    std::uint64_t Key = 0;            // smaller keys are taken first
    std::atomic<bool> Awaited{false}; // the coordinator waits for this task now

private:
    friend class TWorkerPool;
    enum TState : std::uint8_t { tsIdle, tsPending, tsRunning, tsDone };
    std::atomic<std::uint8_t> FState{tsIdle};
    bool FCounted = false; // holds a place of the window (under the pool's mutex)
    std::exception_ptr FError;
};

class TWorkerPool {
public:
    using TMakeWorker = std::function<std::unique_ptr<TPoolWorker>()>;

    // Starts `helpers` threads; each registers in `priority` (when given) and builds its
    // worker with make. `stop`: once set, helpers take no new task.
    TWorkerPool(int helpers, TMakeWorker make, TPauseGate& gate, TThreadPriorityGroup* priority,
                const std::atomic<bool>& stop);
    // Drains and joins the helpers.
    ~TWorkerPool();

    int Helpers() const { return int(FThreads.size()); }
    void SetWindow(int tasks);

    // Makes the task pending. The task must stay alive until handed over, released or drained.
    void Submit(TPoolTask& task);
    // Coordinator only: returns once the task is done (true), computing it or others meanwhile,
    // or false when it gave up while the coordinator computed it. An exception thrown by the
    // task's Run is rethrown here.
    bool Await(TPoolTask& task, TPoolWorker& own);
    // Whether the task is done (without waiting). One whose Run threw (short of memory) is not:
    // its results are not there, and Await rethrows its exception.
    bool Done(const TPoolTask& task) const { return task.FState.load() == TPoolTask::tsDone && !task.FError; }
    // The result was handed over: the task leaves the pool (it may be submitted again).
    void Release(TPoolTask& task);
    // Drops every pending task and waits until no task runs; running tasks see Aborting() and
    // give up. Afterwards the pool refers to no task.
    void Drain();
    // Set while draining: tasks give up at their next check.
    const std::atomic<bool>& Aborting() const { return FAbort; }

private:
    void HelperMain(TMakeWorker make);
    TPoolTask* TakeLocked(bool ignoreWindow);
    void Claim(TPoolTask& task);
    bool RunTask(TPoolTask& task, TPoolWorker& worker, std::unique_lock<std::mutex>& lock);

    TPauseGate& FGate;
    TThreadPriorityGroup* FPriority;
    const std::atomic<bool>& FStop;
    std::atomic<bool> FAbort{false};

    std::mutex FMutex;
    std::condition_variable FWork;   // helpers wait here for tasks
    std::condition_variable FResult; // the coordinator and Drain wait here for results
    std::set<std::pair<std::uint64_t, TPoolTask*>> FPending;
    int FRunning = 0;
    int FCounted = 0;
    int FWindow = 64;
    bool FShutdown = false;
    std::vector<std::thread> FThreads;
};

// Drains the pool when it goes out of scope: a scan leaves no task of its own running, however
// it ends.
struct TDrainOnExit {
    TWorkerPool& Pool;
    ~TDrainOnExit() { Pool.Drain(); }
};

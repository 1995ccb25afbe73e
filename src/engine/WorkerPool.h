#pragma once
// The threads of one computation. The thread that runs the computation (the coordinator)
// submits tasks and hands their results to the document in its own order; helper threads
// take pending tasks, smallest key first, and compute them ahead. When the coordinator needs a
// result nobody has started, it computes it itself; while it waits for one being computed, it
// computes other pending tasks. So one computation with N threads has N - 1 helpers, and with
// one thread the coordinator alone computes everything in order.
//
// The helpers are not the computation's own: they are lent by the program's computing threads,
// which live as long as the program and serve every computation at once. Those threads form one
// group per priority level (a thread keeps its level for life: the system lets a thread lower
// its level, but raising it back needs privileges); a computation takes its helpers from the
// group of its level and moves to another group when its level changes. Within a group the
// threads serve the computations in turn, one task at a time, so that a new computation gets
// its share at once and none waits for another to end. A computation never has more than N - 1
// of them at once; a group has as many threads as its largest computation asks for.
//
// A helper never waits at a computation's pause gate: its task gives up instead (it is pending
// again) and the thread goes on with another computation's work. Only the coordinator waits.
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
#include <span>
#include <thread>
#include <utility>
#include <vector>

// As many threads as the machine has cores (at least 1).
int DefaultThreadCount();

// The program's computing threads, all groups together: how many exist, and how many
// computations they serve now.
int ComputingThreadCount();
int ComputationsServed();

// The state one thread keeps for the tasks it computes (buffers, evaluator).
class TPoolWorker {
public:
    virtual ~TPoolWorker() = default;
    bool Coordinator = false; // the thread that hands the results over
};

class TPoolTask;
using TPendingTasks = std::set<std::pair<std::uint64_t, TPoolTask*>>;

class TPoolTask {
public:
    virtual ~TPoolTask() = default;
    // Computes the task. False: it gave up (a stop); nothing of it is kept.
    virtual bool Run(TPoolWorker& worker) = 0;

    std::uint64_t Key = 0;            // smaller keys are taken first
    std::atomic<bool> Awaited{false}; // the coordinator waits for this task now

private:
    friend class TWorkerPool;
    enum TState : std::uint8_t { tsIdle, tsPending, tsRunning, tsDone, tsFailed };
    std::atomic<std::uint8_t> FState{tsIdle};
    bool FCounted = false; // holds a place of the window (under the pool's mutex)
    // The task's entry among the pending ones while it is not there, kept so that putting it
    // back allocates nothing (a helper gives tasks back even when memory is short).
    TPendingTasks::node_type FNode;
};

class TComputingThreads;

class TWorkerPool : private TThreadPriorityGroup::TLender {
public:
    using TMakeWorker = std::function<std::unique_ptr<TPoolWorker>()>;

    // Takes up to `helpers` of the program's computing threads, from the group of the level of
    // `priority` (normal when null), starting threads when the group has fewer; a helper builds
    // its worker with make (once per thread that works for this computation). `stop`: once
    // set, helpers take no new task.
    TWorkerPool(int helpers, TMakeWorker make, TPauseGate& gate, TThreadPriorityGroup* priority,
                const std::atomic<bool>& stop);
    // Drains; the threads go back to the other computations.
    ~TWorkerPool() override;

    void SetWindow(int tasks);

    // Makes the task pending. The task must stay alive until handed over, released or drained.
    void Submit(TPoolTask& task);
    // The same for several tasks at once (one look at the lock, one call to the threads).
    void Submit(std::span<TPoolTask* const> tasks);
    // Coordinator only: returns once the task is done (true), computing it or others meanwhile,
    // or false when it gave up while the coordinator computed it. The first exception thrown
    // by any task's Run, on any thread, is rethrown here (the computation ends with it).
    bool Await(TPoolTask& task, TPoolWorker& own);
    // Coordinator only: rethrows that first exception, if a task threw one; for the end of a
    // computation that stopped before awaiting the task that failed.
    void RethrowFailure();
    // Whether the task is done (without waiting); a task that threw is never done.
    bool Done(const TPoolTask& task) const { return task.FState.load() == TPoolTask::tsDone; }
    // The result was handed over: the task leaves the pool (it may be submitted again).
    void Release(TPoolTask& task);
    // The same for several tasks at once.
    void Release(std::span<TPoolTask* const> tasks);
    // Drops every pending task and waits until no task runs; running tasks see Aborting() and
    // give up. Afterwards the pool refers to no task.
    void Drain();
    // Set while draining: tasks give up at their next check.
    const std::atomic<bool>& Aborting() const { return FAbort; }

private:
    friend class TComputingThreads;
    // The level of the computation changed (under the priority group's lock).
    void LevelChanged(TThreadPriority level) override;
    std::vector<pid_t> LentThreads() const override;

    // Whether a helper may take a task of this computation now (under the pool's lock).
    bool Lends() const;
    TPoolTask* TakeLocked(bool ignoreWindow);
    void Claim(TPoolTask& task);
    bool RunTask(TPoolTask& task, TPoolWorker& worker, std::unique_lock<std::mutex>& lock);
    // A claimed task nobody computes goes back (under the pool's lock).
    void GiveBack(TPoolTask& task);
    // Makes the task pending, in its kept entry when it has one (under the pool's lock).
    void Pend(TPoolTask& task);
    // Takes the task's entry out of the pending ones, if it is there, and keeps it.
    void Unpend(TPoolTask& task);
    void Notify();

    TComputingThreads& FThreads;
    TMakeWorker FMake;
    TPauseGate& FGate;
    TThreadPriorityGroup* FPriority;
    const std::atomic<bool>& FStop;
    std::atomic<bool> FAbort{false};

    // Under the pool's lock (shared by every computation).
    std::mutex& FMutex;
    std::condition_variable FResult; // the coordinator and Drain wait here for results
    TPendingTasks FPending;
    std::exception_ptr FFailure; // the first exception of a task
    bool FAwaiting = false;      // the coordinator waits for a task computed elsewhere
    int FRunning = 0;
    int FCounted = 0;
    int FWindow = 64;
    int FHelpers = 0;        // the most helpers at once
    int FHelping = 0;        // helpers holding a task (or a worker) of this computation
    bool FNoHelpers = false; // a helper could not build its worker: no more helpers
    TThreadPriority FLevel = tpNormal;
    std::vector<std::unique_ptr<TPoolWorker>> FIdleWorkers; // built by helpers, kept for the next
};

// Drains the pool when it goes out of scope: a scan leaves no task of its own running, however
// it ends.
struct TDrainOnExit {
    TWorkerPool& Pool;
    ~TDrainOnExit() { Pool.Drain(); }
};

#include "engine/WorkerPool.h"

#include <algorithm>
#include <new>
#include <system_error>

int DefaultThreadCount()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

TWorkerPool::TWorkerPool(int helpers, TMakeWorker make, TPauseGate& gate, TThreadPriorityGroup* priority,
                         const std::atomic<bool>& stop)
    : FGate(gate), FPriority(priority), FStop(stop)
{
    FThreads.reserve(std::size_t(std::max(helpers, 0)));
    // A thread the system cannot start (short of memory for its stack, or of threads) is
    // done without: the computation runs on those that started, the coordinator at least.
    try {
        for (int i = 0; i < helpers; ++i)
            FThreads.emplace_back([this, make] { HelperMain(make); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

TWorkerPool::~TWorkerPool()
{
    Drain();
    {
        std::lock_guard lock(FMutex);
        FShutdown = true;
    }
    FWork.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

void TWorkerPool::SetWindow(int tasks)
{
    std::lock_guard lock(FMutex);
    FWindow = std::max(tasks, 1);
}

void TWorkerPool::HelperMain(TMakeWorker make)
{
    if (FPriority)
        FPriority->RegisterCurrentThread();
    // A helper that cannot build its worker (short of memory) takes no task.
    std::unique_ptr<TPoolWorker> worker;
    try {
        worker = make();
    } catch (const std::bad_alloc&) {
    }
    if (worker) {
        std::unique_lock lock(FMutex);
        while (!FShutdown) {
            TPoolTask* task = FStop.load() || FAbort.load() ? nullptr : TakeLocked(false);
            if (!task) {
                FWork.wait(lock);
                continue;
            }
            FGate.Join();
            RunTask(*task, *worker, lock);
            FGate.Leave();
        }
    }
    worker.reset();
    if (FPriority)
        FPriority->UnregisterCurrentThread();
}

void TWorkerPool::Claim(TPoolTask& task)
{
    task.FState.store(TPoolTask::tsRunning);
    ++FRunning;
    if (!task.FCounted) {
        task.FCounted = true;
        ++FCounted;
    }
}

TPoolTask* TWorkerPool::TakeLocked(bool ignoreWindow)
{
    if (FPending.empty() || (!ignoreWindow && FCounted >= FWindow))
        return nullptr;
    TPoolTask* task = FPending.begin()->second;
    FPending.erase(FPending.begin());
    Claim(*task);
    return task;
}

bool TWorkerPool::RunTask(TPoolTask& task, TPoolWorker& worker, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    bool ok = false;
    std::exception_ptr error;
    try {
        ok = task.Run(worker);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    --FRunning;
    if (error) {
        // Kept for the coordinator, which rethrows it at its next wait or at the end.
        task.FError = error;
        if (!FFailure)
            FFailure = error;
        task.FState.store(TPoolTask::tsFailed);
    } else if (ok) {
        task.FState.store(TPoolTask::tsDone);
    } else {
        // Given up: pending again (the coordinator may still need it), unless the pool drains.
        if (task.FCounted) {
            task.FCounted = false;
            --FCounted;
        }
        if (FAbort.load()) {
            task.FState.store(TPoolTask::tsIdle);
        } else {
            task.FState.store(TPoolTask::tsPending);
            FPending.emplace(task.Key, &task);
        }
    }
    FResult.notify_all();
    return ok && !error;
}

void TWorkerPool::Submit(TPoolTask& task)
{
    {
        std::lock_guard lock(FMutex);
        task.Awaited.store(false);
        task.FError = nullptr;
        task.FCounted = false;
        task.FState.store(TPoolTask::tsPending);
        FPending.emplace(task.Key, &task);
    }
    FWork.notify_one();
}

bool TWorkerPool::Await(TPoolTask& task, TPoolWorker& own)
{
    std::unique_lock lock(FMutex);
    task.Awaited.store(true);
    for (;;) {
        // A task that failed ends the computation, whichever task it was.
        if (FFailure)
            std::rethrow_exception(FFailure);
        const auto state = task.FState.load();
        if (state == TPoolTask::tsDone)
            return true;
        if (state == TPoolTask::tsPending || state == TPoolTask::tsIdle) {
            // Nobody has it: computed here.
            FPending.erase({task.Key, &task});
            Claim(task);
            if (!RunTask(task, own, lock) && task.FState.load() != TPoolTask::tsFailed)
                return false;
            continue;
        }
        // Someone computes it: help with the others meanwhile, or wait.
        if (!FStop.load() && !FAbort.load()) {
            if (TPoolTask* other = TakeLocked(false)) {
                RunTask(*other, own, lock);
                continue;
            }
        }
        FGate.Leave();
        FResult.wait(lock);
        FGate.Join();
    }
}

void TWorkerPool::RethrowFailure()
{
    std::lock_guard lock(FMutex);
    if (FFailure)
        std::rethrow_exception(FFailure);
}

void TWorkerPool::Release(TPoolTask& task)
{
    {
        std::lock_guard lock(FMutex);
        if (task.FCounted) {
            task.FCounted = false;
            --FCounted;
        }
        if (task.FState.load() == TPoolTask::tsPending)
            FPending.erase({task.Key, &task});
        task.FState.store(TPoolTask::tsIdle);
        task.Awaited.store(false);
        task.FError = nullptr;
    }
    FWork.notify_one();
}

void TWorkerPool::Drain()
{
    std::unique_lock lock(FMutex);
    FAbort.store(true);
    FGate.Release(true);
    for (const auto& entry : FPending)
        entry.second->FState.store(TPoolTask::tsIdle);
    FPending.clear();
    FResult.wait(lock, [this] { return FRunning == 0; });
    for (const auto& entry : FPending)
        entry.second->FState.store(TPoolTask::tsIdle);
    FPending.clear();
    FCounted = 0;
    FAbort.store(false);
    FGate.Release(false);
}

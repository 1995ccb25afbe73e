#include "engine/WorkerPool.h"

#include <algorithm>
#include <array>
#include <new>
#include <pthread.h>
#include <system_error>

int DefaultThreadCount()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// ---- The program's computing threads ------------------------------------------------------

// One lock for every computation's tasks: a thread looks at the computations of its group in
// turn and takes one task at a time.
class TComputingThreads {
public:
    static constexpr int MaxThreadsPerGroup = 255;

    std::mutex Mutex;

    TComputingThreads()
    {
        // Every group exists from the start (without threads): WakeAll reads them unlocked.
        for (std::size_t level = 0; level < FGroups.size(); ++level) {
            FGroups[level] = std::make_unique<TGroup>();
            FGroups[level]->Level = TThreadPriority(level);
        }
    }

    static TComputingThreads& Instance()
    {
        // Never destroyed: the threads wait for work until the program ends. A child process
        // (fork) has none of its parent's threads: it starts its own.
        static const bool once = [] {
            FInstance.store(new TComputingThreads);
            pthread_atfork(nullptr, nullptr, [] { FInstance.store(new TComputingThreads); });
            return true;
        }();
        (void)once;
        return *FInstance.load();
    }

    // A computation begins to take helpers from the group of its level.
    void Attach(TWorkerPool& pool, int helpers, TThreadPriority level)
    {
        std::lock_guard lock(Mutex);
        pool.FLevel = level;
        TGroup& group = GroupOf(level);
        Grow(group, helpers);
        group.Served.push_back(&pool);
    }

    void Detach(TWorkerPool& pool)
    {
        std::lock_guard lock(Mutex);
        Leave(GroupOf(pool.FLevel), pool);
    }

    // The computation's level changed: its next tasks go to the threads of that level (those
    // computing one of its tasks now finish it at their own level).
    void Move(TWorkerPool& pool, TThreadPriority level)
    {
        std::lock_guard lock(Mutex);
        if (level == pool.FLevel)
            return;
        Leave(GroupOf(pool.FLevel), pool);
        pool.FLevel = level;
        TGroup& group = GroupOf(level);
        Grow(group, pool.FHelpers);
        group.Served.push_back(&pool);
        group.Work.notify_all();
    }

    // The ids of the first `count` threads of the group of the level (under Mutex).
    std::vector<pid_t> ThreadsOf(TThreadPriority level, int count)
    {
        const TGroup& group = GroupOf(level);
        const std::size_t n = std::min(group.Ids.size(), std::size_t(std::max(count, 0)));
        return {group.Ids.begin(), group.Ids.begin() + std::ptrdiff_t(n)};
    }

    // A task may be there for the threads of the level.
    void Notify(TThreadPriority level, bool all)
    {
        TGroup& group = GroupOf(level);
        if (all)
            group.Work.notify_all();
        else
            group.Work.notify_one();
    }

    // Every thread looks again for work (without the lock: a thread that misses it finds the
    // work at the next task submitted).
    static void WakeAll()
    {
        for (auto& group : Instance().FGroups)
            group->Work.notify_all();
    }

    int ThreadCount()
    {
        std::lock_guard lock(Mutex);
        int n = 0;
        for (auto& group : FGroups)
            n += int(group->Threads.size());
        return n;
    }

    int Served()
    {
        std::lock_guard lock(Mutex);
        int n = 0;
        for (auto& group : FGroups)
            n += int(group->Served.size());
        return n;
    }

private:
    struct TGroup {
        TThreadPriority Level = tpNormal;
        std::condition_variable Work;
        std::vector<std::thread> Threads;
        std::vector<pid_t> Ids;           // of the threads that have started
        std::vector<TWorkerPool*> Served; // the computations of this level
        std::size_t Next = 0;             // the computation served next
    };

    TGroup& GroupOf(TThreadPriority level) { return *FGroups[std::min<std::size_t>(level, tpTimeCritical)]; }

    static void Leave(TGroup& group, TWorkerPool& pool)
    {
        auto& served = group.Served;
        served.erase(std::remove(served.begin(), served.end(), &pool), served.end());
    }

    // Starts threads until the group has `count` (under Mutex). Each thread gives itself the
    // group's level before it takes any work; the ids are known once this returns.
    void Grow(TGroup& group, int count)
    {
        count = std::min(count, MaxThreadsPerGroup);
        const std::size_t before = group.Threads.size();
        if (int(before) >= count)
            return;
        struct TStarted {
            std::mutex Mutex;
            std::condition_variable Done;
            std::vector<pid_t> Ids;
        };
        std::shared_ptr<TStarted> started;
        // A thread the system cannot start (short of memory for its stack, or of threads) is
        // done without: the computations run on those that started, their coordinators at least.
        // The room for the ids is taken first: a thread that starts allocates nothing.
        try {
            started = std::make_shared<TStarted>();
            started->Ids.reserve(std::size_t(count));
            group.Ids.reserve(std::size_t(count));
            group.Threads.reserve(std::size_t(count));
            for (int i = int(before); i < count; ++i)
                group.Threads.emplace_back([this, &group, started] {
                    const pid_t tid = CurrentThreadId();
                    // A thread starts at the level of the one that started it.
                    ApplyThreadPriority(tid, group.Level);
                    {
                        std::lock_guard lock(started->Mutex);
                        started->Ids.push_back(tid);
                    }
                    started->Done.notify_all();
                    Main(group);
                });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        if (!started)
            return;
        const std::size_t added = group.Threads.size() - before;
        std::unique_lock lock(started->Mutex);
        started->Done.wait(lock, [&] { return started->Ids.size() == added; });
        group.Ids.insert(group.Ids.end(), started->Ids.begin(), started->Ids.end());
    }

    // The next computation of the group, after the one served last, that lends a thread now.
    TWorkerPool* NextServed(TGroup& group)
    {
        const std::size_t n = group.Served.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = (group.Next + i) % n;
            if (group.Served[k]->Lends()) {
                group.Next = k + 1;
                return group.Served[k];
            }
        }
        return nullptr;
    }

    void Main(TGroup& group)
    {
        std::unique_lock lock(Mutex);
        for (;;) {
            TWorkerPool* pool = NextServed(group);
            if (!pool) {
                group.Work.wait(lock);
                continue;
            }
            Help(*pool, lock);
        }
    }

    // Computes one task of the computation, which lends a thread now (under Mutex; unlocked
    // while computing).
    static void Help(TWorkerPool& pool, std::unique_lock<std::mutex>& lock)
    {
        TPoolTask* task = pool.TakeLocked(false);
        if (!task)
            return;
        ++pool.FHelping;
        std::unique_ptr<TPoolWorker> worker;
        if (!pool.FIdleWorkers.empty()) {
            worker = std::move(pool.FIdleWorkers.back());
            pool.FIdleWorkers.pop_back();
        } else {
            lock.unlock();
            try {
                worker = pool.FMake();
            } catch (...) {
            }
            lock.lock();
        }
        bool wake = false; // the coordinator waits for the task given back
        if (worker) {
            pool.FGate.Join();
            pool.RunTask(*task, *worker, lock);
            pool.FGate.Leave();
            // Kept for the next helper: a computation builds no more workers than it has
            // helpers at once (the room is reserved: putting it back cannot fail).
            pool.FIdleWorkers.push_back(std::move(worker));
        } else {
            // A helper that cannot build its worker (short of memory) leaves the computation
            // to the threads it has.
            pool.FNoHelpers = true;
            --pool.FRunning;
            pool.GiveBack(*task);
            wake = task->Awaited.load();
        }
        --pool.FHelping;
        // The computation may be waiting for its helpers to leave (Drain).
        if (wake || pool.FAbort.load())
            pool.FResult.notify_all();
    }

    std::array<std::unique_ptr<TGroup>, tpTimeCritical + 1> FGroups;
    static inline std::atomic<TComputingThreads*> FInstance{nullptr};
};

int ComputingThreadCount()
{
    return TComputingThreads::Instance().ThreadCount();
}

int ComputationsServed()
{
    return TComputingThreads::Instance().Served();
}

// ---- One computation's share --------------------------------------------------------------

TWorkerPool::TWorkerPool(int helpers, TMakeWorker make, TPauseGate& gate, TThreadPriorityGroup* priority,
                         const std::atomic<bool>& stop)
    : FThreads(TComputingThreads::Instance()), FMake(std::move(make)), FGate(gate), FPriority(priority),
      FStop(stop), FMutex(FThreads.Mutex),
      FHelpers(std::clamp(helpers, 0, TComputingThreads::MaxThreadsPerGroup))
{
    FIdleWorkers.reserve(std::size_t(FHelpers));
    FGate.SetOnResume(&TComputingThreads::WakeAll);
    if (FHelpers == 0)
        return; // the coordinator alone: no thread of the pool is needed
    FThreads.Attach(*this, FHelpers, priority ? priority->Level() : tpNormal);
    if (FPriority)
        FPriority->SetLender(this);
}

TWorkerPool::~TWorkerPool()
{
    if (FPriority && FHelpers > 0)
        FPriority->SetLender(nullptr);
    Drain();
    if (FHelpers > 0)
        FThreads.Detach(*this);
}

void TWorkerPool::LevelChanged(TThreadPriority level)
{
    // Short of memory to list it in its new group, the computation goes on without helpers.
    try {
        FThreads.Move(*this, level);
    } catch (const std::bad_alloc&) {
    }
}

std::vector<pid_t> TWorkerPool::LentThreads() const
{
    std::lock_guard lock(FMutex);
    return FThreads.ThreadsOf(FLevel, FHelpers);
}

bool TWorkerPool::Lends() const
{
    return FHelping < FHelpers && !FNoHelpers && !FPending.empty() && FCounted < FWindow && !FStop.load() &&
           !FAbort.load() && !FGate.Suspended();
}

void TWorkerPool::Notify()
{
    if (FHelpers > 0)
        FThreads.Notify(FLevel, false);
}

void TWorkerPool::SetWindow(int tasks)
{
    std::lock_guard lock(FMutex);
    FWindow = std::max(tasks, 1);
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
    task->FNode = FPending.extract(FPending.begin());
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
        // The first one is kept for the coordinator, which rethrows it at its next wait or at
        // the end. Later ones are let go at once: short of memory, each comes from the runtime's
        // small emergency reserve for exceptions, and holding one per failed task would exhaust
        // it, which ends the program at the next throw.
        if (!FFailure)
            FFailure = error;
        error = nullptr;
        task.FState.store(TPoolTask::tsFailed);
    } else if (ok) {
        task.FState.store(TPoolTask::tsDone);
    } else {
        GiveBack(task);
    }
    // The coordinator waits for this task, or for a failure; a drain for every task.
    if (task.Awaited.load() || FFailure || FAbort.load())
        FResult.notify_all();
    return ok && !error;
}

void TWorkerPool::GiveBack(TPoolTask& task)
{
    // Pending again (the coordinator may still need it), unless the pool drains.
    if (task.FCounted) {
        task.FCounted = false;
        --FCounted;
    }
    if (FAbort.load()) {
        task.FState.store(TPoolTask::tsIdle);
    } else {
        task.FState.store(TPoolTask::tsPending);
        Pend(task);
        if (FAwaiting)
            FResult.notify_all();
    }
}

void TWorkerPool::Pend(TPoolTask& task)
{
    if (task.FNode) {
        task.FNode.value().first = task.Key;
        FPending.insert(std::move(task.FNode));
    } else {
        FPending.emplace(task.Key, &task);
    }
}

void TWorkerPool::Unpend(TPoolTask& task)
{
    if (auto node = FPending.extract({task.Key, &task}))
        task.FNode = std::move(node);
}

void TWorkerPool::Submit(TPoolTask& task)
{
    TPoolTask* const one[] = {&task};
    Submit(one);
}

void TWorkerPool::Submit(std::span<TPoolTask* const> tasks)
{
    if (tasks.empty())
        return;
    std::lock_guard lock(FMutex);
    for (TPoolTask* task : tasks) {
        task->Awaited.store(false);
        task->FCounted = false;
        task->FState.store(TPoolTask::tsPending);
        Pend(*task);
    }
    if (FHelpers > 0)
        FThreads.Notify(FLevel, tasks.size() > 1);
    // A coordinator waiting for a task computed elsewhere helps with these meanwhile.
    if (FAwaiting)
        FResult.notify_all();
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
            Unpend(task);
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
        FAwaiting = true;
        FResult.wait(lock);
        FAwaiting = false;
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
    TPoolTask* const one[] = {&task};
    Release(one);
}

void TWorkerPool::Release(std::span<TPoolTask* const> tasks)
{
    std::lock_guard lock(FMutex);
    // A place in a full window lets a helper take a pending task again.
    bool opens = false;
    for (TPoolTask* task : tasks) {
        if (task->FCounted) {
            opens = opens || FCounted >= FWindow;
            task->FCounted = false;
            --FCounted;
        }
        if (task->FState.load() == TPoolTask::tsPending)
            Unpend(*task);
        task->FState.store(TPoolTask::tsIdle);
        task->Awaited.store(false);
    }
    if (opens && !FPending.empty()) {
        Notify();
        if (FAwaiting)
            FResult.notify_all();
    }
}

void TWorkerPool::Drain()
{
    std::unique_lock lock(FMutex);
    FAbort.store(true);
    FGate.Release(true);
    for (const auto& entry : FPending)
        entry.second->FState.store(TPoolTask::tsIdle);
    FPending.clear();
    // No task of this computation runs, and no helper holds any of its state.
    FResult.wait(lock, [this] { return FRunning == 0 && FHelping == 0; });
    for (const auto& entry : FPending)
        entry.second->FState.store(TPoolTask::tsIdle);
    FPending.clear();
    FCounted = 0;
    FAbort.store(false);
    FGate.Release(false);
}

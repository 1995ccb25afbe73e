// The pool's promises that the scans cannot show by themselves: an exception thrown by a task
// on any thread reaches the coordinator (of its own computation only); computations at once
// share the program's threads in turn, and a pause, a stop or a drain of one leaves the others'
// work alone; the pause gate tells that every thread is at rest only when each one waits.
#include "engine/WorkerPool.h"

#include "EventLoop.h"
#include "engine/PauseGate.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<TPoolWorker> MakePlainWorker()
{
    return std::make_unique<TPoolWorker>();
}

// A task whose Run is the test's; it records whether a helper (not the coordinator) ran it.
struct TFnTask : TPoolTask {
    std::function<bool()> Body = [] { return true; };
    std::atomic<bool> ByHelper{false};
    bool Run(TPoolWorker& worker) override
    {
        if (!worker.Coordinator)
            ByHelper.store(true);
        return Body();
    }
};

// One computation's share of the threads, with its own gate and stop.
struct TShare {
    TPauseGate Gate;
    std::atomic<bool> Stop{false};
    TWorkerPool Pool;
    explicit TShare(int helpers) : Pool(helpers, MakePlainWorker, Gate, nullptr, Stop) {}
};

struct TTestTask : TPoolTask {
    bool Throws = false;
    bool Run(TPoolWorker&) override
    {
        if (Throws)
            throw std::runtime_error("échec de la tâche");
        return true;
    }
};

std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

// Whichever task failed and whoever computed it, the coordinator gets the exception: when it
// awaits that task, when it awaits another one, and at the end when it awaited none (a stop).
TEST(WorkerPoolTest, AnExceptionOfATaskReachesTheCoordinator)
{
    enum TAfter { AwaitTheFailedTask, AwaitAnotherTask, AwaitNothing };
    for (TAfter after : {AwaitTheFailedTask, AwaitAnotherTask, AwaitNothing}) {
        SCOPED_TRACE(int(after));
        TPauseGate gate;
        std::atomic<bool> stop{false};
        TWorkerPool pool(
            1, [] { return std::make_unique<TPoolWorker>(); }, gate, nullptr, stop);
        TPoolWorker own;
        own.Coordinator = true;
        TTestTask failing, fine;
        failing.Throws = true;
        failing.Key = 0;
        fine.Key = 1;
        TDrainOnExit drain{pool};
        pool.Submit(failing);
        // Only the helper computes it (nobody awaits it yet); its failure is kept.
        ASSERT_TRUE(testenv::WaitFor(
            [&] { return MessageOf([&] { pool.RethrowFailure(); }) == "échec de la tâche"; }));
        EXPECT_FALSE(pool.Done(failing)) << "a task that threw has no result to hand over";
        pool.Submit(fine);
        switch (after) {
        case AwaitTheFailedTask:
            EXPECT_EQ(MessageOf([&] { pool.Await(failing, own); }), "échec de la tâche");
            break;
        case AwaitAnotherTask:
            EXPECT_EQ(MessageOf([&] { pool.Await(fine, own); }), "échec de la tâche");
            break;
        case AwaitNothing:
            pool.Release(failing);
            break;
        }
        // Kept until the end, whatever was released.
        EXPECT_EQ(MessageOf([&] { pool.RethrowFailure(); }), "échec de la tâche");
    }

    // Without a failure nothing is thrown.
    TPauseGate gate;
    std::atomic<bool> stop{false};
    TWorkerPool pool(
        2, [] { return std::make_unique<TPoolWorker>(); }, gate, nullptr, stop);
    TPoolWorker own;
    TTestTask a, b;
    b.Key = 1;
    pool.Submit(a);
    pool.Submit(b);
    EXPECT_TRUE(pool.Await(a, own));
    EXPECT_TRUE(pool.Await(b, own));
    EXPECT_TRUE(pool.Done(a) && pool.Done(b));
    EXPECT_NO_THROW(pool.RethrowFailure());
    pool.Release(a);
    pool.Release(b);
}

// A failure belongs to its computation: another one computing at the same time sees none.
TEST(WorkerPoolTest, AFailureStaysWithItsComputation)
{
    TShare failing(2), fine(2);
    TTestTask bad, good;
    bad.Throws = true;
    TDrainOnExit drainFailing{failing.Pool}, drainFine{fine.Pool};
    failing.Pool.Submit(bad);
    fine.Pool.Submit(good);
    ASSERT_TRUE(testenv::WaitFor([&] { return fine.Pool.Done(good); })) << "computed by a helper";
    ASSERT_TRUE(testenv::WaitFor(
        [&] { return MessageOf([&] { failing.Pool.RethrowFailure(); }) == "échec de la tâche"; }));
    EXPECT_NO_THROW(fine.Pool.RethrowFailure());
    TPoolWorker own;
    own.Coordinator = true;
    EXPECT_TRUE(fine.Pool.Await(good, own));
    fine.Pool.Release(good);
    failing.Pool.Release(bad);
}

// Two computations at once take their helpers from the same threads (not one set each), and
// they take turns: a computation that comes second is served while the first still has most of
// its work pending, not after it.
TEST(WorkerPoolTest, ComputationsAtOnceShareTheThreadsInTurn)
{
    const int before = ComputingThreadCount();
    TShare first(3), second(3);
    EXPECT_LE(ComputingThreadCount(), std::max(before, 3)) << "the second computation started no thread";
    EXPECT_GE(ComputingThreadCount(), 3);

    constexpr int Many = 300;
    std::atomic<bool> secondSubmitted{false};
    std::atomic<int> firstDone{0};
    std::vector<std::unique_ptr<TFnTask>> tasks;
    first.Pool.SetWindow(Many);
    TDrainOnExit drainFirst{first.Pool}, drainSecond{second.Pool};
    for (int i = 0; i < Many; ++i) {
        auto task = std::make_unique<TFnTask>();
        task->Key = std::uint64_t(i);
        // The first computation cannot end before the second one has come.
        task->Body = [&] {
            while (!secondSubmitted.load() && !first.Pool.Aborting().load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++firstDone;
            return true;
        };
        first.Pool.Submit(*task);
        tasks.push_back(std::move(task));
    }
    TFnTask late;
    second.Pool.Submit(late);
    secondSubmitted.store(true);
    ASSERT_TRUE(testenv::WaitFor([&] { return second.Pool.Done(late); }));
    EXPECT_TRUE(late.ByHelper.load());
    EXPECT_LT(firstDone.load(), Many / 2) << "the second computation waited for the first";
    second.Pool.Release(late);
}

// A paused or stopped computation lends no thread (its pending tasks wait for it) and takes
// none from the other; once resumed it is served again without asking. A drain of one gives up
// its own tasks only.
TEST(WorkerPoolTest, PauseStopAndDrainOfOneLeaveTheOtherAlone)
{
    for (bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "paused" : "stopped");
        TShare held(2), other(2);
        if (pause)
            held.Gate.Suspend();
        else
            held.Stop.store(true);
        TFnTask waiting, served;
        TDrainOnExit drainHeld{held.Pool}, drainOther{other.Pool};
        held.Pool.Submit(waiting);
        other.Pool.Submit(served);
        ASSERT_TRUE(testenv::WaitFor([&] { return other.Pool.Done(served); }));
        EXPECT_TRUE(served.ByHelper.load());
        EXPECT_FALSE(held.Pool.Done(waiting)) << "no helper works for a held computation";
        if (pause) {
            held.Gate.Resume();
            EXPECT_TRUE(testenv::WaitFor([&] { return held.Pool.Done(waiting); }));
            EXPECT_TRUE(waiting.ByHelper.load());
        }
        held.Pool.Release(waiting);
        other.Pool.Release(served);
    }

    // A task of the other computation is running when the first one drains: it goes on.
    TShare drained(2), other(2);
    std::atomic<bool> started{false}, finish{false};
    TFnTask running, pending;
    running.Body = [&] {
        started.store(true);
        while (!finish.load() && !other.Pool.Aborting().load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !other.Pool.Aborting().load(); // gives up only when its own pool drains
    };
    pending.Key = 1;
    pending.Body = [&] {
        while (!drained.Pool.Aborting().load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    };
    TDrainOnExit drainOther{other.Pool};
    other.Pool.Submit(running);
    ASSERT_TRUE(testenv::WaitFor([&] { return started.load(); }));
    drained.Pool.Submit(pending);
    drained.Pool.Drain();
    finish.store(true);
    ASSERT_TRUE(testenv::WaitFor([&] { return other.Pool.Done(running); })) << "the drain reached the other";
    other.Pool.Release(running);
}

// Parked: suspended, and every thread that has joined waits at the gate.
TEST(PauseGateTest, ParkedOnlyWhenEveryWorkingThreadWaits)
{
    TPauseGate gate;
    EXPECT_FALSE(gate.Parked()) << "not suspended";
    gate.Suspend();
    EXPECT_TRUE(gate.Parked()) << "nobody works";

    auto waiter = [&] {
        gate.Join();
        gate.Pass();
        gate.Leave();
    };
    std::thread first(waiter);
    ASSERT_TRUE(testenv::WaitFor([&] { return gate.Parked(); })); // the one thread waits
    gate.Join();                                                  // this one works on
    EXPECT_FALSE(gate.Parked()) << "one of two threads still computes";
    std::thread second(waiter);
    gate.Leave();
    EXPECT_TRUE(testenv::WaitFor([&] { return gate.Parked(); }));

    gate.Resume();
    first.join();
    second.join();
    EXPECT_FALSE(gate.Parked());
}

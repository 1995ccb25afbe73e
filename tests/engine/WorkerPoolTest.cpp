// The pool's two promises that the scans cannot show by themselves: an exception thrown by a
// task on any thread reaches the coordinator, and the pause gate tells that every thread is at
// rest only when each one waits.
#include "engine/WorkerPool.h"

#include "EventLoop.h"
#include "engine/PauseGate.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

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

/*
 * Checks how scheduling levels act on live Linux threads, comparing what the engine reports with
 * what the kernel reports. The first two tests change the level of a helper thread from outside
 * through its kernel id. The last one goes through a group, whose threads register themselves. In
 * each case the target must still be running when its level is read.
 */
#include "engine/ThreadPriority.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace {

// A thread that idles until told to end, and tells its kernel id.
class TIdleThread {
public:
    TIdleThread()
        : FThread([this] {
              FTid.store(CurrentThreadId());
              while (!FEnd.load())
                  std::this_thread::yield();
          })
    {
        // Waits for the new thread to publish its id, so Tid() never returns the initial 0, which
        // the scheduling calls would take as the calling thread.
        while (FTid.load() == 0)
            std::this_thread::yield();
    }
    ~TIdleThread()
    {
        FEnd.store(true);
        FThread.join();
    }
    pid_t Tid() const { return FTid.load(); }

private:
    std::atomic<pid_t> FTid{0};
    std::atomic<bool> FEnd{false};
    // Declared last so that both atomics are initialised before the thread starts using them.
    std::thread FThread;
};

int NiceOf(pid_t tid)
{
    errno = 0;
    return getpriority(PRIO_PROCESS, tid);
}

TEST(ThreadPriority, LoweringGivesEachLevelItsOwnEffect)
{
    TIdleThread t;
    // A new thread inherits the nice value of its creator, so the caller's value is also the
    // starting point of t.
    const int base = NiceOf(0);
    ASSERT_EQ(ReadThreadPriority(t.Tid()), tpNormal);
    // From a base of 0 the nice values are 5, 10, 10; from 12 they are capped to 17, 19, 19. The
    // order matters: idle keeps the value left by tpLowest.
    const struct {
        TThreadPriority Level;
        int Nice; // expected nice value (the idle class keeps the one it had)
        int Policy;
    } steps[] = {
        {tpLower, std::min(base + 5, 19), SCHED_OTHER},
        {tpLowest, std::min(base + 10, 19), SCHED_OTHER},
        {tpIdle, std::min(base + 10, 19), SCHED_IDLE},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.Level));
        QString error;
        EXPECT_TRUE(ApplyThreadPriority(t.Tid(), s.Level, &error)) << error.toStdString();
        EXPECT_EQ(NiceOf(t.Tid()), s.Nice);
        EXPECT_EQ(sched_getscheduler(t.Tid()), s.Policy);
        EXPECT_EQ(ReadThreadPriority(t.Tid()), s.Level);
    }
    // The calling thread is not touched.
    EXPECT_EQ(NiceOf(CurrentThreadId()), base);
}

TEST(ThreadPriority, RaisingIsAppliedOrRefusedWithoutChange)
{
    for (TThreadPriority level : {tpNormal, tpHigher, tpHighest, tpTimeCritical}) {
        SCOPED_TRACE(int(level));
        TIdleThread t;
        // Starting from idle makes every level in the list a raise, tpNormal included.
        ASSERT_TRUE(ApplyThreadPriority(t.Tid(), tpIdle));
        QString error;
        if (ApplyThreadPriority(t.Tid(), level, &error)) {
            EXPECT_EQ(ReadThreadPriority(t.Tid()), level);
            EXPECT_EQ(sched_getscheduler(t.Tid()), SCHED_OTHER);
        } else {
            // Without the privilege the thread stays where it was, and the reason is in French.
            EXPECT_EQ(ReadThreadPriority(t.Tid()), tpIdle);
            EXPECT_TRUE(error.startsWith(QStringLiteral("Impossible de changer la priorité du calcul")));
        }
    }
}

TEST(ThreadPriority, GroupGivesItsLevelToEveryThreadAndToLaterOnes)
{
    TThreadPriorityGroup group;
    std::atomic<int> phase{0};
    std::atomic<pid_t> tids[2] = {0, 0};
    auto body = [&](int i) {
        group.RegisterCurrentThread();
        // Stored after registering, so a nonzero id tells the test that the group already knows
        // this thread.
        tids[i].store(CurrentThreadId());
        while (phase.load() < 2)
            std::this_thread::yield();
        group.UnregisterCurrentThread();
    };
    std::thread first(body, 0);
    while (tids[0].load() == 0)
        std::this_thread::yield();
    EXPECT_TRUE(group.SetLevel(tpLowest));
    EXPECT_EQ(ReadThreadPriority(tids[0].load()), tpLowest);
    std::thread second(body, 1); // registered after the change: gets the level too
    while (tids[1].load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(ReadThreadPriority(tids[1].load()), tpLowest);
    EXPECT_TRUE(group.SetLevel(tpIdle));
    EXPECT_EQ(ReadThreadPriority(tids[0].load()), tpIdle);
    EXPECT_EQ(ReadThreadPriority(tids[1].load()), tpIdle);
    EXPECT_EQ(group.Level(), tpIdle);
    // Must precede the joins: both bodies spin until phase reaches 2.
    phase.store(2);
    first.join();
    second.join();
}

} // namespace

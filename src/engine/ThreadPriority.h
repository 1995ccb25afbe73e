#pragma once
// Scheduling priority of the calculation threads on Linux. QThread::setPriority changes little
// there, so each level is given its own effect on the thread itself:
//
//   tpIdle          the idle scheduling class (SCHED_IDLE): runs only on otherwise idle cores
//   tpLowest        nice + 10      tpLower   nice + 5
//   tpNormal        the nice value of the program (read once, at the first use)
//   tpHigher        nice - 5       tpHighest nice - 10      tpTimeCritical  nice - 20
//
// (nice values are held to -20..19). Lowering a thread's priority is always allowed; raising
// it (a lower nice value, or leaving the idle class) needs privileges the system may refuse.
// A refused level leaves the thread as it was.
#include <QString>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <vector>

// The worker's priority levels, numbered as the classic thread priorities.
enum TThreadPriority : std::uint8_t {
    tpIdle = 0,
    tpLowest = 1,
    tpLower = 2,
    tpNormal = 3,
    tpHigher = 4,
    tpHighest = 5,
    tpTimeCritical = 6
};

// The kernel's id of the calling thread.
pid_t CurrentThreadId();

// Gives the thread `tid` of this process the level. On refusal returns false, leaves the thread
// unchanged and puts a French explanation into *error.
bool ApplyThreadPriority(pid_t tid, TThreadPriority level, QString* error = nullptr);

// The level the thread `tid` has now, read back from the system (the level whose nice value is
// nearest to the thread's, or tpIdle in the idle class).
TThreadPriority ReadThreadPriority(pid_t tid);

// The threads of one computation and the level they share. Each thread registers itself when
// it starts (and gets the level in force); SetLevel changes every registered thread.
class TThreadPriorityGroup {
public:
    // Threads lent to the computation by others, which follow its level their own way (the
    // program's computing threads: engine/WorkerPool.h). Called under the group's lock.
    class TLender {
    public:
        virtual ~TLender() = default;
        virtual void LevelChanged(TThreadPriority level) = 0;
        virtual std::vector<pid_t> LentThreads() const = 0;
    };
    // The lender, told of every level set from now on (null: none).
    void SetLender(TLender* lender);

    // Registers the calling thread and gives it the level in force. A refusal here (the level
    // was set before the thread existed) leaves the thread at its level and the group's level
    // falls back to what the thread really has.
    void RegisterCurrentThread();
    void UnregisterCurrentThread();

    // Changes the level of every registered thread (and of those registered later). On refusal
    // nothing changes and *error says why.
    bool SetLevel(TThreadPriority level, QString* error = nullptr);
    TThreadPriority Level() const;
    // The ids of the threads registered now, and of those lent.
    std::vector<pid_t> Threads() const;

private:
    mutable std::mutex FMutex;
    std::vector<pid_t> FThreads;
    TLender* FLender = nullptr;
    TThreadPriority FLevel = tpNormal;
};

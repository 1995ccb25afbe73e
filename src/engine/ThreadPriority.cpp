/*
 * Turns a priority level into Linux scheduling calls on a single thread, and keeps a group of
 * threads at one shared level. A level becomes a nice value relative to the program's own, except
 * the idle one, which becomes a scheduling class. The group applies a new level thread by thread
 * and rolls back on the first refusal, then tells its lender. Its list, level and lender are
 * guarded by one mutex, held during the lender's callbacks too, so a lender must not call back
 * into the group.
 */
#include "engine/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The program's own nice value: the reference of tpNormal.
int BaseNice()
{
    // -1 is a valid nice value, so only errno, cleared beforehand, tells a failure, which counts
    // as 0.
    static const int base = [] {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? nice : 0;
    }();
    return base;
}

constexpr int LevelOffset[] = {0, 10, 5, 0, -5, -10, -20};

int NiceOf(TThreadPriority level)
{
    // With a base of 12, tpLowest gives 22, held to 19; the inner min keeps an out-of-range level
    // inside the table.
    return std::clamp(BaseNice() + LevelOffset[std::min<int>(level, tpTimeCritical)], -20, 19);
}

// The system's text of an error, from any thread: strerror_r writes into the caller's buffer
// (glibc's form returns the text, the POSIX form a status).
[[maybe_unused]] const char* ErrorTextOf(int status, const char* buffer)
{
    // Overload resolution on strerror_r's return type picks the right form at compile time; the
    // other stays unused.
    return status == 0 ? buffer : "erreur inconnue";
}
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char*)
{
    return text;
}

QString SystemErrorText(int err)
{
    char buffer[256] = {};
    return QString::fromLocal8Bit(ErrorTextOf(strerror_r(err, buffer, sizeof buffer), buffer));
}

QString Refusal(int err)
{
    const QString reason = (err == EPERM || err == EACCES)
                               ? QStringLiteral("le système n'accorde pas cette priorité sans droits "
                                                "particuliers (seul l'administrateur peut relever la "
                                                "priorité d'un calcul)")
                               : SystemErrorText(err);
    return QStringLiteral("Impossible de changer la priorité du calcul : %1.\rLa priorité précédente "
                          "est conservée.")
        .arg(reason);
}

bool InIdleClass(pid_t tid)
{
    return sched_getscheduler(tid) == SCHED_IDLE;
}

} // namespace

pid_t CurrentThreadId()
{
    return pid_t(syscall(SYS_gettid));
}

bool ApplyThreadPriority(pid_t tid, TThreadPriority level, QString* error)
{
    // The enum's byte can hold values above the last level; they count as tpTimeCritical.
    level = std::min(level, tpTimeCritical);
    const bool wasIdle = InIdleClass(tid);
    errno = 0;
    const int oldNice = getpriority(PRIO_PROCESS, tid);
    if (errno != 0) {
        if (error)
            *error = Refusal(errno);
        return false;
    }
    sched_param param{};
    // Both SCHED_IDLE and SCHED_OTHER accept only a static priority of 0.
    param.sched_priority = 0;
    if (level == tpIdle) {
        // The idle class ignores the nice value; it is set to the normal one so that leaving
        // the class later needs no more than leaving it.
        if (!wasIdle && sched_setscheduler(tid, SCHED_IDLE, &param) != 0) {
            if (error)
                *error = Refusal(errno);
            return false;
        }
        return true;
    }
    if (wasIdle && sched_setscheduler(tid, SCHED_OTHER, &param) != 0) {
        if (error)
            *error = Refusal(errno);
        return false;
    }
    if (setpriority(PRIO_PROCESS, tid, NiceOf(level)) != 0) {
        // Saved first, because the restoring calls below may overwrite errno.
        const int err = errno;
        // Put the thread back as it was.
        setpriority(PRIO_PROCESS, tid, oldNice);
        if (wasIdle)
            sched_setscheduler(tid, SCHED_IDLE, &param);
        if (error)
            *error = Refusal(err);
        return false;
    }
    return true;
}

TThreadPriority ReadThreadPriority(pid_t tid)
{
    if (InIdleClass(tid))
        return tpIdle;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno != 0)
        return tpNormal;
    // The strict comparison lets tpNormal win ties, then the lower level. With a base of 0, a nice
    // value of 7 is 2 from tpLower and 3 from tpLowest, so it reads as tpLower.
    TThreadPriority best = tpNormal;
    for (int level = tpLowest; level <= tpTimeCritical; ++level)
        if (std::abs(NiceOf(TThreadPriority(level)) - nice) < std::abs(NiceOf(best) - nice))
            best = TThreadPriority(level);
    return best;
}

void TThreadPriorityGroup::RegisterCurrentThread()
{
    std::lock_guard lock(FMutex);
    const pid_t tid = CurrentThreadId();
    FThreads.push_back(tid);
    if (FLevel != tpNormal && !ApplyThreadPriority(tid, FLevel))
        FLevel = ReadThreadPriority(tid);
}

void TThreadPriorityGroup::UnregisterCurrentThread()
{
    std::lock_guard lock(FMutex);
    const pid_t tid = CurrentThreadId();
    // Removing an id that isn't registered does nothing.
    FThreads.erase(std::remove(FThreads.begin(), FThreads.end(), tid), FThreads.end());
}

bool TThreadPriorityGroup::SetLevel(TThreadPriority level, QString* error)
{
    level = std::min(level, tpTimeCritical);
    std::lock_guard lock(FMutex);
    for (std::size_t i = 0; i < FThreads.size(); ++i) {
        // The refused thread has already been put back by ApplyThreadPriority, so only those
        // before it need undoing. With no thread registered the level is simply stored for later
        // ones.
        if (!ApplyThreadPriority(FThreads[i], level, error)) {
            // The threads already changed go back to the level in force.
            for (std::size_t j = 0; j < i; ++j)
                ApplyThreadPriority(FThreads[j], FLevel);
            return false;
        }
    }
    FLevel = level;
    if (FLender)
        FLender->LevelChanged(level);
    return true;
}

void TThreadPriorityGroup::SetLender(TLender* lender)
{
    // Since callbacks run under this lock, none to the previous lender is still running once this
    // returns.
    std::lock_guard lock(FMutex);
    FLender = lender;
}

TThreadPriority TThreadPriorityGroup::Level() const
{
    std::lock_guard lock(FMutex);
    return FLevel;
}

std::vector<pid_t> TThreadPriorityGroup::Threads() const
{
    std::lock_guard lock(FMutex);
    std::vector<pid_t> threads = FThreads;
    if (FLender)
        for (pid_t tid : FLender->LentThreads())
            threads.push_back(tid);
    return threads;
}

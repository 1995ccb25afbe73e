// Short of memory, a computation on many threads ends as a failure with the memory message,
// whichever thread ran short (its own or a helper lent by the program's computing threads):
// nothing thrown leaves a computing thread, so the program lives on. Run in a child process
// under an address-space limit: a new run of the test program that runs this test alone (a
// forked copy of a process whose earlier tests had started the computing threads would have
// none of those threads and would not take their memory again).
#include "AddressSpace.h"
#include "FakeDocument.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testjob;

namespace {

enum TOutcome { Finished = 0, OutOfMemory = 1, OtherFailure = 2, NotLimited = 100 };

// In the child process: the computing threads started by a first small computation, then the
// job computed under a limit of the address space used plus `room`. Ends the process with the
// outcome.
[[maybe_unused]] [[noreturn]] void ComputeUnderLimit(const TCalcJob& job, std::int64_t room)
{
    TCalcJob small = WholeSet(64, 48, 50, job.ScanMode);
    small.Threads = job.Threads;
    TImageCalcDocument warm(small.Width, small.Height);
    TCalculatorThread(&warm, small).Execute();

    TImageCalcDocument doc(job.Width, job.Height);
    TCalculatorThread worker(&doc, job);
    // The computation runs on a thread started before the limit: the stack of the process's
    // first thread grows on demand, which the limit would refuse as a crash of its own.
    std::atomic<int> limited{0}; // 1: under the limit, 2: the limit could not be set
    std::thread coordinator([&] {
        while (limited.load() == 0)
            std::this_thread::yield();
        if (limited.load() == 1)
            worker.Execute();
    });
    const std::int64_t used = AddressSpace();
    rlimit limit{rlim_t(used + room), rlim_t(used + room)};
    const bool set = used >= 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
    limited.store(set ? 1 : 2);
    coordinator.join();
    if (!set)
        ::_exit(NotLimited);
    if (!worker.Failed())
        ::_exit(Finished);
    ::_exit(worker.ErrorMessage().startsWith(QString::fromUtf8("Mémoire insuffisante")) ? OutOfMemory
                                                                                        : OtherFailure);
}

// The outcome of a child's end, or minus the signal that ended it (a crash: something escaped a
// thread).
[[maybe_unused]] int Outcome(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

} // namespace

TEST(ComputingMemory, ShortOfMemoryAComputationFailsAndTheProgramLivesOn)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    constexpr std::int64_t Kilo = 1024;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (TScanMode mode : {smDefault, smRecursive, smProgressive}) {
        TCalcJob job = WholeSet(2400, 1800, 60, mode);
        job.Threads = 7;
        bool shortOfMemory = false;
        for (std::int64_t room : {64 * Kilo, 512 * Kilo, 2048 * Kilo, 8192 * Kilo}) {
            SCOPED_TRACE(testing::Message() << "scan " << int(mode) << ", " << room / Kilo << " KiB of room");
            int outcome = -1000;
            EXPECT_EXIT(
                ComputeUnderLimit(job, room),
                [&outcome](int status) {
                    outcome = Outcome(status);
                    return true;
                },
                "");
            EXPECT_TRUE(outcome == Finished || outcome == OutOfMemory) << outcome;
            shortOfMemory = shortOfMemory || outcome == OutOfMemory;
        }
        EXPECT_TRUE(shortOfMemory) << "scan " << int(mode) << ": no limit was tight enough";
    }
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

#pragma once
// The pause of a computation: every thread that works for it passes the gate at every pixel;
// its own thread waits there while the computation is suspended, a helper lent by the
// program's computing threads gives its task back instead (and serves others meanwhile). The
// gate also knows which threads are working, so that it can tell when all of them are at rest.
#include <atomic>
#include <condition_variable>
#include <mutex>

class TPauseGate {
public:
    void Suspend();
    void Resume();
    bool Suspended() const { return FSuspended.load(); }
    // Set while suspended: the span kernels look at it between points.
    const std::atomic<bool>& SuspendFlag() const { return FSuspended; }

    // Returns at once unless suspended; otherwise waits until resumed (or released).
    void Pass()
    {
        if (FSuspended.load(std::memory_order_relaxed))
            Wait();
    }

    // A thread begins to work for the computation / stops (to wait for work, or at its end).
    void Join();
    void Leave();
    // True while suspended and every working thread waits at the gate (none computes or draws).
    bool Parked() const;

    // While released, Pass returns at once (the computation is being taken down).
    void Release(bool on);

    // Called after every Resume, on the resuming thread (threads that do not wait at the gate
    // learn there that work may be taken again).
    void SetOnResume(void (*onResume)()) { FOnResume.store(onResume); }

private:
    void Wait();

    std::atomic<void (*)()> FOnResume{nullptr};
    std::atomic<bool> FSuspended{false};
    bool FReleased = false;
    int FWorking = 0; // threads working (under FMutex)
    int FWaiting = 0; // of those, waiting at the gate
    mutable std::mutex FMutex;
    std::condition_variable FOpen;
};

/*
 * One mutex guards the released flag and both thread counts, while the suspended flag is atomic so
 * that Pass can test it without locking.
 */
#include "engine/PauseGate.h"

void TPauseGate::Suspend()
{
    std::lock_guard lock(FMutex);
    FSuspended.store(true);
}

void TPauseGate::Resume()
{
    {
        // Changing the flag under the mutex keeps a waiter from testing the old value and then
        // sleeping through the notification.
        std::lock_guard lock(FMutex);
        FSuspended.store(false);
    }
    FOpen.notify_all();
    if (void (*onResume)() = FOnResume.load())
        onResume();
}

void TPauseGate::Wait()
{
    std::unique_lock lock(FMutex);
    ++FWaiting;
    FOpen.wait(lock, [this] { return !FSuspended.load() || FReleased; });
    --FWaiting;
}

void TPauseGate::Join()
{
    std::lock_guard lock(FMutex);
    ++FWorking;
}

void TPauseGate::Leave()
{
    std::lock_guard lock(FMutex);
    --FWorking;
}

bool TPauseGate::Parked() const
{
    std::lock_guard lock(FMutex);
    return FSuspended.load() && FWaiting == FWorking;
}

void TPauseGate::Release(bool on)
{
    {
        std::lock_guard lock(FMutex);
        FReleased = on;
    }
    FOpen.notify_all();
}

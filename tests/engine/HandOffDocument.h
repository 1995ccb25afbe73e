#pragma once
// A document on the test's thread that real workers hand their calls to through a hand-off of
// our own (a mutex and a condition variable): the protocol of the real document — the worker
// waits until its call has run on the document's thread — with primitives that
// ThreadSanitizer sees, so that a report in a test using it means a race in the engine.
#include "FakeDocument.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class THandOffDocument : public TFakeDocument {
public:
    using TFakeDocument::TFakeDocument;

    void Synchronize(const std::function<void()>& call) override
    {
        if (std::this_thread::get_id() == FOwner) {
            call();
            return;
        }
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FPending == nullptr; }); // one worker at a time
        FPending = &call;
        FChanged.notify_all();
        FChanged.wait(lock, [this, &call] { return FPending != &call; });
    }

    // The document thread's event loop: runs the handed-over calls until pred holds (checked
    // with the hand-off held, between two calls) or the time is up.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(FMutex);
        for (;;) {
            if (FPending) {
                (*FPending)();
                FPending = nullptr;
                FChanged.notify_all();
                continue;
            }
            if (pred())
                return true;
            if (FChanged.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                                 std::chrono::milliseconds(2))) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }
    // Runs calls for a while.
    void PumpFor(std::chrono::milliseconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + std::chrono::seconds(1));
    }
    // Reads what the calls recorded, between two calls.
    template <class F> auto Locked(F f)
    {
        std::lock_guard lock(FMutex);
        return f();
    }

private:
    const std::thread::id FOwner = std::this_thread::get_id();
    std::mutex FMutex;
    std::condition_variable FChanged;
    const std::function<void()>* FPending = nullptr;
};

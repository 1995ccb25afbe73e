#pragma once
// A document on the test's thread that real workers hand their calls to through a hand-off of
// our own (a mutex and a condition variable): the protocol of the real document — the worker
// waits until its call has run on the document's thread — with primitives that
// ThreadSanitizer sees, so that a report in a test using it means a race in the engine.
#include "FakeDocument.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    // Queued without waiting; run by the pump before any call handed over later.
    void Post(const std::function<void()>& call) override
    {
        if (std::this_thread::get_id() == FOwner) {
            call();
            return;
        }
        std::lock_guard lock(FMutex);
        FPosted.push_back(call);
        FChanged.notify_all();
    }

    // The document thread's event loop: runs the handed-over calls until pred holds (checked
    // with the hand-off held, between two calls) or the time is up.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(FMutex);
        for (;;) {
            if (!FPosted.empty()) {
                const std::function<void()> posted = std::move(FPosted.front());
                FPosted.pop_front();
                posted();
                continue;
            }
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
    std::deque<std::function<void()>> FPosted;
};

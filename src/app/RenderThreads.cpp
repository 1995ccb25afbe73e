/*
 * Both functions cut the work into numbered slices, submit them all to a worker pool local to the
 * call, then await them in index order on the calling thread. RunInParallel only waits for each
 * slice, while MakeInOrder passes each slice's bytes to take before awaiting the next. The slices
 * hold references to the caller's function, so they must not outlive the call.
 */
#include "app/RenderThreads.h"

#include "engine/PauseGate.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {
class TSlice : public TPoolTask {
public:
    TSlice(const std::function<void(int)>& work, int index) : FWork(work), FIndex(index) {}
    bool Run(TPoolWorker&) override
    {
        FWork(FIndex);
        return true;
    }

private:
    const std::function<void(int)>& FWork;
    const int FIndex;
};
class TMadeSlice : public TPoolTask {
public:
    TMadeSlice(const std::function<void(int, std::vector<unsigned char>&)>& make, int index)
        : FMake(make), FIndex(index)
    {
    }
    bool Run(TPoolWorker&) override
    {
        FMake(FIndex, Bytes);
        return true;
    }
    std::vector<unsigned char> Bytes;

private:
    const std::function<void(int, std::vector<unsigned char>&)>& FMake;
    const int FIndex;
};
} // namespace

void RunInParallel(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void()>& meanwhile)
{
    // No more threads than slices: 8 threads for 3 slices become 3, so the pool gets 2 and the
    // calling thread is the third. A count of zero or less gives at most 1.
    threads = std::min(threads > 0 ? threads : DefaultThreadCount(), std::max(count, 1));
    std::vector<std::unique_ptr<TSlice>> slices;
    slices.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        slices.push_back(std::make_unique<TSlice>(work, i));
    TPauseGate gate;
    const std::atomic<bool> stop{false};
    TWorkerPool pool(
        threads - 1, [] { return std::make_unique<TPoolWorker>(); }, gate, nullptr, stop);
    // Declared after the slices and the pool, hence destroyed before both, on a normal return as
    // on an exception.
    TDrainOnExit drain{pool};
    pool.SetWindow(std::max(count, 1));
    TPoolWorker own;
    own.Coordinator = true;
    for (int i = 0; i < count; ++i) {
        slices[std::size_t(i)]->Key = std::uint64_t(i);
        pool.Submit(*slices[std::size_t(i)]);
    }
    if (meanwhile)
        meanwhile();
    for (auto& slice : slices) {
        pool.Await(*slice, own);
        pool.Release(*slice);
    }
}

bool MakeInOrder(int count, int threads, const std::function<void(int, std::vector<unsigned char>&)>& make,
                 const std::function<bool(int, std::vector<unsigned char>&)>& take)
{
    threads = std::min(threads > 0 ? threads : DefaultThreadCount(), std::max(count, 1));
    std::vector<std::unique_ptr<TMadeSlice>> slices;
    slices.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        slices.push_back(std::make_unique<TMadeSlice>(make, i));
    TPauseGate gate;
    const std::atomic<bool> stop{false};
    TWorkerPool pool(
        threads - 1, [] { return std::make_unique<TPoolWorker>(); }, gate, nullptr, stop);
    TDrainOnExit drain{pool};
    // With 4 threads the window is 8 slices, which bounds the bytes waiting for take.
    pool.SetWindow(2 * threads);
    TPoolWorker own;
    own.Coordinator = true;
    for (int i = 0; i < count; ++i) {
        slices[std::size_t(i)]->Key = std::uint64_t(i);
        pool.Submit(*slices[std::size_t(i)]);
    }
    for (int i = 0; i < count; ++i) {
        TMadeSlice& slice = *slices[std::size_t(i)];
        pool.Await(slice, own);
        pool.Release(slice);
        if (!take(i, slice.Bytes))
            return false;
        // Swapping with an empty vector frees the bytes now; clear() would keep the capacity until
        // the slices go.
        std::vector<unsigned char>().swap(slice.Bytes);
    }
    return true;
}

#include "app/RenderThreads.h"

#include "engine/PauseGate.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {
class TPart : public TPoolTask {
public:
    TPart(const std::function<void(int)>& work, int index) : FWork(work), FIndex(index) {}
    bool Run(TPoolWorker&) override
    {
        FWork(FIndex);
        return true;
    }

private:
    const std::function<void(int)>& FWork;
    const int FIndex;
};
} // namespace

void RunInParallel(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void()>& meanwhile)
{
    threads = std::min(threads > 0 ? threads : DefaultThreadCount(), std::max(count, 1));
    std::vector<std::unique_ptr<TPart>> parts;
    parts.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        parts.push_back(std::make_unique<TPart>(work, i));
    TPauseGate gate;
    const std::atomic<bool> stop{false};
    TWorkerPool pool(
        threads - 1, [] { return std::make_unique<TPoolWorker>(); }, gate, nullptr, stop);
    TDrainOnExit drain{pool};
    pool.SetWindow(std::max(count, 1));
    TPoolWorker own;
    own.Coordinator = true;
    for (int i = 0; i < count; ++i) {
        parts[std::size_t(i)]->Key = std::uint64_t(i);
        pool.Submit(*parts[std::size_t(i)]);
    }
    if (meanwhile)
        meanwhile();
    for (auto& part : parts) {
        pool.Await(*part, own);
        pool.Release(*part);
    }
}

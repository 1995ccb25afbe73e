#pragma once
// Work of the render command beside the computation (preparing the picture) spread over the
// program's computing threads (engine/WorkerPool.h), the calling thread taking its share.
#include <functional>

// Runs work(0) .. work(count - 1) on up to `threads` threads (0: one per core), the calling
// thread among them; meanwhile() runs on the calling thread first, while the others start.
// Returns once every part is done; the first exception of a part is rethrown here.
void RunInParallel(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void()>& meanwhile = {});

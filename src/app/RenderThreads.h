#pragma once
// Work of the render command beside the computation (preparing the picture) spread over the
// program's computing threads (engine/WorkerPool.h), the calling thread taking its share.
#include <functional>
#include <vector>

// Runs work(0) .. work(count - 1) on up to `threads` threads (0: one per core), the calling
// thread among them; meanwhile() runs on the calling thread first, while the others start.
// Returns once every slice is done; the first exception of a slice is rethrown here.
void RunInParallel(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void()>& meanwhile = {});

// Makes slices 0 .. count - 1 with make(i, bytes) on up to `threads` threads and hands each to
// take(i, bytes) on the calling thread in their order, as soon as it is made; only a few slices
// (twice the threads) are made ahead of the one taken, so that their bytes stay few. Stops at
// the first take that returns false (and returns false); the first exception of a make is
// rethrown here.
bool MakeInOrder(int count, int threads, const std::function<void(int, std::vector<unsigned char>&)>& make,
                 const std::function<bool(int, std::vector<unsigned char>&)>& take);

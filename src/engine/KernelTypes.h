#pragma once
// The types the kernels' dispatch (Kernels.h) shares with the kernels of one instruction set
// each (KernelsAvx2.h, KernelsAvx512.h), which therefore need not include the dispatch.
#include <atomic>

// Flags a span looks at before it starts each new point: once one of them is set, it takes no
// further point, finishes those it has begun and returns.
struct TSpanBreak {
    const std::atomic<bool>* Flags[3] = {nullptr, nullptr, nullptr};
    bool Set() const
    {
        for (const std::atomic<bool>* f : Flags)
            if (f && f->load(std::memory_order_relaxed))
                return true;
        return false;
    }
};

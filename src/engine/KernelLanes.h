#pragma once
// The lane loop of the vector kernels, shared by the files built for one instruction set each
// (KernelsAvx2.cpp, KernelsAvx512.cpp). Everything here is in an unnamed namespace: each of
// those files compiles its own copy with its own instructions, and the linker can never hand
// one file's copy to the other (which would run AVX-512 code on a processor without it).
//
// Each lane of a vector iterates one point. All lanes step together, one round per iteration;
// a lane's iteration number is the round minus the round its point started at. When a lane's
// point escapes, or reaches the limit, its count is written and the lane takes the next point
// of the span at once, so the lanes stay busy whatever the orbits' lengths. V vectors are in
// flight: their rounds are independent chains, so the multipliers' latency is hidden behind
// the other vectors' work.
//
// Arith is the format on one instruction set:
//   Fixed, Input      a lane's value, a point's coordinate as given
//   Vec, Mask         a vector of lanes, a set of lanes (a vector or mask register)
//   PerVector         lanes in a vector
//   BitsPerLane       the spacing of a lane's bit in LaneBits
//   Load, Store       a vector from / to aligned lane values
//   Step              one iteration of every lane of a vector: the new x and y, and the lanes
//                     whose point escapes
//   Or, Any           the union of two sets of lanes, whether a set is not empty
//   Clear             a vector with the lanes of a set set to 0
//   LaneBits          a set as integer bits, BitsPerLane apart
#include "engine/Kernels.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Lambdas of the lane loop are always inlined: the vectors they touch then stay in registers.
#define QUORBIT_INLINE __attribute__((always_inline))

constexpr std::int64_t NeverFinishes = std::numeric_limits<std::int64_t>::max();

// No inline function of a shared header is used here (the linker could keep this file's copy
// of it for the whole program), hence this copy of the look at the break.
bool LanesBreakSet(const TSpanBreak& brk)
{
    for (const std::atomic<bool>* f : brk.Flags)
        if (f && f->load(std::memory_order_relaxed))
            return true;
    return false;
}

// The lanes of one span: what is in each lane and when its point started.
template <class Fixed, class Input, int Lanes> struct TLaneState {
    alignas(64) Fixed X[Lanes];
    alignas(64) Fixed Y[Lanes];
    alignas(64) Fixed Cx[Lanes];
    alignas(64) Fixed Cy[Lanes];
    int Index[Lanes];           // the point in the lane, -1 when empty
    std::int64_t Start[Lanes];  // the round of the point's first iteration
    std::int64_t Finish[Lanes]; // the round at which it reaches the limit (NeverFinishes when empty)

    const Input* Points[2];
    int Count, MaxIter, Next = 0, Busy = 0;
    int* Counts;
    const TSpanBreak* Break;
    int Last = 0; // points up to here may be taken (Count, or Next once the break is set)

    // Looked at once for all the lanes a round refills.
    void LookAtBreak() { Last = LanesBreakSet(*Break) ? Next : Count; }

    // Puts the next point of the span into the lane, starting at round `start`.
    void Take(int lane, std::int64_t start)
    {
        X[lane] = Y[lane] = 0;
        if (Next < Last) {
            Index[lane] = Next;
            Cx[lane] = Points[0][Next];
            Cy[lane] = Points[1][Next];
            ++Next;
            ++Busy;
            Start[lane] = start;
            Finish[lane] = start + MaxIter;
        } else {
            Index[lane] = -1;
            Cx[lane] = Cy[lane] = 0; // stays at 0 and never escapes
            Finish[lane] = NeverFinishes;
        }
    }
    void Done(int lane, int count)
    {
        Counts[Index[lane]] = count;
        --Busy;
    }
    std::int64_t Nearest() const
    {
        std::int64_t n = NeverFinishes;
        for (int lane = 0; lane < Lanes; ++lane)
            n = Finish[lane] < n ? Finish[lane] : n;
        return n;
    }
};

// f(v) for v = 0 .. V-1, each v a compile-time constant: the vectors' arrays are then indexed
// by constants only and stay in registers (a loop index would keep them on the stack, and
// every round would wait for a store and a load).
template <int V, class F> [[gnu::always_inline]] inline void ForEachVector(F&& f)
{
    [&]<int... I>(std::integer_sequence<int, I...>) QUORBIT_INLINE
    {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, V>{});
}

// Keep: the iterate of each escaped point, the one that escaped, into lastX, lastY (the lane's
// value cut to Input, as the scalar kernel's wrap-around holds it).
template <class Arith, int V, bool Keep = false>
int IterateLanes(const typename Arith::Input* cxs, const typename Arith::Input* cys, int count, int maxIter,
                 int* counts, const TSpanBreak& brk, typename Arith::Input* lastX = nullptr,
                 typename Arith::Input* lastY = nullptr)
{
    using Vec = typename Arith::Vec;
    using Mask = typename Arith::Mask;
    constexpr int PerVector = Arith::PerVector;
    constexpr int Lanes = PerVector * V;
    TLaneState<typename Arith::Fixed, typename Arith::Input, Lanes> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.Break = &brk;

    Vec x[V], y[V], cx[V], cy[V];
    auto loadC = [&](auto v) QUORBIT_INLINE {
        cx[v] = Arith::Load(s.Cx + PerVector * v);
        cy[v] = Arith::Load(s.Cy + PerVector * v);
    };
    auto load = [&](auto v) QUORBIT_INLINE {
        x[v] = Arith::Load(s.X + PerVector * v);
        y[v] = Arith::Load(s.Y + PerVector * v);
        loadC(v);
    };
    auto store = [&](auto v) QUORBIT_INLINE {
        Arith::Store(s.X + PerVector * v, x[v]);
        Arith::Store(s.Y + PerVector * v, y[v]);
    };

    s.LookAtBreak();
    for (int lane = 0; lane < Lanes; ++lane)
        s.Take(lane, 0);
    ForEachVector<V>(load);
    std::int64_t nearest = s.Nearest();
    const Arith arith;

    for (std::int64_t round = 0; s.Busy > 0; ++round) {
        if (round == nearest) {
            // Lanes at the limit: their points are inside; new points start this round.
            s.LookAtBreak();
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                bool changed = false;
                for (int lane = PerVector * v; lane < PerVector * v + PerVector; ++lane) {
                    if (s.Finish[lane] == round) {
                        if (!changed)
                            store(v);
                        changed = true;
                        s.Done(lane, maxIter);
                        s.Take(lane, round);
                    }
                }
                if (changed)
                    load(v);
            });
            nearest = s.Nearest();
        }

        Mask escaped[V];
        [[maybe_unused]] Vec oldX[V], oldY[V];
        if constexpr (Keep)
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                oldX[v] = x[v];
                oldY[v] = y[v];
            });
        ForEachVector<V>([&](auto v) QUORBIT_INLINE { escaped[v] = arith.Step(x[v], y[v], cx[v], cy[v]); });
        Mask any = escaped[0];
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            if constexpr (v > 0)
                any = Arith::Or(any, escaped[v]);
        });
        if (Arith::Any(any)) {
            bool recompute = false;
            s.LookAtBreak();
            // Escaped lanes: count = iterations done; the next points start next round.
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                const unsigned bits = Arith::LaneBits(escaped[v]);
                if (bits == 0)
                    return;
                [[maybe_unused]] alignas(64) typename Arith::Fixed keptX[PerVector], keptY[PerVector];
                if constexpr (Keep) {
                    Arith::Store(keptX, oldX[v]);
                    Arith::Store(keptY, oldY[v]);
                }
                // New points start from 0; only their c is written lane by lane.
                x[v] = Arith::Clear(x[v], escaped[v]);
                y[v] = Arith::Clear(y[v], escaped[v]);
                for (unsigned m = bits; m != 0; m &= m - 1) {
                    const int lane = PerVector * v + __builtin_ctz(m) / Arith::BitsPerLane;
                    recompute |= s.Finish[lane] == nearest;
                    if constexpr (Keep) {
                        lastX[s.Index[lane]] = typename Arith::Input(keptX[lane - PerVector * v]);
                        lastY[s.Index[lane]] = typename Arith::Input(keptY[lane - PerVector * v]);
                    }
                    s.Done(lane, int(round - s.Start[lane]));
                    s.Take(lane, round + 1);
                }
                loadC(v);
            });
            // A new point finishes after every point already in a lane: the nearest finish
            // moves only when its own lane was emptied.
            if (recompute)
                nearest = s.Nearest();
        }
    }
    return s.Next;
}

} // namespace

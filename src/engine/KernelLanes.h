#pragma once
// The lane loop of the vector kernels, shared by the files built for one instruction set each
// (KernelsAvx2.cpp, KernelsAvx512.cpp). Everything here is in an unnamed namespace: each of
// those files compiles its own copy with its own instructions, and the linker can never hand
// one file's copy to the other (which would run AVX-512 code on a processor without it).
//
// Each lane of a vector iterates one point. All lanes step together, one round per iteration;
// V vectors are in flight: their rounds are independent chains, so the multipliers' latency is
// hidden behind the other vectors' work. A lane whose point escapes stops where it is: its
// x, y and its count of iterations no longer change, so it holds the iterate that escaped and
// the count the scalar kernel gives. Nothing in a round branches on the lanes: only every
// Window rounds are the lanes looked at, and those stopped or at the limit hand their count
// over and take the next points of the span, so the lanes stay busy whatever the orbits'
// lengths. A lane that passes the limit before it is looked at may go on iterating; its count
// is the limit whatever it did after it. A point waits at most Window - 1 rounds in a stopped
// lane, far less than the bookkeeping of every round would cost.
//
// Once the span has no point left to give, the lanes empty one by one while the longest orbits
// go on; the busy lanes are then packed into half as many vectors, down to one, so that the end
// of a span does not step empty vectors.
//
// Arith is the format on one instruction set:
//   Fixed, Input      a lane's value (and its count), a point's coordinate as given
//   Vec, Mask         a vector of lanes, a set of lanes (a vector or mask register)
//   PerVector         lanes in a vector
//   BitsPerLane       the spacing of a lane's bit in the sets as integer bits
//   Load, Store       a vector from / to aligned lane values
//   Step              one round of a vector: the lanes not stopped iterate (x, y and their
//                     count n), the others keep their values; returns the lanes still running
//   EndedBits         from a round's running lanes and the counts: the lanes stopped or at the
//                     limit, as integer bits BitsPerLane apart
//   MaskOf            the set of lanes of integer bits
//   Clear             a vector with the lanes of a set set to 0
//   CountOf           a lane's count as an integer
//   TakeLanes         (optional) the next points into a vector's ended lanes, their c and
//                     indices written as whole vectors
#include "engine/KernelTypes.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Lambdas of the lane loop are always inlined: the vectors they touch then stay in registers.
#define QUORBIT_INLINE __attribute__((always_inline))

// No inline function of a shared header is used here (the linker could keep this file's copy
// of it for the whole program), hence this copy of the look at the break.
bool LanesBreakSet(const TSpanBreak& brk)
{
    for (const std::atomic<bool>* f : brk.Flags)
        if (f && f->load(std::memory_order_relaxed))
            return true;
    return false;
}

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

// Rounds between two looks at the lanes, chosen by measurement (bench/kernel_bench): fewer
// looks cost less than they make stopped lanes wait. A build may set another for a measurement.
#ifndef QUORBIT_LANE_WINDOW
#define QUORBIT_LANE_WINDOW 8
#endif
constexpr int Window = QUORBIT_LANE_WINDOW;
static_assert(Window >= 1);

// The lanes of one span (up to MaxV vectors of them) and what the span has left. c is read
// from here in every round, not kept in registers: the registers then hold more vectors.
// Keep: the iterate of each escaped point, the one that escaped, into LastX, LastY (the lane's
// value cut to Input, as the scalar kernel's wrap-around holds it); the points inside get a
// value of no meaning there.
// What both lane loops below keep of their lanes: each lane's values, the lanes that hold a
// point, and where the counts (and for Keep the last iterates) of the points go.
template <class Arith, int MaxV, bool Keep> struct TLaneStore {
    using Fixed = typename Arith::Fixed;
    using Input = typename Arith::Input;
    using Vec = typename Arith::Vec;
    static constexpr int PerVector = Arith::PerVector;
    static constexpr int MaxLanes = PerVector * MaxV;
    static constexpr int WordBits = PerVector * Arith::BitsPerLane; // the bits of a vector's lanes
    static_assert(WordBits <= 64);

    alignas(64) Fixed X[MaxLanes];
    alignas(64) Fixed Y[MaxLanes];
    alignas(64) Fixed N[MaxLanes]; // iterations done
    alignas(64) Fixed Cx[MaxLanes];
    alignas(64) Fixed Cy[MaxLanes];
    int Index[MaxLanes] = {};   // the point in the lane, -1 when empty
    std::uint64_t Busy[MaxV]{}; // the lanes that hold a point, as integer bits
    const Input* Points[2];
    int* Counts;
    Input* LastX = nullptr;
    Input* LastY = nullptr;
    const TSpanBreak* Break;
    int Count = 0, MaxIter = 1, BusyLanes = 0;

    static std::uint64_t BitOf(int lane)
    {
        return std::uint64_t{1} << (Arith::BitsPerLane * (lane % PerVector));
    }

    // The lane's count (at most the limit) to its point's place, and its last iterate.
    void Record(int lane)
    {
        const std::int64_t n = Arith::CountOf(N[lane]);
        Counts[Index[lane]] = n < MaxIter ? int(n) : MaxIter;
        if constexpr (Keep) {
            // Written for the points inside as well (their iterate means nothing): a branch on
            // escaped or inside would be mispredicted at every boundary.
            LastX[Index[lane]] = Input(X[lane]);
            LastY[Index[lane]] = Input(Y[lane]);
        }
    }

    // The busy lanes among the first `from` moved to the front; the lanes up to `to` after them
    // are empty.
    void Pack(int from, int to)
    {
        int packed = 0;
        for (int lane = 0; lane < from; ++lane) {
            if (Index[lane] < 0)
                continue;
            X[packed] = X[lane];
            Y[packed] = Y[lane];
            N[packed] = N[lane];
            Cx[packed] = Cx[lane];
            Cy[packed] = Cy[lane];
            Index[packed] = Index[lane];
            ++packed;
        }
        for (int v = 0; v < MaxV; ++v)
            Busy[v] = 0;
        for (int lane = 0; lane < to; ++lane) {
            if (lane < packed) {
                Busy[lane / PerVector] |= BitOf(lane);
            } else {
                X[lane] = Y[lane] = N[lane] = Cx[lane] = Cy[lane] = 0;
                Index[lane] = -1;
            }
        }
    }
};

// The names of TLaneStore in a lane loop derived from it (which calls it TStore).
#define QUORBIT_LANE_STORE_NAMES                                                                             \
    using typename TStore::Fixed;                                                                            \
    using typename TStore::Input;                                                                            \
    using typename TStore::Vec;                                                                              \
    using TStore::PerVector;                                                                                 \
    using TStore::MaxLanes;                                                                                  \
    using TStore::WordBits;                                                                                  \
    using TStore::X;                                                                                         \
    using TStore::Y;                                                                                         \
    using TStore::N;                                                                                         \
    using TStore::Cx;                                                                                        \
    using TStore::Cy;                                                                                        \
    using TStore::Index;                                                                                     \
    using TStore::Busy;                                                                                      \
    using TStore::Points;                                                                                    \
    using TStore::Counts;                                                                                    \
    using TStore::LastX;                                                                                     \
    using TStore::LastY;                                                                                     \
    using TStore::Break;                                                                                     \
    using TStore::Count;                                                                                     \
    using TStore::MaxIter;                                                                                   \
    using TStore::BusyLanes;                                                                                 \
    using TStore::BitOf;                                                                                     \
    using TStore::Record;                                                                                    \
    using TStore::Pack

template <class Arith, int MaxV, bool Keep> struct TLanes : TLaneStore<Arith, MaxV, Keep> {
    using TStore = TLaneStore<Arith, MaxV, Keep>;
    QUORBIT_LANE_STORE_NAMES;
    int Next = 0;
    int Last = 0; // points up to here may be taken (Count, or Next once the break is set)

    void LookAtBreak() { Last = LanesBreakSet(*Break) ? Next : Count; }

    // Puts the next point of the span into the lane (its x, y and count are set to 0 apart).
    void Take(int lane)
    {
        if (Next < Last) {
            Index[lane] = Next;
            Cx[lane] = Fixed(Points[0][Next]);
            Cy[lane] = Fixed(Points[1][Next]);
            ++Next;
            ++BusyLanes;
            Busy[lane / PerVector] |= BitOf(lane);
        } else {
            Index[lane] = -1;
            Cx[lane] = Cy[lane] = 0; // stays at 0 and never escapes
            Busy[lane / PerVector] &= ~BitOf(lane);
        }
    }

    // The lane's point is done; its count, and its last iterate when it escaped.
    void Done(int lane)
    {
        Record(lane);
        --BusyLanes;
    }

    template <int V> void Run()
    {
        static_assert(V >= 1 && V <= MaxV);
        const Arith arith(MaxIter);
        Vec x[V], y[V], n[V];
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            x[v] = Arith::Load(X + PerVector * v);
            y[v] = Arith::Load(Y + PerVector * v);
            n[v] = Arith::Load(N + PerVector * v);
        });
        auto step = [&](auto v) QUORBIT_INLINE {
            return arith.Step(x[v], y[v], n[v], Cx + PerVector * v, Cy + PerVector * v);
        };
        while (BusyLanes > 0) {
            if constexpr (V > 1) {
                if (Next == Last && BusyLanes <= PerVector * (V / 2)) {
                    ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                        Arith::Store(X + PerVector * v, x[v]);
                        Arith::Store(Y + PerVector * v, y[v]);
                        Arith::Store(N + PerVector * v, n[v]);
                    });
                    Pack(PerVector * V, PerVector * (V / 2));
                    Run<V / 2>();
                    return;
                }
            }
#pragma GCC unroll 16
            for (int round = 1; round < Window; ++round)
                ForEachVector<V>([&](auto v) QUORBIT_INLINE { step(v); });
            std::uint64_t ended[V];
            std::uint64_t any = 0;
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                ended[v] = arith.EndedBits(step(v), n[v]) & Busy[v];
                any |= ended[v];
            });
            if (any == 0)
                continue;
            LookAtBreak();
            if constexpr (WordBits * V <= 64) {
                // All the lanes' bits in one word: one loop over the ended lanes, no branch for
                // each vector.
                std::uint64_t word = 0;
                ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                    word |= ended[v] << (WordBits * v);
                    Arith::Store(N + PerVector * v, n[v]);
                    if constexpr (Keep) {
                        Arith::Store(X + PerVector * v, x[v]);
                        Arith::Store(Y + PerVector * v, y[v]);
                    }
                });
                bool taken = false;
                if constexpr (requires { Arith::TakeLanes(Cx, Cy, Index, Points[0], Points[1], 0, word); }) {
                    // Every ended lane gets a point: their c and indices are set a vector at a
                    // time (the next rounds then read c from whole-vector stores).
                    if (Next + __builtin_popcountll(word) / Arith::BitsPerLane <= Last) {
                        for (std::uint64_t w = word; w != 0; w &= w - 1)
                            Record(__builtin_ctzll(w) / Arith::BitsPerLane);
                        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                            if (ended[v] == 0)
                                return;
                            Arith::TakeLanes(Cx + PerVector * v, Cy + PerVector * v, Index + PerVector * v,
                                             Points[0] + Next, Points[1] + Next, Next, ended[v]);
                            Next += __builtin_popcountll(ended[v]) / Arith::BitsPerLane;
                        });
                        taken = true;
                    }
                }
                if (!taken) {
                    for (; word != 0; word &= word - 1) {
                        const int lane = __builtin_ctzll(word) / Arith::BitsPerLane;
                        Done(lane);
                        Take(lane);
                    }
                }
                ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                    const auto taken = Arith::MaskOf(ended[v]);
                    x[v] = Arith::Clear(x[v], taken);
                    y[v] = Arith::Clear(y[v], taken);
                    n[v] = Arith::Clear(n[v], taken);
                });
                continue;
            }
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                if (ended[v] == 0)
                    return;
                Arith::Store(N + PerVector * v, n[v]);
                if constexpr (Keep) {
                    Arith::Store(X + PerVector * v, x[v]);
                    Arith::Store(Y + PerVector * v, y[v]);
                }
                for (std::uint64_t m = ended[v]; m != 0; m &= m - 1) {
                    const int lane = PerVector * v + __builtin_ctzll(m) / Arith::BitsPerLane;
                    Done(lane);
                    Take(lane);
                }
                const auto taken = Arith::MaskOf(ended[v]);
                x[v] = Arith::Clear(x[v], taken);
                y[v] = Arith::Clear(y[v], taken);
                n[v] = Arith::Clear(n[v], taken);
            });
        }
    }
};

template <class Arith, int V, bool Keep = false>
int IterateLanes(const typename Arith::Input* cxs, const typename Arith::Input* cys, int count, int maxIter,
                 int* counts, const TSpanBreak& brk, typename Arith::Input* lastX = nullptr,
                 typename Arith::Input* lastY = nullptr)
{
    TLanes<Arith, V, Keep> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.LastX = lastX;
    s.LastY = lastY;
    s.Break = &brk;
    s.LookAtBreak();
    for (int lane = 0; lane < s.MaxLanes; ++lane) {
        s.X[lane] = s.Y[lane] = s.N[lane] = 0;
        s.Take(lane);
    }
    s.template Run<V>();
    return s.Next;
}

// The lane loop with a first pass over blocks of the span, for a format that has the block
// operations below. The lanes' bookkeeping (a count written to its point's place, the next
// point's values put into the lane) costs as much as many rounds; most points of a view escape
// within a few rounds or stay to the limit. So the span's points first go through the lanes a
// block at a time, one point per lane in order: x, y and n start at 0 and the lanes stop in
// place as in TLanes. The block goes on while its points keep escaping; then the counts
// of those that ended are stored straight to their places (one masked store per vector, the
// points being in order), and the others go, with their x, y and count, to a queue from which
// the lane loop takes them (packed with a vector compress). A point's count is the same
// whichever loop ends it. The break is looked at before each block: the points of the blocks
// begun are all finished, so the points done are a prefix.
//
// Besides TLanes' operations, Arith has:
//   LoadPoints        the values of up to PerVector points (the lanes beyond set to 0)
//   StoreCounts       the counts (at most the limit) of a set of lanes to consecutive places
//   StoreInputs       the lanes of a set cut to Input, to consecutive places
//   Compress          a set of lanes packed to the front, written (a whole vector) to memory
//   CompressIndices   the same for the indices first, first + 1, ...
//   Expand            a vector whose lanes of a set take consecutive values from memory
//   ExpandIndices     the same for a vector's indices in memory
template <class Arith, int MaxV, bool Keep> struct TQueueLanes : TLaneStore<Arith, MaxV, Keep> {
    using TStore = TLaneStore<Arith, MaxV, Keep>;
    QUORBIT_LANE_STORE_NAMES;
    static_assert(WordBits * MaxV <= 64);
    // Fewer points than a block's before a block is added; a vector's worth of slack for the
    // whole-vector writes and reads.
    static constexpr int QueueSize = 2 * MaxLanes + PerVector;
    static constexpr std::uint64_t AllLanes =
        WordBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (WordBits % 64)) - 1;

    // The points waiting for a lane, from QNext to QEnd.
    alignas(64) Fixed QX[QueueSize];
    alignas(64) Fixed QY[QueueSize];
    alignas(64) Fixed QN[QueueSize];
    alignas(64) Fixed QCx[QueueSize];
    alignas(64) Fixed QCy[QueueSize];
    int QIndex[QueueSize];
    int QNext = 0, QEnd = 0;
    int Block = 0;
    bool Stopped = false; // the break was seen: no further block

    bool NoMorePoints() const { return QNext == QEnd && (Stopped || Block >= Count); }

    // Blocks through the first pass until at least `wanted` points wait (or the span, or the
    // break, gives no more).
    [[gnu::noinline]] void Fill(int wanted)
    {
        if (QNext > 0) {
            const int waiting = QEnd - QNext;
            for (int i = 0; i < waiting; ++i) {
                QX[i] = QX[QNext + i];
                QY[i] = QY[QNext + i];
                QN[i] = QN[QNext + i];
                QCx[i] = QCx[QNext + i];
                QCy[i] = QCy[QNext + i];
                QIndex[i] = QIndex[QNext + i];
            }
            QNext = 0;
            QEnd = waiting;
        }
        while (QEnd < wanted && Block < Count && !Stopped) {
            if (LanesBreakSet(*Break)) {
                Stopped = true;
                break;
            }
            FirstPass();
        }
    }

    // One block of up to MaxLanes points from Block on.
    void FirstPass()
    {
        const int first = Block;
        const int points = Count - first < MaxLanes ? Count - first : MaxLanes;
        Block += points;
        const Arith arith(MaxIter);
        alignas(64) Fixed cx[MaxLanes], cy[MaxLanes];
        Vec x[MaxV], y[MaxV], n[MaxV];
        std::uint64_t valid[MaxV];
        ForEachVector<MaxV>([&](auto v) QUORBIT_INLINE {
            const int in = points - PerVector * v;
            Arith::Store(cx + PerVector * v, Arith::LoadPoints(Points[0] + first + PerVector * v, in));
            Arith::Store(cy + PerVector * v, Arith::LoadPoints(Points[1] + first + PerVector * v, in));
            valid[v] = in >= PerVector ? AllLanes
                       : in <= 0       ? 0
                                       : (std::uint64_t{1} << (Arith::BitsPerLane * in)) - 1;
            x[v] = y[v] = n[v] = Vec{};
        });
        std::uint64_t ended[MaxV];
        int before = 0;
        for (;;) {
#pragma GCC unroll 16
            for (int round = 1; round < Window; ++round)
                ForEachVector<MaxV>([&](auto v) QUORBIT_INLINE {
                    arith.Step(x[v], y[v], n[v], cx + PerVector * v, cy + PerVector * v);
                });
            int done = 0;
            ForEachVector<MaxV>([&](auto v) QUORBIT_INLINE {
                ended[v] = arith.EndedBits(
                               arith.Step(x[v], y[v], n[v], cx + PerVector * v, cy + PerVector * v), n[v]) &
                           valid[v];
                done += __builtin_popcountll(ended[v]);
            });
            done /= Arith::BitsPerLane;
            // A window in which no point ended (once some have) ends the block's pass: the
            // points left are those of long orbits, for the lanes that refill.
            if (done == points || (done > 0 && done == before))
                break;
            before = done;
        }
        ForEachVector<MaxV>([&](auto v) QUORBIT_INLINE {
            const int at = first + PerVector * v;
            const auto end = Arith::MaskOf(ended[v]);
            arith.StoreCounts(Counts + at, end, n[v]);
            if constexpr (Keep) {
                Arith::StoreInputs(LastX + at, end, x[v]);
                Arith::StoreInputs(LastY + at, end, y[v]);
            }
            const std::uint64_t waiting = valid[v] & ~ended[v];
            const auto wait = Arith::MaskOf(waiting);
            Arith::Compress(QX + QEnd, wait, x[v]);
            Arith::Compress(QY + QEnd, wait, y[v]);
            Arith::Compress(QN + QEnd, wait, n[v]);
            Arith::Compress(QCx + QEnd, wait, Arith::Load(cx + PerVector * v));
            Arith::Compress(QCy + QEnd, wait, Arith::Load(cy + PerVector * v));
            Arith::CompressIndices(QIndex + QEnd, wait, at);
            QEnd += __builtin_popcountll(waiting) / Arith::BitsPerLane;
        });
    }

    // The next waiting point into the lane, or none (the lane empty).
    void Take(int lane)
    {
        if (QNext < QEnd) {
            X[lane] = QX[QNext];
            Y[lane] = QY[QNext];
            N[lane] = QN[QNext];
            Cx[lane] = QCx[QNext];
            Cy[lane] = QCy[QNext];
            Index[lane] = QIndex[QNext];
            ++QNext;
            ++BusyLanes;
            Busy[lane / PerVector] |= BitOf(lane);
        } else {
            X[lane] = Y[lane] = N[lane] = Cx[lane] = Cy[lane] = 0;
            Index[lane] = -1;
            Busy[lane / PerVector] &= ~BitOf(lane);
        }
    }

    template <int V> void Run()
    {
        static_assert(V >= 1 && V <= MaxV);
        const Arith arith(MaxIter);
        Vec x[V], y[V], n[V];
        auto load = [&](auto v) QUORBIT_INLINE {
            x[v] = Arith::Load(X + PerVector * v);
            y[v] = Arith::Load(Y + PerVector * v);
            n[v] = Arith::Load(N + PerVector * v);
        };
        auto store = [&](auto v) QUORBIT_INLINE {
            Arith::Store(X + PerVector * v, x[v]);
            Arith::Store(Y + PerVector * v, y[v]);
            Arith::Store(N + PerVector * v, n[v]);
        };
        ForEachVector<V>(load);
        auto step = [&](auto v) QUORBIT_INLINE {
            return arith.Step(x[v], y[v], n[v], Cx + PerVector * v, Cy + PerVector * v);
        };
        while (BusyLanes > 0) {
            if constexpr (V > 1) {
                if (BusyLanes <= PerVector * (V / 2) && NoMorePoints()) {
                    ForEachVector<V>(store);
                    Pack(PerVector * V, PerVector * (V / 2));
                    Run<V / 2>();
                    return;
                }
            }
#pragma GCC unroll 16
            for (int round = 1; round < Window; ++round)
                ForEachVector<V>([&](auto v) QUORBIT_INLINE { step(v); });
            std::uint64_t ended[V];
            std::uint64_t word = 0;
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                ended[v] = arith.EndedBits(step(v), n[v]) & Busy[v];
                word |= ended[v] << (WordBits * v);
            });
            if (word == 0)
                continue;
            const int lanes = __builtin_popcountll(word) / Arith::BitsPerLane;
            ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                Arith::Store(N + PerVector * v, n[v]);
                if constexpr (Keep) {
                    Arith::Store(X + PerVector * v, x[v]);
                    Arith::Store(Y + PerVector * v, y[v]);
                }
            });
            if (QEnd - QNext < lanes)
                Fill(lanes);
            if (QEnd - QNext >= lanes) {
                // Every ended lane gets a waiting point, its values put in a vector at a time.
                for (std::uint64_t w = word; w != 0; w &= w - 1)
                    Record(__builtin_ctzll(w) / Arith::BitsPerLane);
                ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                    if (ended[v] == 0)
                        return;
                    const auto m = Arith::MaskOf(ended[v]);
                    x[v] = Arith::Expand(x[v], m, QX + QNext);
                    y[v] = Arith::Expand(y[v], m, QY + QNext);
                    n[v] = Arith::Expand(n[v], m, QN + QNext);
                    Arith::Store(Cx + PerVector * v,
                                 Arith::Expand(Arith::Load(Cx + PerVector * v), m, QCx + QNext));
                    Arith::Store(Cy + PerVector * v,
                                 Arith::Expand(Arith::Load(Cy + PerVector * v), m, QCy + QNext));
                    Arith::ExpandIndices(Index + PerVector * v, m, QIndex + QNext);
                    QNext += __builtin_popcountll(ended[v]) / Arith::BitsPerLane;
                });
                continue;
            }
            // The last points of the span: lane by lane, some lanes left empty.
            ForEachVector<V>(store);
            for (; word != 0; word &= word - 1) {
                const int lane = __builtin_ctzll(word) / Arith::BitsPerLane;
                Record(lane);
                --BusyLanes;
                Take(lane);
            }
            ForEachVector<V>(load);
        }
    }
};

template <class Arith, int V, bool Keep = false>
int IterateLanesQueued(const typename Arith::Input* cxs, const typename Arith::Input* cys, int count,
                       int maxIter, int* counts, const TSpanBreak& brk,
                       typename Arith::Input* lastX = nullptr, typename Arith::Input* lastY = nullptr)
{
    TQueueLanes<Arith, V, Keep> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.LastX = lastX;
    s.LastY = lastY;
    s.Break = &brk;
    s.Fill(s.MaxLanes);
    for (int lane = 0; lane < s.MaxLanes; ++lane)
        s.Take(lane);
    s.template Run<V>();
    return s.Block;
}

constexpr std::int64_t NeverFinishes = std::numeric_limits<std::int64_t>::max();

// The lanes of one span in the loop that looks at them in every round: what is in each lane and
// when its point started.
template <class Fixed, class Input, int Lanes> struct TRoundLaneState {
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

// The lane loop that looks at the lanes in every round, for a format whose lanes cost more to
// stop than to look at (Arith as above but for Step, which returns the lanes whose point
// escapes, and Or, Any, Clear and LaneBits, on those sets): a lane whose point escapes, or
// reaches the limit, writes its count and takes the next point at once. Keep: as TLanes.
template <class Arith, int V, bool Keep = false>
int IterateLanesEachRound(const typename Arith::Input* cxs, const typename Arith::Input* cys, int count,
                          int maxIter, int* counts, const TSpanBreak& brk,
                          typename Arith::Input* lastX = nullptr, typename Arith::Input* lastY = nullptr)
{
    using Vec = typename Arith::Vec;
    using Mask = typename Arith::Mask;
    constexpr int PerVector = Arith::PerVector;
    constexpr int Lanes = PerVector * V;
    TRoundLaneState<typename Arith::Fixed, typename Arith::Input, Lanes> s;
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

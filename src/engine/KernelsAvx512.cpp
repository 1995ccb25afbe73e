// The fixed-point kernels on AVX-512. This file alone is compiled with the AVX-512 F, BW, DQ
// and VL flags; nothing here runs unless the processor reports all four.
//
// The arithmetic is that of the AVX2 kernels (KernelsAvx2.cpp says why it is that of the scalar
// kernel, bit for bit) on vectors twice as wide; the escaped lanes are mask registers. The 4.12
// lanes are run by the loop of KernelLanes.h, the 4.28 lanes by a loop of this file that keeps
// their bookkeeping in vectors too.
//  - 4.28 (32 bits): 8 lanes of 64 bits, full 64-bit products of the lanes' low 32 bits.
//  - 4.12 (16 bits): 32 lanes of 16 bits, the products' high and low halves; the sum of the
//    squares compared as an unsigned 16-bit number.
#include "engine/KernelsAvx512.h"

#include "engine/KernelLanes.h"

#include <cstdint>
#include <immintrin.h>

namespace {

// ---- 4.28 fixed point: 8 lanes of 64 bits per vector ------------------------------------------

// One round of a vector (run by IterateFixed32Refilled below).
struct TFixed32Lanes512 {
    using Vec = __m512i;
    using Mask = __mmask8;

    const __m512i EscapeBelow = _mm512_set1_epi64((std::int64_t{1} << 30) - 1);

    Mask Step(Vec& x, Vec& y, Vec cx, Vec cy) const
    {
        const __m512i p = _mm512_mul_epi32(x, x);
        const __m512i q = _mm512_mul_epi32(y, y);
        const __m512i r = _mm512_mul_epi32(x, y);
        const __m512i x2 = _mm512_srli_epi64(p, 28);
        const __m512i y2 = _mm512_srli_epi64(q, 28);
        const Mask escaped = _mm512_cmpgt_epi64_mask(_mm512_add_epi64(x2, y2), EscapeBelow);
        x = _mm512_add_epi64(_mm512_sub_epi64(x2, y2), cx);
        y = _mm512_add_epi64(_mm512_srli_epi64(r, 27), cy);
        return escaped;
    }
};

// ---- 4.12 fixed point: 32 lanes of 16 bits per vector -----------------------------------------

struct TFixed16Lanes512 {
    using Fixed = std::int16_t;
    using Input = std::int16_t;
    using Vec = __m512i;
    using Mask = __mmask32;
    static constexpr int PerVector = 32;
    static constexpr int BitsPerLane = 1;

    const __m512i SquareLimit = _mm512_set1_epi16(2047); // high half of 2^27 - 1
    const __m512i Four = _mm512_set1_epi16(1 << 14);

    static Vec Load(const Fixed* p) { return _mm512_load_si512(p); }
    static void Store(Fixed* p, Vec v) { _mm512_store_si512(p, v); }
    static Mask Or(Mask a, Mask b) { return Mask(a | b); }
    static bool Any(Mask m) { return m != 0; }
    static Vec Clear(Vec v, Mask m) { return _mm512_maskz_mov_epi16(Mask(~m), v); }
    static unsigned LaneBits(Mask m) { return m; }

    Mask Step(Vec& x, Vec& y, Vec cx, Vec cy) const
    {
        const __m512i pHigh = _mm512_mulhi_epi16(x, x);
        const __m512i pLow = _mm512_mullo_epi16(x, x);
        const __m512i qHigh = _mm512_mulhi_epi16(y, y);
        const __m512i qLow = _mm512_mullo_epi16(y, y);
        const __m512i rHigh = _mm512_mulhi_epi16(x, y);
        const __m512i rLow = _mm512_mullo_epi16(x, y);
        // Bits 12..27 of the squares, bits 11..26 of the cross product.
        const __m512i x2 = _mm512_or_si512(_mm512_slli_epi16(pHigh, 4), _mm512_srli_epi16(pLow, 12));
        const __m512i y2 = _mm512_or_si512(_mm512_slli_epi16(qHigh, 4), _mm512_srli_epi16(qLow, 12));
        const __m512i xy2 = _mm512_or_si512(_mm512_slli_epi16(rHigh, 5), _mm512_srli_epi16(rLow, 11));
        const __m512i sum = _mm512_add_epi16(x2, y2);
        const Mask escaped = _mm512_cmpgt_epi16_mask(pHigh, SquareLimit) |
                             _mm512_cmpgt_epi16_mask(qHigh, SquareLimit) | _mm512_cmpge_epu16_mask(sum, Four);
        x = _mm512_add_epi16(_mm512_sub_epi16(x2, y2), cx);
        y = _mm512_add_epi16(xy2, cy);
        return escaped;
    }
};

// ---- The 4.28 lanes refilled through mask registers -------------------------------------------

// The lane loop of KernelLanes.h pays for every point that ends a few scalar steps (its count
// written, the next point put into its lane, the nearest limit looked up again); on views where
// orbits are short that is most of the time. With AVX-512 the bookkeeping stays in vectors: a
// lane's start round and point number are lanes too, the lanes that end in a round (escaped,
// or at the limit) are one mask, their counts are scattered, and the next points of the span
// are expanded into exactly those lanes in one load. The arithmetic is TFixed32Lanes512's.
//
// Once the span has no point left to give, the lanes empty one by one while the longest orbits
// go on; the busy lanes are then packed into half as many vectors, down to one, so that the
// end of a span does not step empty vectors.

// An empty lane holds c = 0 (its orbit stays at 0, never escapes) and a start round that never
// reaches the limit.
constexpr std::int64_t EmptyStart = std::int64_t{1} << 62;
constexpr int MaxRefilledVectors = 8;

// The lanes between two vector counts, and what the span has left.
struct TRefillState {
    alignas(64) std::int64_t X[8 * MaxRefilledVectors], Y[8 * MaxRefilledVectors];
    alignas(64) std::int64_t Cx[8 * MaxRefilledVectors], Cy[8 * MaxRefilledVectors];
    alignas(64) std::int64_t Start[8 * MaxRefilledVectors], Index[8 * MaxRefilledVectors];
    const std::int32_t* Points[2];
    int* Counts;
    std::int32_t* LastX = nullptr; // the escaped iterates (continuous colouring)
    std::int32_t* LastY = nullptr;
    const TSpanBreak* Break;
    int MaxIter = 1, Next = 0, Last = 0, Busy = 0;
    std::int64_t Round = 0;
    bool Begun = false; // the lanes hold points (else they are all filled from the span)
};

template <int V, bool Keep> void RunRefilled(TRefillState& st)
{
    static_assert(V >= 1 && V <= MaxRefilledVectors);
    const TFixed32Lanes512 arith;
    const __m512i iota = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i limit = _mm512_set1_epi64(st.MaxIter);
    const std::int32_t* const cxs = st.Points[0];
    const std::int32_t* const cys = st.Points[1];
    __m512i x[V], y[V], cx[V], cy[V], start[V], index[V];
    int next = st.Next, last = st.Last, busy = st.Busy;

    // Lanes `lanes` of vector v take the next points (as many as there are), from round `round`;
    // the others of `lanes` become empty.
    auto refill = [&](auto v, __mmask8 lanes, std::int64_t round) QUORBIT_INLINE {
        const int wanted = __builtin_popcount(lanes);
        const int take = wanted < last - next ? wanted : last - next;
        __mmask8 taken = lanes;
        for (int extra = wanted - take; extra > 0; --extra)
            taken = __mmask8(taken & ~(1u << (31 - __builtin_clz(taken)))); // the highest lanes stay empty
        const __mmask8 emptied = __mmask8(lanes & ~taken);
        x[v] = _mm512_maskz_mov_epi64(__mmask8(~lanes), x[v]);
        y[v] = _mm512_maskz_mov_epi64(__mmask8(~lanes), y[v]);
        cx[v] =
            _mm512_mask_mov_epi64(_mm512_maskz_mov_epi64(__mmask8(~emptied), cx[v]), taken,
                                  _mm512_cvtepi32_epi64(_mm256_maskz_expandloadu_epi32(taken, cxs + next)));
        cy[v] =
            _mm512_mask_mov_epi64(_mm512_maskz_mov_epi64(__mmask8(~emptied), cy[v]), taken,
                                  _mm512_cvtepi32_epi64(_mm256_maskz_expandloadu_epi32(taken, cys + next)));
        index[v] = _mm512_mask_expand_epi64(index[v], taken, _mm512_add_epi64(iota, _mm512_set1_epi64(next)));
        start[v] = _mm512_mask_mov_epi64(start[v], taken, _mm512_set1_epi64(round));
        start[v] = _mm512_mask_mov_epi64(start[v], emptied, _mm512_set1_epi64(EmptyStart));
        next += take;
        busy += take;
    };

    if (st.Begun) {
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            x[v] = _mm512_load_si512(st.X + 8 * v);
            y[v] = _mm512_load_si512(st.Y + 8 * v);
            cx[v] = _mm512_load_si512(st.Cx + 8 * v);
            cy[v] = _mm512_load_si512(st.Cy + 8 * v);
            start[v] = _mm512_load_si512(st.Start + 8 * v);
            index[v] = _mm512_load_si512(st.Index + 8 * v);
        });
    } else {
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            x[v] = y[v] = cx[v] = cy[v] = index[v] = _mm512_setzero_si512();
            start[v] = _mm512_set1_epi64(EmptyStart);
            refill(v, __mmask8(0xFF), st.Round);
        });
    }

    for (std::int64_t round = st.Round; busy > 0; ++round) {
        // Lanes whose point has had maxIter - 1 iterations before this round's step: at the
        // limit after it.
        const __m512i atLimit = _mm512_set1_epi64(round + 1 - st.MaxIter);
        __mmask8 escaped[V], ended[V];
        [[maybe_unused]] __m512i oldX[V], oldY[V];
        unsigned any = 0;
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            if constexpr (Keep) {
                oldX[v] = x[v];
                oldY[v] = y[v];
            }
            escaped[v] = arith.Step(x[v], y[v], cx[v], cy[v]);
            ended[v] = __mmask8(escaped[v] | _mm512_cmpeq_epi64_mask(start[v], atLimit));
            any |= ended[v];
        });
        if (any == 0)
            continue;
        if (LanesBreakSet(*st.Break))
            last = next;
        const __m512i now = _mm512_set1_epi64(round);
        ForEachVector<V>([&](auto v) QUORBIT_INLINE {
            if (ended[v] == 0)
                return;
            // Escaped: the iterations done before this round's step; else the limit.
            const __m512i done = _mm512_mask_mov_epi64(limit, escaped[v], _mm512_sub_epi64(now, start[v]));
            _mm512_mask_i64scatter_epi32(st.Counts, ended[v], index[v], _mm512_cvtepi64_epi32(done), 4);
            if constexpr (Keep) {
                // The iterate that escaped, cut to 32 bits as the scalar kernel's wrap-around.
                _mm512_mask_i64scatter_epi32(st.LastX, escaped[v], index[v], _mm512_cvtepi64_epi32(oldX[v]),
                                             4);
                _mm512_mask_i64scatter_epi32(st.LastY, escaped[v], index[v], _mm512_cvtepi64_epi32(oldY[v]),
                                             4);
            }
            busy -= __builtin_popcount(ended[v]);
            refill(v, ended[v], round + 1);
        });
        if constexpr (V > 1) {
            if (next == last && busy > 0 && busy <= 8 * (V / 2)) {
                // The busy lanes packed at the front, for half as many vectors.
                ForEachVector<V>([&](auto v) QUORBIT_INLINE {
                    _mm512_store_si512(st.X + 8 * v, x[v]);
                    _mm512_store_si512(st.Y + 8 * v, y[v]);
                    _mm512_store_si512(st.Cx + 8 * v, cx[v]);
                    _mm512_store_si512(st.Cy + 8 * v, cy[v]);
                    _mm512_store_si512(st.Start + 8 * v, start[v]);
                    _mm512_store_si512(st.Index + 8 * v, index[v]);
                });
                int packed = 0;
                for (int lane = 0; lane < 8 * V; ++lane) {
                    if (st.Start[lane] == EmptyStart)
                        continue;
                    st.X[packed] = st.X[lane];
                    st.Y[packed] = st.Y[lane];
                    st.Cx[packed] = st.Cx[lane];
                    st.Cy[packed] = st.Cy[lane];
                    st.Start[packed] = st.Start[lane];
                    st.Index[packed] = st.Index[lane];
                    ++packed;
                }
                for (int lane = packed; lane < 8 * (V / 2); ++lane) {
                    st.X[lane] = st.Y[lane] = st.Cx[lane] = st.Cy[lane] = st.Index[lane] = 0;
                    st.Start[lane] = EmptyStart;
                }
                st.Next = next;
                st.Last = last;
                st.Busy = busy;
                st.Round = round + 1;
                st.Begun = true;
                RunRefilled<V / 2, Keep>(st);
                return;
            }
        }
    }
    st.Next = next;
}

template <int V, bool Keep = false>
int IterateFixed32Refilled(const std::int32_t* cxs, const std::int32_t* cys, int count, int maxIter,
                           int* counts, const TSpanBreak& brk, std::int32_t* lastX = nullptr,
                           std::int32_t* lastY = nullptr)
{
    TRefillState st;
    st.LastX = lastX;
    st.LastY = lastY;
    st.Points[0] = cxs;
    st.Points[1] = cys;
    st.Counts = counts;
    st.Break = &brk;
    st.MaxIter = maxIter;
    st.Last = LanesBreakSet(brk) ? 0 : count;
    RunRefilled<V, Keep>(st);
    return st.Next;
}

// Vectors in flight, chosen by measurement (bench/kernel_bench; 2 to 8 tried on an AMD EPYC of
// 2026): 4 for the 4.28 format (its six vectors of state per vector in flight fill the
// registers; more spill and run slower), 4 for the 4.12 format (whose vectors hold 32 lanes
// each). A build may set others for a measurement.
#ifndef QUORBIT_AVX512_FIXED32_VECTORS
#define QUORBIT_AVX512_FIXED32_VECTORS 4
#endif
#ifndef QUORBIT_AVX512_FIXED16_VECTORS
#define QUORBIT_AVX512_FIXED16_VECTORS 4
#endif

} // namespace

int IterateFixed32Avx512(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                         const TSpanBreak& brk)
{
    return IterateFixed32Refilled<QUORBIT_AVX512_FIXED32_VECTORS>(cx, cy, count, maxIter, counts, brk);
}

int IterateFixed16Avx512(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter, int* counts,
                         const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes512, QUORBIT_AVX512_FIXED16_VECTORS>(cx, cy, count, maxIter, counts,
                                                                          brk);
}

int IterateFixed32Avx512Keep(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter,
                             int* counts, std::int32_t* lastX, std::int32_t* lastY, const TSpanBreak& brk)
{
    return IterateFixed32Refilled<QUORBIT_AVX512_FIXED32_VECTORS, true>(cx, cy, count, maxIter, counts, brk,
                                                                        lastX, lastY);
}

int IterateFixed16Avx512Keep(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter,
                             int* counts, std::int16_t* lastX, std::int16_t* lastY, const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes512, QUORBIT_AVX512_FIXED16_VECTORS, true>(cx, cy, count, maxIter,
                                                                                counts, brk, lastX, lastY);
}

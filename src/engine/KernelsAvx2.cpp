// The fixed-point kernels on AVX2. This file alone is compiled with -mavx2; nothing here runs
// unless the processor reports AVX2.
//
// Each lane of a vector iterates one point. All lanes step together, one round per iteration;
// a lane's iteration number is the round minus the round its point started at. When a lane's
// point escapes, or reaches the limit, its count is written and the lane takes the next point
// of the span at once, so the lanes stay busy whatever the orbits' lengths. The arithmetic of a
// lane is that of the scalar kernel, bit for bit:
//
//  - 4.28 (32 bits): the squares and the cross product are full 64-bit products of the lanes'
//    low 32 bits (vpmuldq). The scalar kernel escapes when x*x or y*y reaches 2^59 or when
//    (x*x >> 28) + (y*y >> 28), added as unsigned 32-bit numbers, reaches 2^30. Below 2^59 each
//    shifted square is under 2^31, so their sum does not wrap and the last test decides alone;
//    from 2^59 on, that shifted square alone is 2^31 or more. Added without wrapping in 64
//    bits, the test "sum >= 2^30" therefore says exactly what the three tests say. The
//    doubled cross product keeps the low 32 bits of the product shifted by 27: a logical shift
//    gives the same bits as the arithmetic one there. Only the low 32 bits of x and y matter
//    (the multiplier reads those), so 64-bit adds give the 32-bit wrap-around.
//  - 4.12 (16 bits): the 32-bit products are taken as their high and low halves (vpmulhw,
//    vpmullw) and the needed bits put together from the two; the overflow test (a square of
//    2^27 or more) reads the high half, the sum is compared as an unsigned 16-bit number.
#include "engine/KernelsAvx2.h"

#include <cstdint>
#include <immintrin.h>
#include <limits>

namespace {

constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

// This file is built with AVX2 code: it uses no inline function of a shared header (the linker
// could keep this file's copy of it for the whole program), hence its own look at the break.
bool BreakSet(const TSpanBreak& brk)
{
    for (const std::atomic<bool>* f : brk.Flags)
        if (f && f->load(std::memory_order_relaxed))
            return true;
    return false;
}

// The lanes of one span: what is in each lane and when its point started. Lane values are
// `Fixed` (64-bit lanes for 4.28, 16-bit for 4.12); the points are read as `Input`.
template <class Fixed, class Input, int Lanes> struct TLaneState {
    alignas(32) Fixed X[Lanes];
    alignas(32) Fixed Y[Lanes];
    alignas(32) Fixed Cx[Lanes];
    alignas(32) Fixed Cy[Lanes];
    int Index[Lanes];           // the point in the lane, -1 when empty
    std::int64_t Start[Lanes];  // the round of the point's first iteration
    std::int64_t Finish[Lanes]; // the round at which it reaches the limit (Never when empty)

    const Input* Points[2];
    int Count, MaxIter, Next = 0, Busy = 0;
    int* Counts;
    const TSpanBreak* Break;

    // Puts the next point of the span into the lane, starting at round `start`.
    void Take(int lane, std::int64_t start)
    {
        X[lane] = Y[lane] = 0;
        if (Next < Count && !BreakSet(*Break)) {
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
            Finish[lane] = Never;
        }
    }
    void Done(int lane, int count)
    {
        Counts[Index[lane]] = count;
        --Busy;
    }
    std::int64_t Nearest() const
    {
        std::int64_t n = Never;
        for (int lane = 0; lane < Lanes; ++lane)
            n = Finish[lane] < n ? Finish[lane] : n;
        return n;
    }
};

// ---- The rounds of the lanes, the same for both formats --------------------------------------

// Arith is the format: Fixed (a lane's value), Input (a point's coordinate), PerVector (lanes in
// a vector), Step (one iteration of every lane of a vector: the new x and y, and the lanes whose
// point escapes), Mask (a vector's escaped lanes as mask bits) and LaneBits (of those, one bit
// per lane, BitsPerLane bits apart).
template <class Arith, int V>
int IterateLanes(const typename Arith::Input* cxs, const typename Arith::Input* cys, int count, int maxIter,
                 int* counts, const TSpanBreak& brk)
{
    constexpr int PerVector = Arith::PerVector;
    constexpr int Lanes = PerVector * V;
    TLaneState<typename Arith::Fixed, typename Arith::Input, Lanes> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.Break = &brk;

    __m256i x[V], y[V], cx[V], cy[V];
    auto load = [&](int v) {
        x[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.X + PerVector * v));
        y[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Y + PerVector * v));
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + PerVector * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + PerVector * v));
    };
    auto loadC = [&](int v) {
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + PerVector * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + PerVector * v));
    };
    auto store = [&](int v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.X + PerVector * v), x[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.Y + PerVector * v), y[v]);
    };

    for (int lane = 0; lane < Lanes; ++lane)
        s.Take(lane, 0);
    for (int v = 0; v < V; ++v)
        load(v);
    std::int64_t nearest = s.Nearest();
    const Arith arith;

    for (std::int64_t round = 0; s.Busy > 0; ++round) {
        if (round == nearest) {
            // Lanes at the limit: their points are inside; new points start this round.
            for (int v = 0; v < V; ++v) {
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
            }
            nearest = s.Nearest();
        }

        __m256i escaped[V], nx[V], ny[V];
        __m256i any = _mm256_setzero_si256();
        for (int v = 0; v < V; ++v) {
            escaped[v] = arith.Step(x[v], y[v], cx[v], cy[v], nx[v], ny[v]);
            any = _mm256_or_si256(any, escaped[v]);
        }
        for (int v = 0; v < V; ++v) {
            x[v] = nx[v];
            y[v] = ny[v];
        }
        if (!_mm256_testz_si256(any, any)) {
            bool recompute = false;
            // Escaped lanes: count = iterations done; the next points start next round.
            for (int v = 0; v < V; ++v) {
                const unsigned mask = Arith::Mask(escaped[v]);
                if (mask == 0)
                    continue;
                // New points start from 0; only their c is written lane by lane.
                x[v] = _mm256_andnot_si256(escaped[v], x[v]);
                y[v] = _mm256_andnot_si256(escaped[v], y[v]);
                for (unsigned m = Arith::LaneBits(mask); m != 0; m &= m - 1) {
                    const int lane = PerVector * v + __builtin_ctz(m) / Arith::BitsPerLane;
                    recompute |= s.Finish[lane] == nearest;
                    s.Done(lane, int(round - s.Start[lane]));
                    s.Take(lane, round + 1);
                }
                loadC(v);
            }
            // A new point finishes after every point already in a lane: the nearest finish
            // moves only when its own lane was emptied.
            if (recompute)
                nearest = s.Nearest();
        }
    }
    return s.Next;
}

// ---- 4.28 fixed point: 4 lanes of 64 bits per vector ------------------------------------------

struct TFixed32Lanes {
    using Fixed = std::int64_t;
    using Input = std::int32_t;
    static constexpr int PerVector = 4;
    static constexpr int BitsPerLane = 1;

    const __m256i EscapeBelow = _mm256_set1_epi64x((std::int64_t{1} << 30) - 1);

    __m256i Step(__m256i x, __m256i y, __m256i cx, __m256i cy, __m256i& nx, __m256i& ny) const
    {
        const __m256i p = _mm256_mul_epi32(x, x);
        const __m256i q = _mm256_mul_epi32(y, y);
        const __m256i r = _mm256_mul_epi32(x, y);
        const __m256i x2 = _mm256_srli_epi64(p, 28);
        const __m256i y2 = _mm256_srli_epi64(q, 28);
        const __m256i escaped = _mm256_cmpgt_epi64(_mm256_add_epi64(x2, y2), EscapeBelow);
        nx = _mm256_add_epi64(_mm256_sub_epi64(x2, y2), cx);
        ny = _mm256_add_epi64(_mm256_srli_epi64(r, 27), cy);
        return escaped;
    }
    static unsigned Mask(__m256i escaped)
    {
        return unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(escaped)));
    }
    static unsigned LaneBits(unsigned mask) { return mask; }
};

// ---- 4.12 fixed point: 16 lanes of 16 bits per vector -----------------------------------------

struct TFixed16Lanes {
    using Fixed = std::int16_t;
    using Input = std::int16_t;
    static constexpr int PerVector = 16;
    static constexpr int BitsPerLane = 2;

    const __m256i SquareLimit = _mm256_set1_epi16(2047); // high half of 2^27 - 1
    const __m256i Four = _mm256_set1_epi16(1 << 14);

    __m256i Step(__m256i x, __m256i y, __m256i cx, __m256i cy, __m256i& nx, __m256i& ny) const
    {
        const __m256i pHigh = _mm256_mulhi_epi16(x, x);
        const __m256i pLow = _mm256_mullo_epi16(x, x);
        const __m256i qHigh = _mm256_mulhi_epi16(y, y);
        const __m256i qLow = _mm256_mullo_epi16(y, y);
        const __m256i rHigh = _mm256_mulhi_epi16(x, y);
        const __m256i rLow = _mm256_mullo_epi16(x, y);
        // Bits 12..27 of the squares, bits 11..26 of the cross product.
        const __m256i x2 = _mm256_or_si256(_mm256_slli_epi16(pHigh, 4), _mm256_srli_epi16(pLow, 12));
        const __m256i y2 = _mm256_or_si256(_mm256_slli_epi16(qHigh, 4), _mm256_srli_epi16(qLow, 12));
        const __m256i xy2 = _mm256_or_si256(_mm256_slli_epi16(rHigh, 5), _mm256_srli_epi16(rLow, 11));
        const __m256i overflow =
            _mm256_or_si256(_mm256_cmpgt_epi16(pHigh, SquareLimit), _mm256_cmpgt_epi16(qHigh, SquareLimit));
        const __m256i sum = _mm256_add_epi16(x2, y2);
        const __m256i outside = _mm256_cmpeq_epi16(_mm256_max_epu16(sum, Four), sum); // sum >= 2^14
        nx = _mm256_add_epi16(_mm256_sub_epi16(x2, y2), cx);
        ny = _mm256_add_epi16(xy2, cy);
        return _mm256_or_si256(overflow, outside);
    }
    // Two mask bits per 16-bit lane.
    static unsigned Mask(__m256i escaped) { return unsigned(_mm256_movemask_epi8(escaped)); }
    static unsigned LaneBits(unsigned mask) { return mask & 0x55555555u; }
};

} // namespace

int IterateFixed32Avx2(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return IterateLanes<TFixed32Lanes, 4>(cx, cy, count, maxIter, counts, brk);
}

int IterateFixed16Avx2(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes, 1>(cx, cy, count, maxIter, counts, brk);
}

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

// ---- 4.28 fixed point: 4 lanes of 64 bits per vector, V vectors ---------------------------

template <int V>
int Fixed32Lanes(const std::int32_t* cxs, const std::int32_t* cys, int count, int maxIter, int* counts,
                 const TSpanBreak& brk)
{
    constexpr int Lanes = 4 * V;
    TLaneState<std::int64_t, std::int32_t, Lanes> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.Break = &brk;

    __m256i x[V], y[V], cx[V], cy[V];
    auto load = [&](int v) {
        x[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.X + 4 * v));
        y[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Y + 4 * v));
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + 4 * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + 4 * v));
    };
    auto loadC = [&](int v) {
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + 4 * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + 4 * v));
    };
    auto store = [&](int v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.X + 4 * v), x[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.Y + 4 * v), y[v]);
    };

    for (int lane = 0; lane < Lanes; ++lane)
        s.Take(lane, 0);
    for (int v = 0; v < V; ++v)
        load(v);
    std::int64_t nearest = s.Nearest();
    const __m256i escapeBelow = _mm256_set1_epi64x((std::int64_t{1} << 30) - 1);

    for (std::int64_t round = 0; s.Busy > 0; ++round) {
        if (round == nearest) {
            // Lanes at the limit: their points are inside; new points start this round.
            for (int v = 0; v < V; ++v) {
                bool changed = false;
                for (int lane = 4 * v; lane < 4 * v + 4; ++lane) {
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
            const __m256i p = _mm256_mul_epi32(x[v], x[v]);
            const __m256i q = _mm256_mul_epi32(y[v], y[v]);
            const __m256i r = _mm256_mul_epi32(x[v], y[v]);
            const __m256i x2 = _mm256_srli_epi64(p, 28);
            const __m256i y2 = _mm256_srli_epi64(q, 28);
            escaped[v] = _mm256_cmpgt_epi64(_mm256_add_epi64(x2, y2), escapeBelow);
            any = _mm256_or_si256(any, escaped[v]);
            nx[v] = _mm256_add_epi64(_mm256_sub_epi64(x2, y2), cx[v]);
            ny[v] = _mm256_add_epi64(_mm256_srli_epi64(r, 27), cy[v]);
        }
        for (int v = 0; v < V; ++v) {
            x[v] = nx[v];
            y[v] = ny[v];
        }
        if (!_mm256_testz_si256(any, any)) {
            bool recompute = false;
            // Escaped lanes: count = iterations done; the next points start next round.
            for (int v = 0; v < V; ++v) {
                const int mask = _mm256_movemask_pd(_mm256_castsi256_pd(escaped[v]));
                if (mask == 0)
                    continue;
                // New points start from 0; only their c is written lane by lane.
                x[v] = _mm256_andnot_si256(escaped[v], x[v]);
                y[v] = _mm256_andnot_si256(escaped[v], y[v]);
                for (unsigned m = unsigned(mask); m != 0; m &= m - 1) {
                    const int lane = 4 * v + __builtin_ctz(m);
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

// ---- 4.12 fixed point: 16 lanes of 16 bits per vector, V vectors --------------------------

template <int V>
int Fixed16Lanes(const std::int16_t* cxs, const std::int16_t* cys, int count, int maxIter, int* counts,
                 const TSpanBreak& brk)
{
    constexpr int Lanes = 16 * V;
    TLaneState<std::int16_t, std::int16_t, Lanes> s;
    s.Points[0] = cxs;
    s.Points[1] = cys;
    s.Count = count;
    s.MaxIter = maxIter;
    s.Counts = counts;
    s.Break = &brk;

    __m256i x[V], y[V], cx[V], cy[V];
    auto load = [&](int v) {
        x[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.X + 16 * v));
        y[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Y + 16 * v));
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + 16 * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + 16 * v));
    };
    auto loadC = [&](int v) {
        cx[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cx + 16 * v));
        cy[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.Cy + 16 * v));
    };
    auto store = [&](int v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.X + 16 * v), x[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.Y + 16 * v), y[v]);
    };

    for (int lane = 0; lane < Lanes; ++lane)
        s.Take(lane, 0);
    for (int v = 0; v < V; ++v)
        load(v);
    std::int64_t nearest = s.Nearest();
    const __m256i squareLimit = _mm256_set1_epi16(2047); // high half of 2^27 - 1
    const __m256i four = _mm256_set1_epi16(1 << 14);

    for (std::int64_t round = 0; s.Busy > 0; ++round) {
        if (round == nearest) {
            for (int v = 0; v < V; ++v) {
                bool changed = false;
                for (int lane = 16 * v; lane < 16 * v + 16; ++lane) {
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
            const __m256i pHigh = _mm256_mulhi_epi16(x[v], x[v]);
            const __m256i pLow = _mm256_mullo_epi16(x[v], x[v]);
            const __m256i qHigh = _mm256_mulhi_epi16(y[v], y[v]);
            const __m256i qLow = _mm256_mullo_epi16(y[v], y[v]);
            const __m256i rHigh = _mm256_mulhi_epi16(x[v], y[v]);
            const __m256i rLow = _mm256_mullo_epi16(x[v], y[v]);
            // Bits 12..27 of the squares, bits 11..26 of the cross product.
            const __m256i x2 = _mm256_or_si256(_mm256_slli_epi16(pHigh, 4), _mm256_srli_epi16(pLow, 12));
            const __m256i y2 = _mm256_or_si256(_mm256_slli_epi16(qHigh, 4), _mm256_srli_epi16(qLow, 12));
            const __m256i xy2 = _mm256_or_si256(_mm256_slli_epi16(rHigh, 5), _mm256_srli_epi16(rLow, 11));
            const __m256i overflow = _mm256_or_si256(_mm256_cmpgt_epi16(pHigh, squareLimit),
                                                     _mm256_cmpgt_epi16(qHigh, squareLimit));
            const __m256i sum = _mm256_add_epi16(x2, y2);
            const __m256i outside = _mm256_cmpeq_epi16(_mm256_max_epu16(sum, four), sum); // sum >= 2^14
            escaped[v] = _mm256_or_si256(overflow, outside);
            any = _mm256_or_si256(any, escaped[v]);
            nx[v] = _mm256_add_epi16(_mm256_sub_epi16(x2, y2), cx[v]);
            ny[v] = _mm256_add_epi16(xy2, cy[v]);
        }
        for (int v = 0; v < V; ++v) {
            x[v] = nx[v];
            y[v] = ny[v];
        }
        if (!_mm256_testz_si256(any, any)) {
            bool recompute = false;
            for (int v = 0; v < V; ++v) {
                // Two mask bits per 16-bit lane.
                const unsigned mask = unsigned(_mm256_movemask_epi8(escaped[v]));
                if (mask == 0)
                    continue;
                x[v] = _mm256_andnot_si256(escaped[v], x[v]);
                y[v] = _mm256_andnot_si256(escaped[v], y[v]);
                for (unsigned m = mask & 0x55555555u; m != 0; m &= m - 1) {
                    const int lane = 16 * v + __builtin_ctz(m) / 2;
                    recompute |= s.Finish[lane] == nearest;
                    s.Done(lane, int(round - s.Start[lane]));
                    s.Take(lane, round + 1);
                }
                loadC(v);
            }
            if (recompute)
                nearest = s.Nearest();
        }
    }
    return s.Next;
}

} // namespace

int IterateFixed32Avx2(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return Fixed32Lanes<4>(cx, cy, count, maxIter, counts, brk);
}

int IterateFixed16Avx2(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return Fixed16Lanes<1>(cx, cy, count, maxIter, counts, brk);
}

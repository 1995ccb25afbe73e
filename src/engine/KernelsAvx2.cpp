// The fixed-point kernels on AVX2. This file alone is compiled with -mavx2; nothing here runs
// unless the processor reports AVX2.
//
// The lanes are run by the loops of KernelLanes.h (the 4.12 lanes stop when their point
// escapes, the 4.28 lanes are looked at in every round). The arithmetic of a lane is that of the
// scalar kernel, bit for bit:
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
//    A lane whose point escapes keeps its values: it holds the iterate that escaped.
#include "engine/KernelsAvx2.h"

#include "engine/KernelLanes.h"

#include <cstdint>
#include <immintrin.h>

namespace {

// What the AVX2 formats share: 256-bit vectors; a set of lanes is a vector of all-ones lanes.
struct TAvx2Vectors {
    using Vec = __m256i;
    using Mask = __m256i;
    template <class T> static Vec Load(const T* p)
    {
        return _mm256_load_si256(reinterpret_cast<const Vec*>(p));
    }
    template <class T> static void Store(T* p, Vec v) { _mm256_store_si256(reinterpret_cast<Vec*>(p), v); }
    static Vec Clear(Vec v, Mask m) { return _mm256_andnot_si256(m, v); }
    // The value, the compiler not knowing it (it would compare with a constant c as the opposite
    // comparison with c - 1, one instruction more).
    static Vec Opaque(Vec v)
    {
        asm("" : "+x"(v));
        return v;
    }
    // b := a in the lanes where the mask's lanes are all ones. (Written out: the compiler turns
    // the intrinsic's blend of a comparison with a constant into the opposite comparison, a
    // comparison with zero and the blend.)
    static void Select(Mask m, Vec a, Vec& b) { asm("vpblendvb %2, %1, %0, %0" : "+x"(b) : "xm"(a), "x"(m)); }
};

// ---- 4.28 fixed point: 4 lanes of 64 bits per vector ------------------------------------------

// Run by the loop that looks at the lanes in every round (IterateLanesEachRound): on AVX2,
// holding a stopped lane's values costs two blends per lane and round (and a vector of counts
// of the 16 registers), more than a look at the lanes in every round costs. A set of lanes is
// given by the lanes' sums of the squares (at or above 2^30: escaped, below: not, all of them
// non-negative), so a round's look at all its vectors is one union and one test.
struct TFixed32RoundLanes : TAvx2Vectors {
    using Fixed = std::int64_t;
    using Input = std::int32_t;
    static constexpr int PerVector = 4;
    static constexpr int BitsPerLane = 1;

    Mask Step(Vec& x, Vec& y, Vec cx, Vec cy) const
    {
        const __m256i p = _mm256_mul_epi32(x, x);
        const __m256i q = _mm256_mul_epi32(y, y);
        const __m256i r = _mm256_mul_epi32(x, y);
        const __m256i x2 = _mm256_srli_epi64(p, 28);
        const __m256i y2 = _mm256_srli_epi64(q, 28);
        x = _mm256_add_epi64(_mm256_sub_epi64(x2, y2), cx);
        y = _mm256_add_epi64(_mm256_srli_epi64(r, 27), cy);
        return _mm256_add_epi64(x2, y2);
    }
    static Mask Or(Mask a, Mask b) { return _mm256_or_si256(a, b); }
    static bool Any(Mask sums)
    {
        return !_mm256_testz_si256(sums, _mm256_set1_epi64x(-(std::int64_t{1} << 30)));
    }
    static Vec Clear(Vec v, Mask sums) { return _mm256_andnot_si256(Escaped(sums), v); }
    static unsigned LaneBits(Mask sums)
    {
        return unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(Escaped(sums))));
    }
    static Vec Escaped(Mask sums)
    {
        return _mm256_cmpgt_epi64(sums, _mm256_set1_epi64x((std::int64_t{1} << 30) - 1));
    }
};

// ---- 4.12 fixed point: 16 lanes of 16 bits per vector -----------------------------------------

struct TFixed16Lanes : TAvx2Vectors {
    using Fixed = std::int16_t;
    using Input = std::int16_t;
    static constexpr int PerVector = 16;
    static constexpr int BitsPerLane = 2;

    const __m256i EscapeAt = _mm256_set1_epi16(2048);
    const __m256i One = _mm256_set1_epi16(1);
    const __m256i Limit;

    explicit TFixed16Lanes(int maxIter) : Limit(_mm256_set1_epi16(std::int16_t(std::uint16_t(maxIter)))) {}

    Vec Step(Vec& x, Vec& y, Vec& n, const Fixed* cx, const Fixed* cy) const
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
        // A square of 2^27 or more has a high half of 2^11 or more; the unsigned sum reaches
        // 2^14 when its value shifted by 3 does. All three are below 2^15, so one signed
        // comparison of their union with 2^11 says whether any of them is at or above it.
        const __m256i sum = _mm256_add_epi16(x2, y2);
        const __m256i tested = _mm256_or_si256(_mm256_or_si256(pHigh, qHigh), _mm256_srli_epi16(sum, 3));
        const __m256i running = _mm256_cmpgt_epi16(Opaque(EscapeAt), tested);
        Select(running, _mm256_add_epi16(_mm256_sub_epi16(x2, y2), Load(cx)), x);
        Select(running, _mm256_add_epi16(xy2, Load(cy)), y);
        // The count stays at 65535 once there (at or past any limit).
        n = _mm256_adds_epu16(n, _mm256_and_si256(running, One));
        return running;
    }
    unsigned EndedBits(Vec running, Vec n) const
    {
        const __m256i atLimit = _mm256_cmpeq_epi16(_mm256_max_epu16(n, Limit), n);
        return ~unsigned(_mm256_movemask_epi8(_mm256_andnot_si256(atLimit, running))) & 0x55555555u;
    }
    static Mask MaskOf(std::uint64_t lanes)
    {
        // Lanes 0..7 look at bits 0..15 of the set, lanes 8..15 at bits 16..31.
        const __m256i bits = _mm256_set_epi16(1 << 14, 1 << 12, 1 << 10, 1 << 8, 1 << 6, 1 << 4, 1 << 2, 1,
                                              1 << 14, 1 << 12, 1 << 10, 1 << 8, 1 << 6, 1 << 4, 1 << 2, 1);
        const __m256i spread = _mm256_set_m128i(_mm_set1_epi16(std::int16_t(lanes >> 16)),
                                                _mm_set1_epi16(std::int16_t(lanes & 0xFFFFu)));
        return _mm256_cmpeq_epi16(_mm256_and_si256(spread, bits), bits);
    }
    static std::int64_t CountOf(Fixed n) { return std::uint16_t(n); }
};

// Vectors in flight, chosen by measurement (bench/kernel_bench on an AMD EPYC of 2026): 8 for
// the 4.28 format (1 to 8 tried; the loop of stopped lanes with 2 to 4 vectors, as many as
// AVX2's 16 registers hold, ran no faster), 4 for the 4.12 format. A build may set others for a
// measurement.
#ifndef QUORBIT_AVX2_FIXED32_VECTORS
#define QUORBIT_AVX2_FIXED32_VECTORS 8
#endif
#ifndef QUORBIT_AVX2_FIXED16_VECTORS
#define QUORBIT_AVX2_FIXED16_VECTORS 4
#endif

template <bool Keep>
int Fixed32(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
            const TSpanBreak& brk, std::int32_t* lastX = nullptr, std::int32_t* lastY = nullptr)
{
    return IterateLanesEachRound<TFixed32RoundLanes, QUORBIT_AVX2_FIXED32_VECTORS, Keep>(
        cx, cy, count, maxIter, counts, brk, lastX, lastY);
}

// ---- The points into the kernels' integers ------------------------------------------------

// Four 80-bit numbers (16 bytes each: the 64-bit mantissa with its leading bit, then sign and
// exponent) from p, the first `n` of them: Trunc(v * 2^frac) in 64-bit lanes, and whether all
// are in range and have their leading bit (or are zero or denormal: then 0, as the span's own
// conversion gives them).
template <int Frac> bool ToFixed4(const long double* p, int n, __m256i& fixed)
{
    static_assert(sizeof(long double) == 16);
    const auto* q = reinterpret_cast<const long long*>(p);
    __m256i low, high;
    if (n >= 4) {
        low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 4));
    } else {
        // Two words a number; the words past the n-th number not read.
        const __m256i word = _mm256_setr_epi64x(0, 0, 1, 1);
        low = _mm256_maskload_epi64(q, _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), word));
        high = _mm256_maskload_epi64(q + 4, _mm256_cmpgt_epi64(_mm256_set1_epi64x(n - 2), word));
    }
    // The numbers in the order 0, 2, 1, 3 (the unpacks work within halves).
    const __m256i mantissa = _mm256_unpacklo_epi64(low, high);
    const __m256i signExponent = _mm256_unpackhi_epi64(low, high);
    const __m256i biased = _mm256_and_si256(signExponent, _mm256_set1_epi64x(0x7FFF));
    const __m256i small = _mm256_cmpgt_epi64(_mm256_set1_epi64x(16383 + 3), biased);
    const __m256i zero = _mm256_cmpeq_epi64(biased, _mm256_setzero_si256());
    const int fits =
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_and_si256(small, _mm256_or_si256(mantissa, zero))));
    static constexpr int Numbers[] = {0, 0b0001, 0b0101, 0b0111, 0b1111}; // the first n, in that order
    const int wanted = Numbers[n >= 4 ? 4 : n];
    if ((fits & wanted) != wanted)
        return false;
    // v = mantissa * 2^(biased - 16383 - 63); a shift of 64 or more gives 0.
    const __m256i shift = _mm256_sub_epi64(_mm256_set1_epi64x(16383 + 63 - Frac), biased);
    const __m256i magnitude = _mm256_srlv_epi64(mantissa, shift);
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_slli_epi64(signExponent, 48));
    fixed = _mm256_permute4x64_epi64(_mm256_sub_epi64(_mm256_xor_si256(magnitude, negative), negative), 0xD8);
    return true;
}

// The low 32 bits of four 64-bit lanes.
__m128i Low32(__m256i v)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

} // namespace

bool ToFixed32Avx2(const long double* values, int count, std::int32_t* out)
{
    for (int i = 0; i < count; i += 4) {
        __m256i fixed;
        if (!ToFixed4<28>(values + i, count - i, fixed))
            return false;
        const __m128i v = Low32(fixed);
        if (count - i >= 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        else
            _mm_maskstore_epi32(out + i,
                                _mm_cmpgt_epi32(_mm_set1_epi32(count - i), _mm_setr_epi32(0, 1, 2, 3)), v);
    }
    return true;
}

bool ToFixed16Avx2(const long double* values, int count, std::int16_t* out)
{
    for (int i = 0; i < count; i += 4) {
        __m256i fixed;
        if (!ToFixed4<12>(values + i, count - i, fixed))
            return false;
        // In range, the values fit in 16 bits: the saturating pack keeps them.
        alignas(16) std::int16_t v[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_packs_epi32(Low32(fixed), Low32(fixed)));
        for (int k = 0; k < 4 && i + k < count; ++k)
            out[i + k] = v[k];
    }
    return true;
}

int IterateFixed32Avx2(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return Fixed32<false>(cx, cy, count, maxIter, counts, brk);
}

int IterateFixed16Avx2(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes, QUORBIT_AVX2_FIXED16_VECTORS>(cx, cy, count, maxIter, counts, brk);
}

int IterateFixed32Avx2Keep(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter,
                           int* counts, std::int32_t* lastX, std::int32_t* lastY, const TSpanBreak& brk)
{
    return Fixed32<true>(cx, cy, count, maxIter, counts, brk, lastX, lastY);
}

int IterateFixed16Avx2Keep(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter,
                           int* counts, std::int16_t* lastX, std::int16_t* lastY, const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes, QUORBIT_AVX2_FIXED16_VECTORS, true>(cx, cy, count, maxIter, counts,
                                                                           brk, lastX, lastY);
}

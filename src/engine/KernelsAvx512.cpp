// The fixed-point kernels on AVX-512. This file alone is compiled with the AVX-512 F, BW, DQ
// and VL flags; nothing here runs unless the processor reports all four.
//
// The arithmetic is that of the AVX2 kernels (KernelsAvx2.cpp says why it is that of the scalar
// kernel, bit for bit) on vectors twice as wide; the lanes still running are a mask register,
// and a lane whose point escapes stops through the masked additions, at no cost of its own. Both
// formats are run by the loops of KernelLanes.h that look at the lanes every few rounds, 4.28
// with the first pass over blocks of the span (TQueueLanes).
//  - 4.28 (32 bits): 8 lanes of 64 bits, full 64-bit products of the lanes' low 32 bits.
//  - 4.12 (16 bits): 32 lanes of 16 bits, the products' high and low halves; the sum of the
//    squares compared as an unsigned 16-bit number.
#include "engine/KernelsAvx512.h"

#include "engine/KernelLanes.h"

#include <cstdint>
#include <immintrin.h>

namespace {

// ---- 4.28 fixed point: 8 lanes of 64 bits per vector ------------------------------------------

struct TFixed32Lanes512 {
    using Fixed = std::int64_t;
    using Input = std::int32_t;
    using Vec = __m512i;
    using Mask = __mmask8;
    static constexpr int PerVector = 8;
    static constexpr int BitsPerLane = 1;

    const __m512i EscapeBits = _mm512_set1_epi64(-(std::int64_t{1} << 30)); // 2^30 and above
    const __m512i One = _mm512_set1_epi64(1);
    const __m512i Limit;

    explicit TFixed32Lanes512(int maxIter) : Limit(_mm512_set1_epi64(maxIter)) {}

    static Vec Load(const Fixed* p) { return _mm512_load_si512(p); }
    static void Store(Fixed* p, Vec v) { _mm512_store_si512(p, v); }
    static Mask MaskOf(std::uint64_t lanes) { return Mask(lanes); }
    static Vec Clear(Vec v, Mask m) { return _mm512_maskz_mov_epi64(Mask(~m), v); }
    static std::int64_t CountOf(Fixed n) { return n; }

    // The lanes of a vector (their c and the index of their point) take the points from `next`
    // on, in order, one each.
    static void TakeLanes(Fixed* cx, Fixed* cy, int* index, const Input* px, const Input* py, int next,
                          std::uint64_t lanes)
    {
        const Mask m = Mask(lanes);
        const __mmask8 first = __mmask8((1u << __builtin_popcountll(lanes)) - 1);
        const __m512i newX = _mm512_cvtepi32_epi64(_mm256_maskz_loadu_epi32(first, px));
        const __m512i newY = _mm512_cvtepi32_epi64(_mm256_maskz_loadu_epi32(first, py));
        Store(cx, _mm512_mask_expand_epi64(Load(cx), m, newX));
        Store(cy, _mm512_mask_expand_epi64(Load(cy), m, newY));
        const __m256i points =
            _mm256_add_epi32(_mm256_set1_epi32(next), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto* const indices = reinterpret_cast<__m256i*>(index);
        _mm256_storeu_si256(indices, _mm256_mask_expand_epi32(_mm256_loadu_si256(indices), m, points));
    }

    // The block operations of the lane loop with a first pass (TQueueLanes).
    static Vec LoadPoints(const Input* p, int n)
    {
        const __mmask8 m = n >= PerVector ? __mmask8(0xFF) : n <= 0 ? __mmask8(0) : __mmask8((1u << n) - 1);
        return _mm512_cvtepi32_epi64(_mm256_maskz_loadu_epi32(m, p));
    }
    void StoreCounts(int* out, Mask m, Vec n) const
    {
        _mm256_mask_storeu_epi32(out, m, _mm512_cvtepi64_epi32(_mm512_min_epi64(n, Limit)));
    }
    static void StoreInputs(Input* out, Mask m, Vec v)
    {
        _mm256_mask_storeu_epi32(out, m, _mm512_cvtepi64_epi32(v));
    }
    static void Compress(Fixed* q, Mask m, Vec v)
    {
        _mm512_storeu_si512(q, _mm512_maskz_compress_epi64(m, v));
    }
    static void CompressIndices(int* q, Mask m, int first)
    {
        const __m256i points =
            _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_maskz_compress_epi32(m, points));
    }
    static Vec Expand(Vec v, Mask m, const Fixed* q)
    {
        return _mm512_mask_expand_epi64(v, m, _mm512_loadu_si512(q));
    }
    static void ExpandIndices(int* index, Mask m, const int* q)
    {
        auto* const indices = reinterpret_cast<__m256i*>(index);
        _mm256_storeu_si256(
            indices, _mm256_mask_expand_epi32(_mm256_loadu_si256(indices), m,
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))));
    }

    Mask Step(Vec& x, Vec& y, Vec& n, const Fixed* cx, const Fixed* cy) const
    {
        const __m512i p = _mm512_mul_epi32(x, x);
        const __m512i q = _mm512_mul_epi32(y, y);
        const __m512i r = _mm512_mul_epi32(x, y);
        const __m512i x2 = _mm512_srli_epi64(p, 28);
        const __m512i y2 = _mm512_srli_epi64(q, 28);
        const Mask running = _mm512_testn_epi64_mask(_mm512_add_epi64(x2, y2), EscapeBits);
        x = _mm512_mask_add_epi64(x, running, _mm512_sub_epi64(x2, y2), Load(cx));
        y = _mm512_mask_add_epi64(y, running, _mm512_srli_epi64(r, 27), Load(cy));
        n = _mm512_mask_add_epi64(n, running, n, One);
        return running;
    }
    unsigned EndedBits(Mask running, Vec n) const
    {
        return unsigned(Mask(~running) | _mm512_cmpge_epi64_mask(n, Limit));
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

    const __m512i EscapeBits = _mm512_set1_epi16(std::int16_t(0xF800)); // 2^11 and above
    const __m512i One = _mm512_set1_epi16(1);
    const __m512i Limit;

    explicit TFixed16Lanes512(int maxIter) : Limit(_mm512_set1_epi16(std::int16_t(std::uint16_t(maxIter)))) {}

    static Vec Load(const Fixed* p) { return _mm512_load_si512(p); }
    static void Store(Fixed* p, Vec v) { _mm512_store_si512(p, v); }
    static Mask MaskOf(std::uint64_t lanes) { return Mask(lanes); }
    static Vec Clear(Vec v, Mask m) { return _mm512_maskz_mov_epi16(Mask(~m), v); }
    static std::int64_t CountOf(Fixed n) { return std::uint16_t(n); }

    Mask Step(Vec& x, Vec& y, Vec& n, const Fixed* cx, const Fixed* cy) const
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
        // As on AVX2: a square's high half, and the unsigned sum shifted by 3, at 2^11 or above.
        const __m512i sum = _mm512_add_epi16(x2, y2);
        const __m512i tested = _mm512_or_si512(_mm512_or_si512(pHigh, qHigh), _mm512_srli_epi16(sum, 3));
        const Mask running = _mm512_testn_epi16_mask(tested, EscapeBits);
        x = _mm512_mask_add_epi16(x, running, _mm512_sub_epi16(x2, y2), Load(cx));
        y = _mm512_mask_add_epi16(y, running, xy2, Load(cy));
        n = _mm512_mask_adds_epu16(n, running, n, One);
        return running;
    }
    unsigned EndedBits(Mask running, Vec n) const
    {
        return unsigned(Mask(~running) | _mm512_cmpge_epu16_mask(n, Limit));
    }
};

// Vectors in flight, chosen by measurement (bench/kernel_bench; 4 to 8 tried on an AMD EPYC of
// 2026): 8 for the 4.28 format (three vectors of state each, x, y and the count, in the 32
// registers; c is read from memory), 4 for the 4.12 format (whose vectors hold 32 lanes each;
// 2 and 3 ran slower). A build may set others for a measurement.
#ifndef QUORBIT_AVX512_FIXED32_VECTORS
#define QUORBIT_AVX512_FIXED32_VECTORS 8
#endif
#ifndef QUORBIT_AVX512_FIXED16_VECTORS
#define QUORBIT_AVX512_FIXED16_VECTORS 4
#endif

// ---- The points into the kernels' integers ------------------------------------------------

// Eight 80-bit numbers (16 bytes each: the 64-bit mantissa with its leading bit, then sign and
// exponent) from p, the first `n` of them: Trunc(v * 2^frac) in 64-bit lanes, and whether all
// are in range and have their leading bit (or are zero or denormal: then 0, as the span's own
// conversion gives them).
template <int Frac> bool ToFixed8(const long double* p, int n, __m512i& fixed)
{
    static_assert(sizeof(long double) == 16);
    const __mmask8 records = n >= 8 ? __mmask8(0xFF) : __mmask8((1u << n) - 1);
    const __mmask16 words = n >= 8 ? __mmask16(0xFFFF) : __mmask16((1u << (2 * n)) - 1); // two words each
    const auto* q = reinterpret_cast<const std::int64_t*>(p);
    const __m512i low = _mm512_maskz_loadu_epi64(__mmask8(words & 0xFF), q);
    const __m512i high = _mm512_maskz_loadu_epi64(__mmask8(words >> 8), q + 8);
    const __m512i mantissa =
        _mm512_permutex2var_epi64(low, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), high);
    const __m512i signExponent =
        _mm512_permutex2var_epi64(low, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), high);
    const __m512i biased = _mm512_and_si512(signExponent, _mm512_set1_epi64(0x7FFF));
    const __mmask8 small = _mm512_cmplt_epu64_mask(biased, _mm512_set1_epi64(16383 + 3));
    const __mmask8 normal =
        _mm512_movepi64_mask(mantissa) | _mm512_cmpeq_epi64_mask(biased, _mm512_setzero_si512());
    if ((small & normal & records) != records)
        return false;
    // v = mantissa * 2^(biased - 16383 - 63); a shift of 64 or more gives 0.
    const __m512i shift = _mm512_sub_epi64(_mm512_set1_epi64(16383 + 63 - Frac), biased);
    const __m512i magnitude = _mm512_srlv_epi64(mantissa, shift);
    const __m512i negative = _mm512_srai_epi64(_mm512_slli_epi64(signExponent, 48), 63);
    fixed = _mm512_sub_epi64(_mm512_xor_si512(magnitude, negative), negative);
    return true;
}

} // namespace

bool ToFixed32Avx512(const long double* values, int count, std::int32_t* out)
{
    for (int i = 0; i < count; i += 8) {
        __m512i fixed;
        if (!ToFixed8<28>(values + i, count - i, fixed))
            return false;
        const __mmask8 m = count - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (count - i)) - 1);
        _mm256_mask_storeu_epi32(out + i, m, _mm512_cvtepi64_epi32(fixed));
    }
    return true;
}

bool ToFixed16Avx512(const long double* values, int count, std::int16_t* out)
{
    for (int i = 0; i < count; i += 8) {
        __m512i fixed;
        if (!ToFixed8<12>(values + i, count - i, fixed))
            return false;
        const __mmask8 m = count - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (count - i)) - 1);
        _mm_mask_storeu_epi16(out + i, m, _mm512_cvtepi64_epi16(fixed));
    }
    return true;
}

int IterateFixed32Avx512(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                         const TSpanBreak& brk)
{
    return IterateLanesQueued<TFixed32Lanes512, QUORBIT_AVX512_FIXED32_VECTORS>(cx, cy, count, maxIter,
                                                                                counts, brk);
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
    return IterateLanesQueued<TFixed32Lanes512, QUORBIT_AVX512_FIXED32_VECTORS, true>(
        cx, cy, count, maxIter, counts, brk, lastX, lastY);
}

int IterateFixed16Avx512Keep(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter,
                             int* counts, std::int16_t* lastX, std::int16_t* lastY, const TSpanBreak& brk)
{
    return IterateLanes<TFixed16Lanes512, QUORBIT_AVX512_FIXED16_VECTORS, true>(cx, cy, count, maxIter,
                                                                                counts, brk, lastX, lastY);
}

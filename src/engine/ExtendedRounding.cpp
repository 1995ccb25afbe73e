#include "engine/ExtendedRounding.h"

#include "engine/VectorIntrinsics.h"

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
// The 80-bit values' bits, eight at a time: the 64-bit mantissa m (its leading 1 explicit) and
// the sign and 15-bit exponent. The double keeps the exponent, rebiased, and the 52 bits of m
// after its leading 1; the 11 that go round up when more than half, or half with an odd last
// bit kept (a carry goes on into the exponent, as it should). Zero stays zero, with its sign.
// Returns how many values were taken: up to the first group of eight with one it cannot take.
__attribute__((target("avx512f"))) int RoundToDoublesAvx512(const Extended* v, int count, double* out)
{
    const auto* words = reinterpret_cast<const long long*>(v);
    const __m512i below = _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFll), restMask = _mm512_set1_epi64(0x7FF);
    const __m512i halfway = _mm512_set1_epi64(0x400), one = _mm512_set1_epi64(1);
    const __m512i exponentMask = _mm512_set1_epi64(0x7FFF), signMask = _mm512_set1_epi64(0x8000);
    const __m512i rebias = _mm512_set1_epi64(16383 - 1023), highest = _mm512_set1_epi64(2046);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), odds = _mm512_add_epi64(evens, one);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        // Each value is two 64-bit words: the mantissa, then the sign and exponent.
        const __m512i first = _mm512_loadu_si512(words + 2 * j),
                      second = _mm512_loadu_si512(words + 2 * j + 8);
        const __m512i m = _mm512_permutex2var_epi64(first, evens, second);
        const __m512i se = _mm512_permutex2var_epi64(first, odds, second);
        const __m512i biased = _mm512_and_si512(se, exponentMask);
        const __m512i exponent = _mm512_sub_epi64(biased, rebias);
        const __m512i fraction = _mm512_and_si512(m, below);
        const __m512i rest = _mm512_and_si512(fraction, restMask), kept = _mm512_srli_epi64(fraction, 11);
        const __mmask8 up = _mm512_cmpgt_epi64_mask(rest, halfway) |
                            (_mm512_cmpeq_epi64_mask(rest, halfway) & _mm512_test_epi64_mask(kept, one));
        const __mmask8 normal = _mm512_cmplt_epi64_mask(m, zero) & _mm512_cmpgt_epi64_mask(exponent, zero) &
                                _mm512_cmple_epi64_mask(exponent, highest);
        const __mmask8 isZero = _mm512_cmpeq_epi64_mask(m, zero) & _mm512_cmpeq_epi64_mask(biased, zero);
        if (__mmask8(normal | isZero) != 0xFF)
            break;
        const __m512i truncated = _mm512_add_epi64(_mm512_slli_epi64(exponent, 52), kept);
        const __m512i magnitude = _mm512_mask_add_epi64(truncated, up, truncated, one);
        const __m512i bits = _mm512_or_si512(_mm512_slli_epi64(_mm512_and_si512(se, signMask), 48),
                                             _mm512_maskz_mov_epi64(normal, magnitude));
        _mm512_storeu_si512(out + j, bits);
    }
    return j;
}

// The same, four at a time.
__attribute__((target("avx2"))) int RoundToDoublesAvx2(const Extended* v, int count, double* out)
{
    const auto* words = reinterpret_cast<const long long*>(v);
    const __m256i below = _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll), restMask = _mm256_set1_epi64x(0x7FF);
    const __m256i halfway = _mm256_set1_epi64x(0x400), one = _mm256_set1_epi64x(1);
    const __m256i exponentMask = _mm256_set1_epi64x(0x7FFF), signMask = _mm256_set1_epi64x(0x8000);
    const __m256i rebias = _mm256_set1_epi64x(16383 - 1023), aboveHighest = _mm256_set1_epi64x(2047);
    const __m256i zero = _mm256_setzero_si256();
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        // (m0 se0 m1 se1) and (m2 se2 m3 se3), unpacked to (m0 m2 m1 m3), put in order.
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 2 * j));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 2 * j + 4));
        const __m256i m = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(first, second), 0xD8);
        const __m256i se = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(first, second), 0xD8);
        const __m256i biased = _mm256_and_si256(se, exponentMask);
        const __m256i exponent = _mm256_sub_epi64(biased, rebias);
        const __m256i fraction = _mm256_and_si256(m, below);
        const __m256i rest = _mm256_and_si256(fraction, restMask), kept = _mm256_srli_epi64(fraction, 11);
        const __m256i up =
            _mm256_or_si256(_mm256_cmpgt_epi64(rest, halfway),
                            _mm256_and_si256(_mm256_cmpeq_epi64(rest, halfway),
                                             _mm256_cmpeq_epi64(_mm256_and_si256(kept, one), one)));
        const __m256i normal = _mm256_and_si256(
            _mm256_cmpgt_epi64(zero, m),
            _mm256_and_si256(_mm256_cmpgt_epi64(exponent, zero), _mm256_cmpgt_epi64(aboveHighest, exponent)));
        const __m256i isZero =
            _mm256_and_si256(_mm256_cmpeq_epi64(m, zero), _mm256_cmpeq_epi64(biased, zero));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_or_si256(normal, isZero))) != 0xF)
            break;
        // (up is all ones, -1, where the value rounds up.)
        const __m256i magnitude =
            _mm256_sub_epi64(_mm256_add_epi64(_mm256_slli_epi64(exponent, 52), kept), up);
        const __m256i bits = _mm256_or_si256(_mm256_slli_epi64(_mm256_and_si256(se, signMask), 48),
                                             _mm256_and_si256(normal, magnitude));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), bits);
    }
    return j;
}
#endif

using TRoundToDoubles = int (*)(const Extended*, int, double*);

int RoundToDoublesNone(const Extended*, int, double*)
{
    return 0;
}

TRoundToDoubles ChooseRoundToDoubles(int lanes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if ((lanes < 0 || lanes == 8) && __builtin_cpu_supports("avx512f"))
        return RoundToDoublesAvx512;
    if ((lanes < 0 || lanes == 4) && __builtin_cpu_supports("avx2"))
        return RoundToDoublesAvx2;
#endif
    (void)lanes;
    return RoundToDoublesNone;
}
} // namespace

void RoundToDoubles(const Extended* v, int count, double* out, int lanes)
{
    static const TRoundToDoubles widest = ChooseRoundToDoubles(-1);
    const TRoundToDoubles chosen = lanes < 0 ? widest : ChooseRoundToDoubles(lanes);
    for (int j = chosen(v, count, out); j < count; ++j)
        out[j] = double(v[j]);
}

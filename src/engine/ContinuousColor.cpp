#include "engine/ContinuousColor.h"

#include "engine/VectorIntrinsics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
// log2 v for a positive, finite, normal v, within about 2e-6: the exponent of v plus the
// series of atanh for its mantissa. The fraction keeps 1/64 of a count; this is far quicker
// than the library's logarithm, which would cost as much as the iterations of a short orbit.
double QuickLog2(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int exponent = int((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull; // the mantissa, in [1, 2)
    double m;
    std::memcpy(&m, &bits, sizeof m);
    const double t = (m - 1) / (m + 1), t2 = t * t; // |t| < 1/3
    const double series = t * (1 + t2 * (1.0 / 3 + t2 * (1.0 / 5 + t2 * (1.0 / 7 + t2 * (1.0 / 9)))));
    return exponent + series * (2 / 0.6931471805599453094);
}

bool QuickLogFits(double v)
{
    return v >= 1e-300 && v <= 1e300;
}
} // namespace

TColorFraction EscapeFraction(Extended x, Extended y, Extended cx, Extended cy, int past)
{
    const Extended r0 = x * x + y * y;
    if (!std::isfinite(r0) || !(r0 >= 4))
        return ColorFractionZero;
    // The continuation in double once the iterate fits one (all it needs is the modulus).
    double r;
    if (r0 < 1e30L && std::fabs(cx) < 1e30L && std::fabs(cy) < 1e30L) {
        double dx = double(x), dy = double(y);
        const double dcx = double(cx), dcy = double(cy);
        for (int k = past; k < ContinuationIterations; ++k) {
            const double xy = dx * dy;
            dx = dx * dx - dy * dy + dcx;
            dy = 2 * xy + dcy;
        }
        r = dx * dx + dy * dy;
    } else {
        for (int k = past; k < ContinuationIterations; ++k) {
            const Extended xy = x * y;
            x = x * x - y * y + cx;
            y = 2 * xy + cy;
        }
        const Extended re = x * x + y * y;
        r = re < 1e300L ? double(re) : std::numeric_limits<double>::infinity();
    }
    if (!std::isfinite(r) || !(r > 1))
        return ColorFractionZero;
    // log2 |z| = log2(r) / 2; n - nu = log2(log2 |z|) - k.
    const double log2Modulus = QuickLog2(r) / 2;
    if (!QuickLogFits(log2Modulus))
        return ColorFractionZero;
    const double distance = QuickLog2(log2Modulus) - ContinuationIterations;
    const double steps = std::floor(distance * ColorFractionSteps + 0.5) + ColorFractionZero;
    if (!(steps > 0))
        return 0;
    return TColorFraction(steps >= 255 ? 255 : int(steps));
}

namespace {
constexpr int Block = 64;

// The points of a span that get a fraction from the continuation, gathered in blocks: each
// one's iterate and c in double and its place in the span. A full block (and the last one)
// is finished in loops the same for every point, which the compiler turns into vector code.
struct TFractionBlock {
    alignas(64) double X[Block], Y[Block], Cx[Block], Cy[Block], R[Block], Half[Block], Distance[Block];
    int Index[Block];
    int Size = 0;
};

// The iterations from..ContinuationIterations - 1 and both logarithms of the block's points,
// then their fractions, into out at their places.
// (Built for processors with AVX-512 and AVX2 too, picked at the first call: the same
// operations, so the same values, on eight or four numbers at once instead of two. Picked by
// hand rather than by the compiler's function clones, whose resolver runs while the program is
// being loaded, before a sanitizer's run time is set up.)
template <class TVectorSteps>
inline __attribute__((always_inline)) void FinishBlockBody(TFractionBlock& b, int from, TColorFraction* out,
                                                           TVectorSteps vectorSteps)
{
    const int n = b.Size;
    for (int k = from; k < ContinuationIterations; ++k) {
        for (int j = 0; j < n; ++j) {
            const double px = b.X[j], py = b.Y[j];
            const double xy = px * py;
            b.X[j] = px * px - py * py + b.Cx[j];
            b.Y[j] = 2 * xy + b.Cy[j];
        }
    }
    for (int j = 0; j < n; ++j)
        b.R[j] = b.X[j] * b.X[j] + b.Y[j] * b.Y[j];
    for (int j = 0; j < n; ++j)
        b.Half[j] = QuickLog2(b.R[j]) / 2;
    for (int j = 0; j < n; ++j)
        b.Distance[j] = QuickLog2(b.Half[j]) - ContinuationIterations;
    // A fraction when r is finite and above 1 and log2 |z| fits the quick logarithm: the
    // steps into Distance, in vectors where the processor has them, then one by one.
    for (int j = vectorSteps(b, n); j < n; ++j) {
        const bool fits = b.R[j] > 1 && b.R[j] <= std::numeric_limits<double>::max() && b.Half[j] >= 1e-300 &&
                          b.Half[j] <= 1e300;
        const double steps = std::floor(b.Distance[j] * ColorFractionSteps + 0.5) + ColorFractionZero;
        const double held = steps > 0 ? (steps < 255 ? steps : 255) : 0;
        b.Distance[j] = fits ? held : ColorFractionZero;
    }
    for (int j = 0; j < n; ++j)
        out[b.Index[j]] = TColorFraction(int(b.Distance[j]));
    b.Size = 0;
}

using TFinishBlock = void (*)(TFractionBlock&, int, TColorFraction*);

void FinishBlockDefault(TFractionBlock& b, int from, TColorFraction* out)
{
    FinishBlockBody(b, from, out, [](TFractionBlock&, int) { return 0; });
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The steps of the block's points from the first on, four or eight at a time, each lane the
// operations of the loop in FinishBlockBody (the cases picked by masks); returns how many.
__attribute__((target("avx2"))) int StepsAvx2(TFractionBlock& b, int n)
{
    const __m256d steps = _mm256_set1_pd(ColorFractionSteps), half = _mm256_set1_pd(0.5);
    const __m256d zeroFraction = _mm256_set1_pd(ColorFractionZero), zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255), one = _mm256_set1_pd(1);
    const __m256d largest = _mm256_set1_pd(std::numeric_limits<double>::max());
    const __m256d small = _mm256_set1_pd(1e-300), large = _mm256_set1_pd(1e300);
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m256d u = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(b.Distance + j), steps), half);
        const __m256d s =
            _mm256_add_pd(_mm256_round_pd(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), zeroFraction);
        const __m256d low = _mm256_blendv_pd(zero, s, _mm256_cmp_pd(s, zero, _CMP_GT_OQ));
        const __m256d held = _mm256_blendv_pd(top, low, _mm256_cmp_pd(low, top, _CMP_LT_OQ));
        const __m256d r = _mm256_load_pd(b.R + j), h = _mm256_load_pd(b.Half + j);
        const __m256d fits = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(r, one, _CMP_GT_OQ), _mm256_cmp_pd(r, largest, _CMP_LE_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(h, small, _CMP_GE_OQ), _mm256_cmp_pd(h, large, _CMP_LE_OQ)));
        _mm256_store_pd(b.Distance + j, _mm256_blendv_pd(zeroFraction, held, fits));
    }
    return j;
}

__attribute__((target("avx512f"))) int StepsAvx512(TFractionBlock& b, int n)
{
    const __m512d steps = _mm512_set1_pd(ColorFractionSteps), half = _mm512_set1_pd(0.5);
    const __m512d zeroFraction = _mm512_set1_pd(ColorFractionZero), zero = _mm512_setzero_pd();
    const __m512d top = _mm512_set1_pd(255), one = _mm512_set1_pd(1);
    const __m512d largest = _mm512_set1_pd(std::numeric_limits<double>::max());
    const __m512d small = _mm512_set1_pd(1e-300), large = _mm512_set1_pd(1e300);
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m512d u = _mm512_add_pd(_mm512_mul_pd(_mm512_load_pd(b.Distance + j), steps), half);
        const __m512d s = _mm512_add_pd(
            _mm512_mask_roundscale_pd(u, 0xFF, u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), zeroFraction);
        const __m512d low = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(s, zero, _CMP_GT_OQ), zero, s);
        const __m512d held = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(low, top, _CMP_LT_OQ), top, low);
        const __m512d r = _mm512_load_pd(b.R + j), h = _mm512_load_pd(b.Half + j);
        const __mmask8 fits =
            _mm512_cmp_pd_mask(r, one, _CMP_GT_OQ) & _mm512_cmp_pd_mask(r, largest, _CMP_LE_OQ) &
            _mm512_cmp_pd_mask(h, small, _CMP_GE_OQ) & _mm512_cmp_pd_mask(h, large, _CMP_LE_OQ);
        _mm512_store_pd(b.Distance + j, _mm512_mask_blend_pd(fits, zeroFraction, held));
    }
    return j;
}

__attribute__((target("avx2"))) void FinishBlockAvx2(TFractionBlock& b, int from, TColorFraction* out)
{
    FinishBlockBody(b, from, out, StepsAvx2);
}

__attribute__((target("avx512f"))) void FinishBlockAvx512(TFractionBlock& b, int from, TColorFraction* out)
{
    FinishBlockBody(b, from, out, StepsAvx512);
}
#endif

TFinishBlock ChooseFinishBlock()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return FinishBlockAvx512;
    if (__builtin_cpu_supports("avx2"))
        return FinishBlockAvx2;
#endif
    return FinishBlockDefault;
}

void FinishBlock(TFractionBlock& b, int from, TColorFraction* out)
{
    static const TFinishBlock chosen = ChooseFinishBlock();
    chosen(b, from, out);
}

// Where a fixed-point span's points are gathered into blocks: the point's iterate, its c in
// double (a stretch of the span's at a time) and its place.
struct TFixedStretch {
    int Start, End;        // the points of the span
    const double *Cx, *Cy; // their c, from Start on
    double Scale;          // 2^-frac
    std::uint64_t Four;    // |z|^2 = 4 in fixed point squared
    int MaxIter;
};

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Eight fixed-point numbers as 32-bit integers.
__attribute__((target("avx512f"))) inline __m256i EightFixed(const std::int32_t* v)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
}

__attribute__((target("avx512f"))) inline __m256i EightFixed(const std::int16_t* v)
{
    return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
}

// The gathering of FixedFractions eight points at a time, each lane the operations of its
// loop, the escaped points packed into the block (which is finished before it could
// overflow, and when it is full at the end); returns the first point not gathered.
template <class Fixed>
__attribute__((target("avx512f"))) int GatherEscapedAvx512(const Fixed* x, const Fixed* y, const int* counts,
                                                           const TFixedStretch& s, TFractionBlock& b,
                                                           int& size, TColorFraction* out)
{
    const __m512d scale = _mm512_set1_pd(s.Scale);
    const __m512i four = _mm512_set1_epi64(static_cast<long long>(s.Four)),
                  limit = _mm512_set1_epi64(s.MaxIter);
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    int i = s.Start;
    for (; i + 8 <= s.End; i += 8) {
        if (size > Block - 8) {
            b.Size = size;
            FinishBlock(b, 0, out);
            size = 0;
        }
        const __m256i x8 = EightFixed(x + i), y8 = EightFixed(y + i);
        const __m512i x64 = _mm512_cvtepi32_epi64(x8), y64 = _mm512_cvtepi32_epi64(y8);
        const __m512i square = _mm512_add_epi64(_mm512_mul_epi32(x64, x64), _mm512_mul_epi32(y64, y64));
        const __m512i count =
            _mm512_cvtepi32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + i)));
        const __mmask8 escaped =
            _mm512_cmpge_epu64_mask(square, four) & _mm512_cmplt_epi64_mask(count, limit);
        const int k = i - s.Start;
        _mm512_storeu_pd(b.X + size,
                         _mm512_maskz_compress_pd(escaped, _mm512_mul_pd(_mm512_cvtepi32_pd(x8), scale)));
        _mm512_storeu_pd(b.Y + size,
                         _mm512_maskz_compress_pd(escaped, _mm512_mul_pd(_mm512_cvtepi32_pd(y8), scale)));
        _mm512_storeu_pd(b.Cx + size, _mm512_maskz_compress_pd(escaped, _mm512_loadu_pd(s.Cx + k)));
        _mm512_storeu_pd(b.Cy + size, _mm512_maskz_compress_pd(escaped, _mm512_loadu_pd(s.Cy + k)));
        const __m512i places =
            _mm512_maskz_compress_epi32(__mmask16(escaped), _mm512_add_epi32(_mm512_set1_epi32(i), lanes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.Index + size), _mm512_castsi512_si256(places));
        size += __builtin_popcount(escaped);
    }
    if (size == Block) { // (the caller goes on one by one)
        b.Size = size;
        FinishBlock(b, 0, out);
        size = 0;
    }
    return i;
}
#endif

template <class Fixed>
using TGatherEscaped = int (*)(const Fixed*, const Fixed*, const int*, const TFixedStretch&, TFractionBlock&,
                               int&, TColorFraction*);

template <class Fixed> TGatherEscaped<Fixed> ChooseGatherEscaped()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return GatherEscapedAvx512<Fixed>;
#endif
    return [](const Fixed*, const Fixed*, const int*, const TFixedStretch& s, TFractionBlock&, int&,
              TColorFraction*) { return s.Start; };
}

// FixedEscapeFractions for either width of fixed-point numbers.
template <class Fixed>
void FixedFractions(int count, const Fixed* x, const Fixed* y, int frac, const Extended* cx,
                    const Extended* cy, const int* counts, int maxIter, TColorFraction* out)
{
    // The iterate in floating point is x * 2^-frac: exact in double (at most 31 bits), and its
    // squares exact as integers (below 2^62), so the test |z|^2 >= 4 of the 80-bit form is an
    // integer comparison; |z| < 8 * sqrt(2) and |c| < 8 keep every point on the double path.
    // Every point is written into the block, which keeps it when it escaped (no branch on
    // it: inside and escaped points come in runs no processor predicts well); c comes in
    // double a stretch of the span at a time.
    static const TGatherEscaped<Fixed> gatherEscaped = ChooseGatherEscaped<Fixed>();
    TFractionBlock b;
    alignas(64) double stretchCx[Block], stretchCy[Block];
    TFixedStretch s{0,      0, stretchCx, stretchCy, std::ldexp(1.0, -frac), std::uint64_t{4} << (2 * frac),
                    maxIter};
    int size = 0; // (b.Size, kept out of memory in the loops)
    for (int start = 0; start < count; start += Block) {
        s.Start = start;
        s.End = std::min(count, start + Block);
        RoundToDoubles(cx + start, s.End - start, stretchCx);
        RoundToDoubles(cy + start, s.End - start, stretchCy);
        std::fill(out + start, out + s.End, ColorFractionZero);
        for (int i = gatherEscaped(x, y, counts, s, b, size, out); i < s.End; ++i) {
            const std::int64_t px = x[i], py = y[i];
            const bool escaped =
                (counts[i] < maxIter) & (std::uint64_t(px * px) + std::uint64_t(py * py) >= s.Four);
            const int j = size;
            b.X[j] = double(px) * s.Scale;
            b.Y[j] = double(py) * s.Scale;
            b.Cx[j] = stretchCx[i - start];
            b.Cy[j] = stretchCy[i - start];
            b.Index[j] = i;
            size += escaped;
            if (size == Block) {
                b.Size = size;
                FinishBlock(b, 0, out);
                size = 0;
            }
        }
    }
    b.Size = size;
    if (b.Size > 0)
        FinishBlock(b, 0, out);
}
} // namespace

void EscapeFractions(int count, const Extended* x, const Extended* y, const Extended* cx, const Extended* cy,
                     const std::uint8_t* past, bool roundC, TColorFraction* out)
{
    TFractionBlock b;
    for (int i = 0; i < count; ++i) {
        // The point in double, brought to one iteration past the escaped one by the operations
        // EscapeFraction makes; the others get their fraction here.
        if (past[i] == FractionSkipped) {
            out[i] = ColorFractionZero;
            continue;
        }
        const Extended pcx = roundC ? Extended(double(cx[i])) : cx[i];
        const Extended pcy = roundC ? Extended(double(cy[i])) : cy[i];
        const Extended r0 = x[i] * x[i] + y[i] * y[i];
        if (!std::isfinite(r0) || !(r0 >= 4)) {
            out[i] = ColorFractionZero;
            continue;
        }
        if (!(r0 < 1e30L && std::fabs(pcx) < 1e30L && std::fabs(pcy) < 1e30L) || past[i] > 1) {
            out[i] = EscapeFraction(x[i], y[i], pcx, pcy, past[i]);
            continue;
        }
        double px = double(x[i]), py = double(y[i]);
        const double qcx = double(pcx), qcy = double(pcy);
        if (past[i] == 0) {
            const double xy = px * py;
            px = px * px - py * py + qcx;
            py = 2 * xy + qcy;
        }
        const int j = b.Size++;
        b.X[j] = px, b.Y[j] = py, b.Cx[j] = qcx, b.Cy[j] = qcy;
        b.Index[j] = i;
        if (b.Size == Block)
            FinishBlock(b, 1, out);
    }
    if (b.Size > 0)
        FinishBlock(b, 1, out);
}

void FixedEscapeFractions(int count, const std::int32_t* x, const std::int32_t* y, int frac,
                          const Extended* cx, const Extended* cy, const int* counts, int maxIter,
                          TColorFraction* out)
{
    FixedFractions(count, x, y, frac, cx, cy, counts, maxIter, out);
}

void FixedEscapeFractions(int count, const std::int16_t* x, const std::int16_t* y, int frac,
                          const Extended* cx, const Extended* cy, const int* counts, int maxIter,
                          TColorFraction* out)
{
    FixedFractions(count, x, y, frac, cx, cy, counts, maxIter, out);
}

namespace {
void BlendedCountColorsScalar(const TColor* map, const int* counts, const TColorFraction* fractions,
                              int count, int maxIter, TColor* out)
{
    for (int i = 0; i < count; ++i)
        out[i] =
            BlendedColor(map, TColorIndex(counts[i] == maxIter ? 0 : counts[i]), fractions[i], maxIter - 1);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight points at a time, each step that of BlendedColor on every lane (the map's entries
// read by two gathers).
__attribute__((target("avx2"))) void BlendedCountColorsAvx2(const TColor* map, const int* counts,
                                                            const TColorFraction* fractions, int count,
                                                            int maxIter, TColor* out)
{
    const int* const entries = reinterpret_cast<const int*>(map);
    const __m256i limit = _mm256_set1_epi32(maxIter);
    const __m256i low = _mm256_set1_epi32(ColorFractionSteps);
    const __m256i high = _mm256_set1_epi32(std::max(maxIter - 1, 1) * ColorFractionSteps);
    const __m256i zeroFraction = _mm256_set1_epi32(ColorFractionZero);
    const __m256i steps = _mm256_set1_epi32(ColorFractionSteps);
    const __m256i lastStep = _mm256_set1_epi32(ColorFractionSteps - 1);
    const __m256i redBlueMask = _mm256_set1_epi32(0xFF00FF), greenMask = _mm256_set1_epi32(0xFF00);
    const __m256i redBlueHalf = _mm256_set1_epi32(0x200020), greenHalf = _mm256_set1_epi32(0x2000);
    const __m256i indexMask = _mm256_set1_epi32(0xFFFF);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + i));
        const __m256i index =
            _mm256_and_si256(_mm256_andnot_si256(_mm256_cmpeq_epi32(c, limit), c), indexMask);
        std::uint64_t eight;
        std::memcpy(&eight, fractions + i, sizeof eight);
        const __m256i f = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(std::int64_t(eight)));
        __m256i at = _mm256_sub_epi32(_mm256_slli_epi32(index, 6), _mm256_sub_epi32(f, zeroFraction));
        at = _mm256_min_epi32(_mm256_max_epi32(at, low), high);
        // Index 0 and the count itself read the entry of the index alone (t = 0).
        const __m256i own =
            _mm256_or_si256(_mm256_cmpeq_epi32(index, zero), _mm256_cmpeq_epi32(f, zeroFraction));
        const __m256i entry = _mm256_blendv_epi8(_mm256_srai_epi32(at, 6), index, own);
        const __m256i t = _mm256_andnot_si256(own, _mm256_and_si256(at, lastStep));
        const __m256i between = _mm256_cmpgt_epi32(t, zero); // t != 0 (t >= 0): all ones
        const __m256i a = _mm256_i32gather_epi32(entries, entry, 4);
        const __m256i b = _mm256_i32gather_epi32(entries, _mm256_sub_epi32(entry, between), 4);
        const __m256i wa = _mm256_sub_epi32(steps, t);
        const __m256i redBlue = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, redBlueMask), wa),
                                              _mm256_mullo_epi32(_mm256_and_si256(b, redBlueMask), t)),
                             redBlueHalf),
            6);
        const __m256i green = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, greenMask), wa),
                                              _mm256_mullo_epi32(_mm256_and_si256(b, greenMask), t)),
                             greenHalf),
            6);
        const __m256i mixed =
            _mm256_or_si256(_mm256_and_si256(redBlue, redBlueMask), _mm256_and_si256(green, greenMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(a, mixed, between));
    }
    BlendedCountColorsScalar(map, counts + i, fractions + i, count - i, maxIter, out + i);
}

// Sixteen points at a time, the same steps on AVX-512; the next entry read only for the lanes
// between two entries. The rest of the span goes to the form above.
__attribute__((target("avx512f"))) void BlendedCountColorsAvx512(const TColor* map, const int* counts,
                                                                 const TColorFraction* fractions, int count,
                                                                 int maxIter, TColor* out)
{
    const int* const entries = reinterpret_cast<const int*>(map);
    const __m512i limit = _mm512_set1_epi32(maxIter);
    const __m512i low = _mm512_set1_epi32(ColorFractionSteps);
    const __m512i high = _mm512_set1_epi32(std::max(maxIter - 1, 1) * ColorFractionSteps);
    const __m512i zeroFraction = _mm512_set1_epi32(ColorFractionZero);
    const __m512i steps = _mm512_set1_epi32(ColorFractionSteps);
    const __m512i lastStep = _mm512_set1_epi32(ColorFractionSteps - 1);
    const __m512i redBlueMask = _mm512_set1_epi32(0xFF00FF), greenMask = _mm512_set1_epi32(0xFF00);
    const __m512i redBlueHalf = _mm512_set1_epi32(0x200020), greenHalf = _mm512_set1_epi32(0x2000);
    const __m512i indexMask = _mm512_set1_epi32(0xFFFF), one = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i c = _mm512_loadu_si512(counts + i);
        const __m512i index =
            _mm512_and_si512(_mm512_maskz_mov_epi32(_mm512_cmpneq_epi32_mask(c, limit), c), indexMask);
        const __m512i f =
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + i)));
        __m512i at = _mm512_sub_epi32(_mm512_slli_epi32(index, 6), _mm512_sub_epi32(f, zeroFraction));
        at = _mm512_min_epi32(_mm512_max_epi32(at, low), high);
        // Index 0 and the count itself read the entry of the index alone (t = 0).
        const __mmask16 own = _mm512_cmpeq_epi32_mask(index, zero) | _mm512_cmpeq_epi32_mask(f, zeroFraction);
        const __m512i entry = _mm512_mask_blend_epi32(own, _mm512_srai_epi32(at, 6), index);
        const __m512i t = _mm512_maskz_and_epi32(__mmask16(~own), at, lastStep);
        const __mmask16 between = _mm512_cmpgt_epi32_mask(t, zero);
        const __m512i a = _mm512_i32gather_epi32(entry, entries, 4);
        const __m512i b = _mm512_mask_i32gather_epi32(a, between, _mm512_add_epi32(entry, one), entries, 4);
        const __m512i wa = _mm512_sub_epi32(steps, t);
        const __m512i redBlue = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_and_si512(a, redBlueMask), wa),
                                              _mm512_mullo_epi32(_mm512_and_si512(b, redBlueMask), t)),
                             redBlueHalf),
            6);
        const __m512i green = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_and_si512(a, greenMask), wa),
                                              _mm512_mullo_epi32(_mm512_and_si512(b, greenMask), t)),
                             greenHalf),
            6);
        const __m512i mixed =
            _mm512_or_si512(_mm512_and_si512(redBlue, redBlueMask), _mm512_and_si512(green, greenMask));
        _mm512_storeu_si512(out + i, _mm512_mask_blend_epi32(between, a, mixed));
    }
    BlendedCountColorsAvx2(map, counts + i, fractions + i, count - i, maxIter, out + i);
}
#endif

using TBlendedCountColors = void (*)(const TColor*, const int*, const TColorFraction*, int, int, TColor*);

TBlendedCountColors ChooseBlendedCountColors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return BlendedCountColorsAvx512;
    if (__builtin_cpu_supports("avx2"))
        return BlendedCountColorsAvx2;
#endif
    return BlendedCountColorsScalar;
}
} // namespace

void BlendedCountColors(const TColor* map, const int* counts, const TColorFraction* fractions, int count,
                        int maxIter, TColor* out)
{
    static const TBlendedCountColors chosen = ChooseBlendedCountColors();
    chosen(map, counts, fractions, count, maxIter, out);
}

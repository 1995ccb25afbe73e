#include "engine/Kernels.h"

#include "engine/KernelsAvx2.h"
#include "engine/KernelsAvx512.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The x87 control word after FINIT: all exceptions masked, 64-bit mantissa, round to nearest.
constexpr std::uint16_t InitialFpuControlWord = 0x037F;

inline void LoadFpuControlWord()
{
    const std::uint16_t cw = InitialFpuControlWord;
    asm volatile("fldcw %0" : : "m"(cw));
}

// The floating-point loop shared by the 80-bit and 64-bit arithmetics, from the state (x, y)
// with n iterations left. x*x + y*y is formed once for the test and reused for the real part:
// x := (r - 2*y2) + cx. A not-a-number r fails the test r >= 4 and the loop goes on, as an
// unordered comparison is false. Keep: the iterate after the one that escaped (one more
// iteration, by the same operations as the span's) goes to (*lastX, *lastY).
template <bool Keep = false>
inline int ContinueFloat(Extended x, Extended y, Extended cx, Extended cy, Extended four, int n, int maxIter,
                         Extended* lastX = nullptr, Extended* lastY = nullptr)
{
    for (;;) {
        const Extended x2 = x * x;
        const Extended y2 = y * y;
        const Extended r = x2 + y2;
        if (r >= four) {
            if constexpr (Keep) {
                const Extended xy = x * y;
                *lastX = (r - 2 * y2) + cx;
                *lastY = 2 * xy + cy;
            }
            break;
        }
        const Extended xy = x * y;
        x = (r - 2 * y2) + cx;
        y = 2 * xy + cy;
        if (--n == 0)
            break;
    }
    return maxIter - n;
}

// The whole loop of one point, from 0.
inline int IterateFloat(Extended cx, Extended cy, Extended four, int maxIter)
{
    LoadFpuControlWord();
    return ContinueFloat(0, 0, cx, cy, four, maxIter, maxIter);
}

// A fixed-point number can hold the point only inside (-8, 8) on both axes; NaN fails the test.
inline bool FitsFixedRange(Extended cx, Extended cy)
{
    return std::fabs(cx) < 8 && std::fabs(cy) < 8;
}

} // namespace

void ResetFpu()
{
    LoadFpuControlWord();
}

int IterateExtended(Extended cx, Extended cy, int maxIter)
{
    return IterateFloat(cx, cy, 4.0L, maxIter);
}

int IterateDouble(double cx, double cy, int maxIter)
{
    // The constant comes from a double and every intermediate is 80-bit, like the inputs' load.
    const double four = 4.0;
    return IterateFloat(cx, cy, four, maxIter);
}

// Signed 4.28 fixed point. Squares are taken as 64-bit products; a product of 2^59 or more
// means |x| or |y| >= 2*sqrt(2), past the escape radius. The sum of the squares is compared as
// an unsigned 32-bit number with 4.0 = 2^30. The doubled cross product is the 64-bit product
// shifted right by 27 instead of 28. Additions wrap at 32 bits (done in unsigned arithmetic).
namespace {
// The 80-bit kernel with the iterate after the escaped one kept (the fixed-point kernels'
// fallback).
int IterateExtendedKeep(Extended cx, Extended cy, int maxIter, Extended* lastX, Extended* lastY)
{
    LoadFpuControlWord();
    return ContinueFloat<true>(0, 0, cx, cy, 4.0L, maxIter, maxIter, lastX, lastY);
}

template <bool Keep>
int Fixed32Loop(Extended cx, Extended cy, int maxIter, Extended* lastX = nullptr, Extended* lastY = nullptr)
{
    if (!FitsFixedRange(cx, cy)) {
        if constexpr (Keep)
            return IterateExtendedKeep(cx, cy, maxIter, lastX, lastY);
        else
            return IterateExtended(cx, cy, maxIter);
    }

    const Extended scale = 268435456.0L; // 2^28
    const std::uint32_t ucx = static_cast<std::uint32_t>(static_cast<std::int32_t>(cx * scale));
    const std::uint32_t ucy = static_cast<std::uint32_t>(static_cast<std::int32_t>(cy * scale));
    const std::uint32_t limit = static_cast<std::uint32_t>(4 * scale);
    constexpr std::int64_t overflow = std::int64_t{1} << 59;

    std::int32_t x = 0, y = 0;
    int n = maxIter;
    // An escape hands the iterate over in floating point.
    auto escape = [&] {
        if constexpr (Keep) {
            *lastX = Extended(x) / scale;
            *lastY = Extended(y) / scale;
        }
        return maxIter - n;
    };
    for (;;) {
        const std::int64_t p = std::int64_t{x} * x;
        if (p >= overflow)
            return escape();
        const std::int64_t q = std::int64_t{y} * y;
        if (q >= overflow)
            return escape();
        const auto x2 = static_cast<std::uint32_t>(p >> 28);
        const auto y2 = static_cast<std::uint32_t>(q >> 28);
        if (x2 + y2 >= limit)
            return escape();
        const auto xy2 = static_cast<std::uint32_t>((std::int64_t{x} * y) >> 27);
        y = static_cast<std::int32_t>(xy2 + ucy);
        x = static_cast<std::int32_t>(x2 - y2 + ucx);
        if (--n == 0)
            return maxIter;
    }
}
} // namespace

int IterateFixed32(Extended cx, Extended cy, int maxIter)
{
    return Fixed32Loop<false>(cx, cy, maxIter);
}

// Signed 4.12 fixed point in 16 bits with 32-bit products, the same rules scaled down: a square
// of 2^27 or more escapes, the sum is compared as unsigned 16 bits with 4.0 = 2^14, the cross
// product is doubled by shifting by 11, additions wrap at 16 bits.
namespace {
template <bool Keep>
int Fixed16Loop(Extended cx, Extended cy, int maxIter, Extended* lastX = nullptr, Extended* lastY = nullptr)
{
    if (!FitsFixedRange(cx, cy)) {
        if constexpr (Keep)
            return IterateExtendedKeep(cx, cy, maxIter, lastX, lastY);
        else
            return IterateExtended(cx, cy, maxIter);
    }

    const Extended scale = 4096.0L; // 2^12
    const std::uint16_t ucx = static_cast<std::uint16_t>(static_cast<std::int16_t>(cx * scale));
    const std::uint16_t ucy = static_cast<std::uint16_t>(static_cast<std::int16_t>(cy * scale));
    constexpr std::uint16_t limit = 1u << 14;
    constexpr std::int32_t overflow = std::int32_t{1} << 27;

    std::int16_t x = 0, y = 0;
    int n = maxIter;
    auto escape = [&] {
        if constexpr (Keep) {
            *lastX = Extended(x) / scale;
            *lastY = Extended(y) / scale;
        }
        return maxIter - n;
    };
    for (;;) {
        const std::int32_t p = std::int32_t{x} * x;
        if (p >= overflow)
            return escape();
        const std::int32_t q = std::int32_t{y} * y;
        if (q >= overflow)
            return escape();
        const auto x2 = static_cast<std::uint16_t>(p >> 12);
        const auto y2 = static_cast<std::uint16_t>(q >> 12);
        if (static_cast<std::uint16_t>(x2 + y2) >= limit)
            return escape();
        const auto xy2 = static_cast<std::uint16_t>((std::int32_t{x} * y) >> 11);
        y = static_cast<std::int16_t>(static_cast<std::uint16_t>(xy2 + ucy));
        x = static_cast<std::int16_t>(static_cast<std::uint16_t>(x2 - y2 + ucx));
        if (--n == 0)
            return maxIter;
    }
}
} // namespace

int IterateFixed16(Extended cx, Extended cy, int maxIter)
{
    return Fixed16Loop<false>(cx, cy, maxIter);
}

int Iterate(TArithmetic arithmetic, Extended cx, Extended cy, int maxIter)
{
    switch (arithmetic) {
    case arFloat64:
        return IterateDouble(static_cast<double>(cx), static_cast<double>(cy), maxIter);
    case arFloat32:
    case arFixed32:
        return IterateFixed32(cx, cy, maxIter);
    case arFixed16:
        return IterateFixed16(cx, cy, maxIter);
    case arFloat80:
    case arAutomatic:
    default:
        return IterateExtended(cx, cy, maxIter);
    }
}

// ---- Spans --------------------------------------------------------------------------------

namespace {

// Two points in flight on the x87 unit: their two chains of dependent operations overlap, so
// the unit's latency is paid about once for two iterations. Each point goes through exactly
// the operations of IterateFloat, in the same order, so its count is the same. `rounded`: the
// inputs are first rounded to double (the 64-bit arithmetic). Keep: each escaped point's
// iterate after the escaped one into lastX, lastY (the one the loop has just made: the loop
// itself is that of bands).
template <bool Keep>
int FloatSpan(const Extended* cxs, const Extended* cys, int count, int maxIter, int* counts,
              const TSpanBreak& brk, bool rounded, Extended* lastX = nullptr, Extended* lastY = nullptr)
{
    LoadFpuControlWord();
    const Extended four = rounded ? Extended(4.0) : 4.0L;
    auto input = [rounded](Extended v) { return rounded ? Extended(static_cast<double>(v)) : v; };

    int next = 0;
    // A slot holds one point: its index (-1: empty), inputs, state and iterations left.
    int ia = -1, ib = -1;
    Extended xa = 0, ya = 0, cxa = 0, cya = 0, xb = 0, yb = 0, cxb = 0, cyb = 0;
    int na = 0, nb = 0;
    auto take = [&](int& index, Extended& x, Extended& y, Extended& cx, Extended& cy, int& n) {
        if (next < count && !brk.Set()) {
            index = next;
            cx = input(cxs[next]);
            cy = input(cys[next]);
            ++next;
            x = y = 0;
            n = maxIter;
        } else {
            index = -1;
        }
    };
    take(ia, xa, ya, cxa, cya, na);
    take(ib, xb, yb, cxb, cyb, nb);
    while (ia >= 0 && ib >= 0) {
        const Extended xa2 = xa * xa, ya2 = ya * ya, ra = xa2 + ya2;
        const Extended xb2 = xb * xb, yb2 = yb * yb, rb = xb2 + yb2;
        const bool ea = ra >= four;
        const bool eb = rb >= four;
        const Extended xya = xa * ya, xyb = xb * yb;
        xa = (ra - 2 * ya2) + cxa;
        ya = 2 * xya + cya;
        xb = (rb - 2 * yb2) + cxb;
        yb = 2 * xyb + cyb;
        if (ea || --na == 0) {
            counts[ia] = maxIter - na;
            if constexpr (Keep) {
                if (ea) {
                    lastX[ia] = xa;
                    lastY[ia] = ya;
                }
            }
            take(ia, xa, ya, cxa, cya, na);
        }
        if (eb || --nb == 0) {
            counts[ib] = maxIter - nb;
            if constexpr (Keep) {
                if (eb) {
                    lastX[ib] = xb;
                    lastY[ib] = yb;
                }
            }
            take(ib, xb, yb, cxb, cyb, nb);
        }
    }
    // The last point in flight goes on alone.
    if (ia >= 0)
        counts[ia] = ContinueFloat<Keep>(xa, ya, cxa, cya, four, na, maxIter, Keep ? lastX + ia : nullptr,
                                         Keep ? lastY + ia : nullptr);
    if (ib >= 0)
        counts[ib] = ContinueFloat<Keep>(xb, yb, cxb, cyb, four, nb, maxIter, Keep ? lastX + ib : nullptr,
                                         Keep ? lastY + ib : nullptr);
    return next;
}

template <int (*Kernel)(Extended, Extended, int)>
int ScalarSpan(const Extended* cx, const Extended* cy, int count, int maxIter, int* counts,
               const TSpanBreak& brk)
{
    for (int i = 0; i < count; ++i) {
        if (brk.Set())
            return i;
        counts[i] = Kernel(cx[i], cy[i], maxIter);
    }
    return count;
}

template <int (*Kernel)(Extended, Extended, int, Extended*, Extended*)>
int ScalarSpanKeep(const Extended* cx, const Extended* cy, int count, int maxIter, int* counts,
                   const TSpanBreak& brk, Extended* lastX, Extended* lastY)
{
    for (int i = 0; i < count; ++i) {
        if (brk.Set())
            return i;
        counts[i] = Kernel(cx[i], cy[i], maxIter, lastX + i, lastY + i);
    }
    return count;
}

// Whether |v| < 8 (FitsFixedRange) and, if so, Trunc(v * 2^frac) in *fixed, read from the bits of
// the 80-bit number: a 64-bit mantissa with an explicit leading bit and a 15-bit exponent. It is
// the value the kernels' own conversion gives (the product by a power of two is exact), without
// the x87 unit's comparisons, its truncating store and its control-word changes.
template <int Frac, class Fixed> inline bool ToFixedIfFits(Extended v, Fixed* fixed)
{
    static_assert(sizeof(Extended) >= 10);
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &v, 10);
    std::uint64_t mantissa;
    std::uint16_t signExponent;
    std::memcpy(&mantissa, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    const int biased = signExponent & 0x7FFF;
    if (biased >= 16383 + 3) // 8 or more, infinite or not a number
        return false;
    // Without its leading bit (a number no operation makes), as the x87 unit compares it.
    if (biased != 0 && (mantissa >> 63) == 0 && !(std::fabs(v) < 8))
        return false;
    const int shift = 63 - (biased - 16383) - Frac; // v = mantissa * 2^(biased - 16383 - 63); 33 or more
    const std::uint64_t magnitude = shift >= 64 ? 0 : mantissa >> shift;
    const auto t = static_cast<std::int32_t>(magnitude);
    *fixed = static_cast<Fixed>((signExponent & 0x8000) ? -t : t);
    return true;
}

// A span's working array of n values, left unset (nothing zeroed): on the stack for short
// spans, else on the heap.
template <class T, int Local = 512> struct TScratch {
    alignas(64) T Stack[Local];
    std::unique_ptr<T[]> Heap;
    T* Data;
    explicit TScratch(int n)
        : Heap(n > Local ? std::make_unique_for_overwrite<T[]>(std::size_t(n)) : nullptr),
          Data(n > Local ? Heap.get() : Stack)
    {
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
};

// The two forms of a fixed-point vector span with fractions (VectorSpan with Keep), on the m
// points in range px, py (inside: their places in the span): their counts into results (by
// point), their fractions into fractions (by place). They give the same results; which one
// is quicker depends on the points.
//
// Kept: every point through the kernel that keeps the escaped iterates.
template <class Fixed, int Frac,
          int (*VectorKeep)(const Fixed*, const Fixed*, int, int, int*, Fixed*, Fixed*, const TSpanBreak&)>
int VectorSpanKept(const Fixed* px, const Fixed* py, int m, const Extended* cx, const Extended* cy,
                   const int* inside, bool everyPoint, int maxIter, int* results, TColorFraction* fractions,
                   const TSpanBreak& brk)
{
    TScratch<Fixed> kx(m), ky(m);
    const int done = VectorKeep(px, py, m, maxIter, results, kx.Data, ky.Data, brk);
    if (everyPoint) { // the span's points themselves, in order
        FixedEscapeFractions(done, kx.Data, ky.Data, Frac, cx, cy, results, maxIter, fractions);
        return done;
    }
    TScratch<Extended> gx(m), gy(m);
    TScratch<TColorFraction> gf(m);
    for (int k = 0; k < done; ++k) {
        gx.Data[k] = cx[inside[k]];
        gy.Data[k] = cy[inside[k]];
    }
    FixedEscapeFractions(done, kx.Data, ky.Data, Frac, gx.Data, gy.Data, results, maxIter, gf.Data);
    for (int k = 0; k < done; ++k)
        fractions[inside[k]] = gf.Data[k];
    return done;
}

// Again: the counts from the kernel of bands, then the escaped points once more through the
// kernel that keeps their iterates (the same counts: the arithmetic is exact). Quicker when
// the points inside make nearly all the iterations, which then run the quicker loop.
template <class Fixed, int Frac, int (*Vector)(const Fixed*, const Fixed*, int, int, int*, const TSpanBreak&),
          int (*VectorKeep)(const Fixed*, const Fixed*, int, int, int*, Fixed*, Fixed*, const TSpanBreak&)>
int VectorSpanAgain(const Fixed* px, const Fixed* py, int m, const Extended* cx, const Extended* cy,
                    const int* inside, int maxIter, int* results, TColorFraction* fractions,
                    const TSpanBreak& brk)
{
    int done = Vector(px, py, m, maxIter, results, brk);
    const int d = std::max(done, 1);
    TScratch<Fixed> ex(d), ey(d), kx(d), ky(d);
    TScratch<int> at(d), again(d);
    int e = 0;
    for (int k = 0; k < done; ++k) {
        if (results[k] < maxIter) {
            ex.Data[e] = px[k];
            ey.Data[e] = py[k];
            at.Data[e++] = k;
        }
    }
    const int redone =
        e > 0 ? VectorKeep(ex.Data, ey.Data, e, maxIter, again.Data, kx.Data, ky.Data, brk) : 0;
    if (redone < e)
        done = at.Data[redone]; // the points before the first one not done again
    TScratch<Extended> gx(d), gy(d);
    TScratch<TColorFraction> gf(d);
    for (int j = 0; j < redone; ++j) {
        gx.Data[j] = cx[inside[at.Data[j]]];
        gy.Data[j] = cy[inside[at.Data[j]]];
    }
    FixedEscapeFractions(redone, kx.Data, ky.Data, Frac, gx.Data, gy.Data, again.Data, maxIter, gf.Data);
    for (int k = 0; k < done; ++k)
        fractions[inside[k]] = ColorFractionZero;
    for (int j = 0; j < redone && at.Data[j] < done; ++j)
        fractions[inside[at.Data[j]]] = gf.Data[j];
    return done;
}

// The last span with fractions of this thread, which picks the form of the next (neighbouring
// rows are alike). Measured on the fixed-point lane loops (colouring_bench, whole set and
// cardioid): keeping the iterates costs about a fiftieth more per iteration, doing an escaped
// point again about 84 iterations' worth besides its own iterations.
struct TSpanMix {
    std::int64_t Iterations = 0, Escaped = 0, EscapedIterations = 0;
};
thread_local TSpanMix LastMix; // (trivially destroyed: nothing for the C library to register)

bool RerunPays(const TSpanMix& mix)
{
    return 50 * mix.EscapedIterations + 4200 * mix.Escaped < mix.Iterations;
}

// ToFixedIfFits for every value, a vector at a time, on the instruction set of the kernel
// Vector, when it has such a conversion: false when one value is not in range (or the set has
// none). (One class per kernel: addresses of functions are not compared at compile time
// in every build.)
template <auto Vector> struct TVectorToFixed {
    template <class Fixed> static bool Convert(const Extended*, int, Fixed*) { return false; }
};
template <> struct TVectorToFixed<&IterateFixed32Avx512> {
    static bool Convert(const Extended* v, int n, std::int32_t* out) { return ToFixed32Avx512(v, n, out); }
};
template <> struct TVectorToFixed<&IterateFixed16Avx512> {
    static bool Convert(const Extended* v, int n, std::int16_t* out) { return ToFixed16Avx512(v, n, out); }
};
template <> struct TVectorToFixed<&IterateFixed32Avx2> {
    static bool Convert(const Extended* v, int n, std::int32_t* out) { return ToFixed32Avx2(v, n, out); }
};
template <> struct TVectorToFixed<&IterateFixed16Avx2> {
    static bool Convert(const Extended* v, int n, std::int16_t* out) { return ToFixed16Avx2(v, n, out); }
};

// A span on the vector kernel: the points in range are converted and computed together, the
// others (outside (-8, 8), not a number) one by one with the 80-bit kernel, as the scalar
// kernel does. The break keeps its meaning: a prefix of the span is done. Keep: the points'
// fractions into fractions, from the escaped iterates the kernel VectorKeep hands over (the
// fixed-point values, Frac bits after the point) or the 80-bit kernel's.
template <class Fixed, int Frac, int (*Vector)(const Fixed*, const Fixed*, int, int, int*, const TSpanBreak&),
          int (*VectorKeep)(const Fixed*, const Fixed*, int, int, int*, Fixed*, Fixed*, const TSpanBreak&),
          bool Keep = false>
int VectorSpan(const Extended* cx, const Extended* cy, int count, int maxIter, int* counts,
               const TSpanBreak& brk, TColorFraction* fractions = nullptr)
{
    // Short spans (blocks, border samples, rows) use buffers on the stack, longer ones one
    // buffer of their own, small beside the span's iterations. (Not thread_local: registering
    // such a buffer's destructor in a new thread is a fatal error of the C library when memory
    // is short; a failed allocation here is reported as any other.)
    constexpr int Local = 512;
    constexpr int Arrays = 2; // the points' x and y
    alignas(64) Fixed local[Arrays * Local];
    int localInside[Local], localResults[Local];
    std::unique_ptr<Fixed[]> buffer;
    std::unique_ptr<int[]> indices;
    Fixed* px = local;
    int* inside = localInside;
    int* results = localResults;
    const std::size_t n = std::size_t(count);
    if (count > Local) {
        buffer = std::make_unique_for_overwrite<Fixed[]>(Arrays * n);
        indices = std::make_unique_for_overwrite<int[]>(2 * n);
        px = buffer.get();
        inside = indices.get();
        results = inside + n;
    }
    Fixed* const py = px + (count > Local ? n : std::size_t(Local));
    int m = 0;
    bool outside = false;
    if (TVectorToFixed<Vector>::Convert(cx, count, px) && TVectorToFixed<Vector>::Convert(cy, count, py)) {
        m = count; // the usual span: every point in range, converted a vector at a time
        for (int i = 0; i < count; ++i)
            inside[i] = i;
    } else {
        for (int i = 0; i < count; ++i) {
            if (ToFixedIfFits<Frac>(cx[i], px + m) && ToFixedIfFits<Frac>(cy[i], py + m))
                inside[m++] = i;
            else
                outside = true;
        }
    }
    // With every point in range, the counts go straight to their place.
    int* const out = outside ? results : counts;
    int done = 0;
    if constexpr (Keep) {
        if (m > 0 && RerunPays(LastMix))
            done = VectorSpanAgain<Fixed, Frac, Vector, VectorKeep>(px, py, m, cx, cy, inside, maxIter, out,
                                                                    fractions, brk);
        else if (m > 0)
            done = VectorSpanKept<Fixed, Frac, VectorKeep>(px, py, m, cx, cy, inside, !outside, maxIter, out,
                                                           fractions, brk);
        // What this span was like, for the next (summed without branches, on vectors).
        std::int64_t iterations = 0, escaped = 0, escapedIterations = 0;
        for (int k = 0; k < done; ++k) {
            const int e = out[k] < maxIter;
            iterations += out[k];
            escaped += e;
            escapedIterations += out[k] & -e;
        }
        LastMix = {iterations, escaped, escapedIterations};
    } else {
        done = m > 0 ? Vector(px, py, m, maxIter, out, brk) : 0;
    }
    if (!outside)
        return done;
    for (int k = 0; k < done; ++k)
        counts[inside[k]] = results[k];
    int limit = done == m ? count : inside[done];
    // The points out of range before the limit, in order, one by one.
    for (int j = 0, k = 0; j < limit; ++j) {
        if (k < m && inside[k] == j) {
            ++k;
            continue;
        }
        if (brk.Set()) {
            limit = j;
            break;
        }
        if constexpr (Keep) {
            // (The 80-bit loop hands over the iterate after the escaped one.)
            Extended x = 0, y = 0;
            counts[j] = IterateExtendedKeep(cx[j], cy[j], maxIter, &x, &y);
            fractions[j] = counts[j] < maxIter ? EscapeFraction(x, y, cx[j], cy[j], 1) : ColorFractionZero;
        } else
            counts[j] = IterateExtended(cx[j], cy[j], maxIter);
    }
    return limit;
}

// The span of an arithmetic on a kernel set; Keep: with the escaped points' last iterates
// (on the scalar kernels of the fixed-point arithmetics; their vector spans give fractions,
// see FixedVectorSpanFractions).
template <bool Keep>
int Span(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count, int maxIter, int* counts,
         const TSpanBreak& brk, TKernelSet set, Extended* lastX = nullptr, Extended* lastY = nullptr)
{
    if (count <= 0)
        return 0;
    const TKernelSet use = KernelSetAvailable(set) ? set : ksScalar;
    switch (arithmetic) {
    case arFloat64:
        return FloatSpan<Keep>(cx, cy, count, maxIter, counts, brk, true, lastX, lastY);
    case arFloat32:
    case arFixed32:
        if (use == ksAvx512 && !Keep)
            return VectorSpan<std::int32_t, 28, IterateFixed32Avx512, IterateFixed32Avx512Keep>(
                cx, cy, count, maxIter, counts, brk);
        if (use == ksAvx2 && !Keep)
            return VectorSpan<std::int32_t, 28, IterateFixed32Avx2, IterateFixed32Avx2Keep>(
                cx, cy, count, maxIter, counts, brk);
        if constexpr (Keep)
            return ScalarSpanKeep<Fixed32Loop<true>>(cx, cy, count, maxIter, counts, brk, lastX, lastY);
        else
            return ScalarSpan<IterateFixed32>(cx, cy, count, maxIter, counts, brk);
    case arFixed16:
        if (use == ksAvx512 && !Keep)
            return VectorSpan<std::int16_t, 12, IterateFixed16Avx512, IterateFixed16Avx512Keep>(
                cx, cy, count, maxIter, counts, brk);
        if (use == ksAvx2 && !Keep)
            return VectorSpan<std::int16_t, 12, IterateFixed16Avx2, IterateFixed16Avx2Keep>(
                cx, cy, count, maxIter, counts, brk);
        if constexpr (Keep)
            return ScalarSpanKeep<Fixed16Loop<true>>(cx, cy, count, maxIter, counts, brk, lastX, lastY);
        else
            return ScalarSpan<IterateFixed16>(cx, cy, count, maxIter, counts, brk);
    case arFloat80:
    case arAutomatic:
    default:
        return FloatSpan<Keep>(cx, cy, count, maxIter, counts, brk, false, lastX, lastY);
    }
}

// The counts and fractions of a span of a fixed-point arithmetic on a vector kernel set (-1:
// none, the scalar kernels).
int FixedVectorSpanFractions(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count,
                             int maxIter, int* counts, TColorFraction* fractions, const TSpanBreak& brk,
                             TKernelSet use)
{
    const bool wide = arithmetic == arFloat32 || arithmetic == arFixed32;
    if (wide && use == ksAvx512)
        return VectorSpan<std::int32_t, 28, IterateFixed32Avx512, IterateFixed32Avx512Keep, true>(
            cx, cy, count, maxIter, counts, brk, fractions);
    if (wide && use == ksAvx2)
        return VectorSpan<std::int32_t, 28, IterateFixed32Avx2, IterateFixed32Avx2Keep, true>(
            cx, cy, count, maxIter, counts, brk, fractions);
    if (arithmetic == arFixed16 && use == ksAvx512)
        return VectorSpan<std::int16_t, 12, IterateFixed16Avx512, IterateFixed16Avx512Keep, true>(
            cx, cy, count, maxIter, counts, brk, fractions);
    if (arithmetic == arFixed16 && use == ksAvx2)
        return VectorSpan<std::int16_t, 12, IterateFixed16Avx2, IterateFixed16Avx2Keep, true>(
            cx, cy, count, maxIter, counts, brk, fractions);
    return -1;
}
} // namespace

int IterateSpan(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count, int maxIter,
                int* counts, const TSpanBreak& brk, TKernelSet set)
{
    return Span<false>(arithmetic, cx, cy, count, maxIter, counts, brk, set);
}

int IterateSpanFractions(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count,
                         int maxIter, int* counts, TColorFraction* fractions, const TSpanBreak& brk,
                         TKernelSet set)
{
    if (count <= 0)
        return 0;
    const int vector = FixedVectorSpanFractions(arithmetic, cx, cy, count, maxIter, counts, fractions, brk,
                                                KernelSetAvailable(set) ? set : ksScalar);
    if (vector >= 0)
        return vector;
    const auto n = static_cast<std::size_t>(count);
    std::vector<Extended> lastX(n), lastY(n);
    const int done =
        Span<true>(arithmetic, cx, cy, count, maxIter, counts, brk, set, lastX.data(), lastY.data());
    // The continuation runs from the point the arithmetic iterated (the 64-bit one rounds it).
    // The floating-point loops hand over the iterate after the escaped one, the scalar
    // fixed-point ones the escaped one itself (but for the points they leave to the 80-bit loop).
    const bool rounded = arithmetic == arFloat64;
    const bool fixed = arithmetic == arFloat32 || arithmetic == arFixed32 || arithmetic == arFixed16;
    std::vector<std::uint8_t> past(n);
    for (int i = 0; i < done; ++i)
        past[std::size_t(i)] = counts[i] >= maxIter                    ? FractionSkipped
                               : fixed && FitsFixedRange(cx[i], cy[i]) ? 0
                                                                       : 1;
    EscapeFractions(done, lastX.data(), lastY.data(), cx, cy, past.data(), rounded, fractions);
    return done;
}

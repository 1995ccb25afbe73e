#include "engine/ContinuousColor.h"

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

// A block of points in double on their way to their fractions: the iterate, the point and
// whether the point gets a fraction from them (the others get theirs beforehand).
struct TFractionBlock {
    alignas(64) double X[Block], Y[Block], Cx[Block], Cy[Block], R[Block], Half[Block], Distance[Block];
    bool Active[Block];
};

// The iterations from..ContinuationIterations - 1 and both logarithms, the same for every
// point of the block (branch-free loops that the compiler turns into vector code), then the
// fractions of the first n points that are active, into out.
template <int From> void FinishBlock(TFractionBlock& b, int n, TColorFraction* out)
{
    for (int j = 0; j < Block; ++j) {
        double px = b.X[j], py = b.Y[j];
        for (int k = From; k < ContinuationIterations; ++k) {
            const double xy = px * py;
            px = px * px - py * py + b.Cx[j];
            py = 2 * xy + b.Cy[j];
        }
        b.R[j] = px * px + py * py;
    }
    for (int j = 0; j < Block; ++j)
        b.Half[j] = QuickLog2(b.R[j]) / 2;
    for (int j = 0; j < Block; ++j)
        b.Distance[j] = QuickLog2(b.Half[j]) - ContinuationIterations;
    for (int j = 0; j < n; ++j) {
        if (!b.Active[j])
            continue;
        if (!std::isfinite(b.R[j]) || !(b.R[j] > 1) || !QuickLogFits(b.Half[j])) {
            out[j] = ColorFractionZero;
            continue;
        }
        const double steps = std::floor(b.Distance[j] * ColorFractionSteps + 0.5) + ColorFractionZero;
        out[j] = !(steps > 0) ? 0 : TColorFraction(steps >= 255 ? 255 : int(steps));
    }
}

// FixedEscapeFractions for either width of fixed-point numbers.
template <class Fixed>
void FixedFractions(int count, const Fixed* x, const Fixed* y, int frac, const Extended* cx,
                    const Extended* cy, const int* counts, int maxIter, TColorFraction* out)
{
    // The iterate in floating point is x * 2^-frac: exact in double (at most 31 bits), and its
    // squares exact as integers (below 2^62), so the test |z|^2 >= 4 of the 80-bit form is an
    // integer comparison; |z| < 8 * sqrt(2) and |c| < 8 keep every point on the double path.
    const double scale = std::ldexp(1.0, -frac);
    const std::uint64_t four = std::uint64_t{4} << (2 * frac);
    TFractionBlock b;
    for (int start = 0; start < count; start += Block) {
        const int n = std::min(Block, count - start);
        for (int j = 0; j < Block; ++j) {
            const int i = start + j;
            const bool in = j < n;
            const std::int64_t px = in ? x[i] : 0, py = in ? y[i] : 0;
            const bool active =
                in && counts[i] < maxIter && std::uint64_t(px * px) + std::uint64_t(py * py) >= four;
            b.Active[j] = active;
            b.X[j] = active ? double(px) * scale : 2;
            b.Y[j] = active ? double(py) * scale : 0;
            b.Cx[j] = active ? double(cx[i]) : 0;
            b.Cy[j] = active ? double(cy[i]) : 0;
            if (in && !active)
                out[i] = ColorFractionZero;
        }
        FinishBlock<0>(b, n, out + start);
    }
}
} // namespace

void EscapeFractions(int count, const Extended* x, const Extended* y, const Extended* cx, const Extended* cy,
                     const std::uint8_t* past, bool roundC, TColorFraction* out)
{
    TFractionBlock b;
    for (int start = 0; start < count; start += Block) {
        const int n = std::min(Block, count - start);
        // The points in double, each brought to one iteration past the escaped one by the
        // operations EscapeFraction makes; the others get their fraction here.
        for (int j = 0; j < Block; ++j) {
            b.Active[j] = false;
            b.X[j] = 2, b.Y[j] = 0, b.Cx[j] = 0, b.Cy[j] = 0; // harmless values for the block loop
        }
        for (int j = 0; j < n; ++j) {
            const int i = start + j;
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
            b.X[j] = px, b.Y[j] = py, b.Cx[j] = qcx, b.Cy[j] = qcy;
            b.Active[j] = true;
        }
        FinishBlock<1>(b, n, out + start);
    }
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

TEscapePoint IterateWithLastIterate(Extended cx, Extended cy, int maxIter)
{
    Extended x = 0, y = 0;
    int n = maxIter;
    for (;;) {
        const Extended x2 = x * x;
        const Extended y2 = y * y;
        const Extended r = x2 + y2;
        if (r >= 4)
            break;
        const Extended xy = x * y;
        x = (r - 2 * y2) + cx;
        y = 2 * xy + cy;
        if (--n == 0)
            break;
    }
    return {maxIter - n, x, y};
}

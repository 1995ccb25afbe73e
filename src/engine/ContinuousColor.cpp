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

void EscapeFractions(int count, const Extended* x, const Extended* y, const Extended* cx, const Extended* cy,
                     const std::uint8_t* past, bool roundC, TColorFraction* out)
{
    constexpr int Block = 64;
    alignas(64) double dx[Block], dy[Block], dcx[Block], dcy[Block], r[Block], half[Block], distance[Block];
    bool active[Block];
    for (int start = 0; start < count; start += Block) {
        const int n = std::min(Block, count - start);
        // The points in double, each brought to one iteration past the escaped one by the
        // operations EscapeFraction makes; the others get their fraction here.
        for (int j = 0; j < n; ++j) {
            const int i = start + j;
            active[j] = false;
            dx[j] = 2, dy[j] = 0, dcx[j] = 0, dcy[j] = 0; // harmless values for the block loop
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
            dx[j] = px, dy[j] = py, dcx[j] = qcx, dcy[j] = qcy;
            active[j] = true;
        }
        // The remaining iterations and both logarithms, the same for every point of the block.
        for (int j = 0; j < Block; ++j) {
            double px = dx[j], py = dy[j];
            for (int k = 1; k < ContinuationIterations; ++k) {
                const double xy = px * py;
                px = px * px - py * py + dcx[j];
                py = 2 * xy + dcy[j];
            }
            r[j] = px * px + py * py;
        }
        for (int j = 0; j < Block; ++j)
            half[j] = QuickLog2(r[j]) / 2;
        for (int j = 0; j < Block; ++j)
            distance[j] = QuickLog2(half[j]) - ContinuationIterations;
        for (int j = 0; j < n; ++j) {
            if (!active[j])
                continue;
            const int i = start + j;
            if (!std::isfinite(r[j]) || !(r[j] > 1) || !QuickLogFits(half[j])) {
                out[i] = ColorFractionZero;
                continue;
            }
            const double steps = std::floor(distance[j] * ColorFractionSteps + 0.5) + ColorFractionZero;
            out[i] = !(steps > 0) ? 0 : TColorFraction(steps >= 255 ? 255 : int(steps));
        }
    }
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

#include "engine/ContinuousColor.h"

#include <cmath>

TColorFraction EscapeFraction(Extended x, Extended y, Extended cx, Extended cy)
{
    Extended r = x * x + y * y;
    if (!std::isfinite(r) || !(r >= 4))
        return ColorFractionZero;
    for (int k = 0; k < ContinuationIterations; ++k) {
        const Extended xy = x * y;
        x = x * x - y * y + cx;
        y = 2 * xy + cy;
    }
    r = x * x + y * y;
    if (!std::isfinite(r) || !(r > 1))
        return ColorFractionZero;
    // log2 |z| = log2(r) / 2; n - nu = log2(log2 |z|) - k.
    const Extended distance = std::log2(std::log2(r) / 2) - ContinuationIterations;
    const Extended steps = std::nearbyint(distance * ColorFractionSteps) + ColorFractionZero;
    if (!(steps > 0))
        return 0;
    return TColorFraction(steps >= 255 ? 255 : int(steps));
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

#pragma once
// The count and the last iterate of a point computed in 80-bit floating point from z = 0, with
// the loop of the 80-bit arithmetic (the same count as IterateExtended): what a fraction is
// checked against.
#include "engine/EngineTypes.h"

struct TEscapePoint {
    int Count = 0;
    Extended X = 0, Y = 0;
};

inline TEscapePoint IterateWithLastIterate(Extended cx, Extended cy, int maxIter)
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

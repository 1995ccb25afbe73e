#include "engine/BilinearSteps.h"

#include <algorithm>
#include <cmath>

namespace {
// The rounding of a double: the neglected square stays below this share of the kept terms.
const double Epsilon = std::ldexp(1.0, -53);
// |Z + dz| stays below 2 by this share of 2 - |Z| during a step: far more than the rounding of
// the escape test near 2, (|Z|^2 - 4) + 2 Z.dz + |dz|^2.
constexpr double EscapeMargin = 1e-3;

void SetExponents(TBilinearStep& s)
{
    int e = 0;
    if (s.Radius > 0) {
        std::frexp(s.Radius, &e);
        s.RadiusExp = e;
    }
    std::frexp(std::max(std::fabs(s.Ax), std::fabs(s.Ay)), &e);
    s.AExp = e + 1;
    std::frexp(std::max(std::fabs(s.Bx), std::fabs(s.By)), &e);
    s.BExp = e + 1;
}
} // namespace

void TBilinearSteps::Build(const double* x, const double* y, const Extended* beyond, int last, double dcMax)
{
    FLevels.clear();
    if (last < 3)
        return;
    // Level 0: the steps from indices 1 .. last - 1 (a step from 0 is the exact dz' = dz^2 + dc).
    std::vector<TBilinearStep> level(std::size_t(last - 1));
    for (int m = 1; m < last; ++m) {
        const double zx = x[m], zy = y[m];
        const double z = std::hypot(zx, zy);
        TBilinearStep& s = level[std::size_t(m - 1)];
        s.Ax = 2 * zx;
        s.Ay = 2 * zy;
        s.Bx = 1;
        s.By = 0;
        // 2 - |Z| from |Z|^2 - 4, which the orbit holds to every digit even when |Z| lies a
        // few ulps below 2 (as it does all along the orbits near the tip of the antenna).
        const double below2 = double(-beyond[m] / (2 + z)) * (1 - EscapeMargin);
        s.Radius = std::max(0.0, std::min(Epsilon * 2 * z, below2));
        s.Radius2 = s.Radius * s.Radius;
        SetExponents(s);
    }
    FLevels.push_back(std::move(level));
    for (;;) {
        const std::vector<TBilinearStep>& lower = FLevels.back();
        if (lower.size() < 2)
            break;
        std::vector<TBilinearStep> upper(lower.size() / 2);
        for (std::size_t i = 0; i < upper.size(); ++i) {
            const TBilinearStep& x = lower[2 * i];
            const TBilinearStep& y = lower[2 * i + 1];
            TBilinearStep& s = upper[i];
            s.Ax = y.Ax * x.Ax - y.Ay * x.Ay;
            s.Ay = y.Ax * x.Ay + y.Ay * x.Ax;
            s.Bx = y.Ax * x.Bx - y.Ay * x.By + y.Bx;
            s.By = y.Ax * x.By + y.Ay * x.Bx + y.By;
            const double ax = std::hypot(x.Ax, x.Ay), bx = std::hypot(x.Bx, x.By);
            double r = ax > 0 ? (y.Radius - bx * dcMax) / ax : 0.0;
            r = std::min(x.Radius, r);
            if (!(r > 0) || !std::isfinite(r) || !std::isfinite(s.Ax + s.Ay + s.Bx + s.By))
                r = 0;
            s.Radius = r;
            s.Radius2 = r * r;
            SetExponents(s);
        }
        FLevels.push_back(std::move(upper));
    }
}

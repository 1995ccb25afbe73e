#include "app/ZoomPath.h"

#include <algorithm>
#include <cmath>

namespace {
// The share t of the way of frame k.
Extended Share(int k, int frames)
{
    return frames > 1 ? Extended(k - 1) / Extended(frames - 1) : 0;
}

// (1 - r^t) / (1 - r) with l = ln r, kept exact near r = 1.
Extended CentreShare(Extended l, Extended t)
{
    if (l == 0)
        return t;
    return std::expm1(t * l) / std::expm1(l);
}

struct TAxis {
    Extended Low, High;
};

TAxis Interpolate(Extended low0, Extended high0, Extended low1, Extended high1, Extended t)
{
    const Extended w0 = high0 - low0, w1 = high1 - low1;
    const Extended c0 = (low0 + high0) / 2, c1 = (low1 + high1) / 2;
    const Extended l = std::log(w1 / w0);
    const Extended w = w0 * std::exp(t * l);
    const Extended c = c0 + (c1 - c0) * CentreShare(l, t);
    return {c - w / 2, c + w / 2};
}
} // namespace

TPlaneWindow ZoomFrameWindow(const TPlaneWindow& start, const TPlaneWindow& end, int k, int frames)
{
    if (k <= 1)
        return start;
    if (k >= frames)
        return end;
    const Extended t = Share(k, frames);
    const TAxis x = Interpolate(start.Left, start.Right, end.Left, end.Right, t);
    const TAxis y = Interpolate(start.Bottom, start.Top, end.Bottom, end.Top, t);
    return {x.Low, y.High, x.High, y.Low};
}

int ZoomFrameMaxIter(int start, int end, int k, int frames)
{
    if (k <= 1)
        return start;
    if (k >= frames)
        return end;
    const Extended t = Share(k, frames);
    const Extended m =
        std::exp(std::log(Extended(start)) + t * (std::log(Extended(end)) - std::log(Extended(start))));
    return int(std::clamp<Extended>(std::nearbyint(m), 1, 65535));
}

TStillPoint ZoomStillPoint(const TPlaneWindow& start, const TPlaneWindow& end)
{
    auto still = [](Extended low0, Extended high0, Extended low1, Extended high1) {
        const Extended r = (high1 - low1) / (high0 - low0);
        const Extended c0 = (low0 + high0) / 2, c1 = (low1 + high1) / 2;
        return r == 1 ? c1 : c0 + (c1 - c0) / (1 - r);
    };
    return {still(start.Left, start.Right, end.Left, end.Right),
            still(start.Bottom, start.Top, end.Bottom, end.Top)};
}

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

TPreciseWindow ZoomFramePreciseWindow(const TPreciseWindow& start, const TPreciseWindow& end, int k,
                                      int frames)
{
    if (k <= 1)
        return start;
    if (k >= frames)
        return end;
    const mpfr_prec_t bits = std::max(start.Bits(), end.Bits());
    const Extended t = Share(k, frames);
    TPreciseWindow w = start;
    w.SetBits(bits);
    // One axis: low and high of frame k from both ends' (low0, high0) and (low1, high1).
    auto axis = [&](const TPreciseReal& low0, const TPreciseReal& high0, const TPreciseReal& low1,
                    const TPreciseReal& high1, TPreciseReal& low, TPreciseReal& high) {
        TPreciseReal w0(bits), w1(bits), c0(bits), c1(bits), a(bits), b(bits);
        mpfr_sub(w0.Get(), high0.Get(), low0.Get(), MPFR_RNDN);
        mpfr_sub(w1.Get(), high1.Get(), low1.Get(), MPFR_RNDN);
        mpfr_add(c0.Get(), low0.Get(), high0.Get(), MPFR_RNDN);
        mpfr_div_2ui(c0.Get(), c0.Get(), 1, MPFR_RNDN);
        mpfr_add(c1.Get(), low1.Get(), high1.Get(), MPFR_RNDN);
        mpfr_div_2ui(c1.Get(), c1.Get(), 1, MPFR_RNDN);
        // Centres closer than 2^-64 of the end's width are one point (the rounding of the two
        // views' bounds): every frame then takes the end's centre exactly.
        mpfr_sub(a.Get(), c0.Get(), c1.Get(), MPFR_RNDN);
        mpfr_mul_2si(b.Get(), w1.Get(), -64, MPFR_RNDN);
        if (mpfr_cmpabs(a.Get(), b.Get()) <= 0)
            mpfr_set(c0.Get(), c1.Get(), MPFR_RNDN);
        // l = ln r, from the widths' logarithms (r itself may lie beyond a double's range).
        mpfr_log(a.Get(), w1.Get(), MPFR_RNDN);
        mpfr_log(b.Get(), w0.Get(), MPFR_RNDN);
        mpfr_sub(a.Get(), a.Get(), b.Get(), MPFR_RNDN);
        const Extended l = a.ToExtended();
        // w(k) = w0 * r^t.
        mpfr_mul(w0.Get(), w0.Get(), TPreciseReal(std::exp(t * l), bits).Get(), MPFR_RNDN);
        // q = (r^t - r) / (1 - r) = -r * expm1((t - 1) l) / expm1(l); 1 - t when r = 1.
        const Extended q = l == 0 ? 1 - t : -std::exp(l) * std::expm1((t - 1) * l) / std::expm1(l);
        mpfr_sub(c0.Get(), c0.Get(), c1.Get(), MPFR_RNDN);
        mpfr_mul(c0.Get(), c0.Get(), TPreciseReal(q, bits).Get(), MPFR_RNDN);
        mpfr_add(c0.Get(), c0.Get(), c1.Get(), MPFR_RNDN);
        mpfr_div_2ui(w0.Get(), w0.Get(), 1, MPFR_RNDN);
        // The bound farther from 0 first, then the other one as far from the centre on the
        // other side: both differences are exact, so the window's centre (low + high) / 2 is
        // c(k) itself, the same point in every frame of a dive about one point.
        TPreciseReal& outer = mpfr_sgn(c0.Get()) >= 0 ? high : low;
        TPreciseReal& inner = mpfr_sgn(c0.Get()) >= 0 ? low : high;
        if (mpfr_sgn(c0.Get()) >= 0)
            mpfr_add(outer.Get(), c0.Get(), w0.Get(), MPFR_RNDN);
        else
            mpfr_sub(outer.Get(), c0.Get(), w0.Get(), MPFR_RNDN);
        mpfr_sub(w0.Get(), outer.Get(), c0.Get(), MPFR_RNDN);
        mpfr_sub(inner.Get(), c0.Get(), w0.Get(), MPFR_RNDN);
    };
    axis(start.Left, start.Right, end.Left, end.Right, w.Left, w.Right);
    axis(start.Bottom, start.Top, end.Bottom, end.Top, w.Bottom, w.Top);
    return w;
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

#include "engine/Perturbation.h"

#include "engine/PauseGate.h"
#include "engine/PreciseWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>

// ---- The reference orbit --------------------------------------------------------------------

namespace {
// A point of the orbit this close to 0 is kept in 80-bit numbers: in double it would lose
// digits (below 2^-1022) and then become 0.
const double TinyBelow = std::ldexp(1.0, -960);
} // namespace

const TReferenceOrbit::TTinyPoint* TReferenceOrbit::TinyAt(int m) const
{
    const auto at =
        std::lower_bound(Tiny.begin(), Tiny.end(), m, [](const TTinyPoint& t, int n) { return t.M < n; });
    return at != Tiny.end() && at->M == m ? &*at : nullptr;
}

void TReferenceOrbit::Compute(const TPreciseReal& cx, const TPreciseReal& cy, mpfr_prec_t bits, int maxIter,
                              const std::atomic<bool>* stop, TPauseGate* gate)
{
    Steps = {};
    Tiny.clear();
    X.assign(1, 0.0);
    Y.assign(1, 0.0);
    Beyond.assign(1, -4.0L);
    X.reserve(std::size_t(maxIter) + 1);
    Y.reserve(std::size_t(maxIter) + 1);
    Beyond.reserve(std::size_t(maxIter) + 1);
    TPreciseReal x(bits), y(bits), x2(bits), y2(bits), xy(bits), r(bits), c_x(bits), c_y(bits);
    mpfr_set(c_x.Get(), cx.Get(), MPFR_RNDN);
    mpfr_set(c_y.Get(), cy.Get(), MPFR_RNDN);
    for (int n = 1; n <= maxIter; ++n) {
        // z := z^2 + C
        mpfr_mul(xy.Get(), x.Get(), y.Get(), MPFR_RNDN);
        mpfr_sub(x.Get(), x2.Get(), y2.Get(), MPFR_RNDN);
        mpfr_add(x.Get(), x.Get(), c_x.Get(), MPFR_RNDN);
        mpfr_mul_2ui(y.Get(), xy.Get(), 1, MPFR_RNDN);
        mpfr_add(y.Get(), y.Get(), c_y.Get(), MPFR_RNDN);
        X.push_back(mpfr_get_d(x.Get(), MPFR_RNDN));
        Y.push_back(mpfr_get_d(y.Get(), MPFR_RNDN));
        if (std::max(std::fabs(X.back()), std::fabs(Y.back())) < TinyBelow &&
            !(mpfr_zero_p(x.Get()) && mpfr_zero_p(y.Get()))) {
            Tiny.push_back({n, mpfr_get_ld(x.Get(), MPFR_RNDN), mpfr_get_ld(y.Get(), MPFR_RNDN)});
            X.back() = Y.back() = 0;
        }
        mpfr_sqr(x2.Get(), x.Get(), MPFR_RNDN);
        mpfr_sqr(y2.Get(), y.Get(), MPFR_RNDN);
        mpfr_add(r.Get(), x2.Get(), y2.Get(), MPFR_RNDN);
        mpfr_sub_ui(xy.Get(), r.Get(), 4, MPFR_RNDN);
        Beyond.push_back(mpfr_get_ld(xy.Get(), MPFR_RNDN));
        if (mpfr_cmp_ui(r.Get(), 4) >= 0)
            break;
        if ((n & 255) == 0) {
            if (gate)
                gate->Pass();
            if (stop && stop->load(std::memory_order_relaxed))
                break;
        }
    }
}

// ---- The pixel kernel -----------------------------------------------------------------------

namespace {
// Below this magnitude a difference leaves double for the mantissa-and-exponent form, above
// the second one it comes back (the gap keeps a pixel from switching at every iteration).
constexpr int ScaledBelow = -500; // |dz| < 2^-500
constexpr int DoubleAbove = -480; // |dz| >= 2^-480
const double ScaledBelowSquare = std::ldexp(1.0, 2 * ScaledBelow);
const double TinyReference = std::ldexp(1.0, -900);
// Within this of 4, |z|^2 is taken again as (|Z|^2 - 4) + 2 Z.dz + |dz|^2.
constexpr double NearCircle = 4 - 1e-9;

int ExponentOf(double a, double b)
{
    const double m = std::max(std::fabs(a), std::fabs(b));
    if (m == 0)
        return 0;
    int e;
    std::frexp(m, &e);
    return e;
}

// The 80-bit pair (x, y) as double mantissas and a shared exponent: x = wx 2^e, y = wy 2^e, the
// larger of |wx| and |wy| between 1/2 and 1. A zero pair keeps the e it is given.
inline void SplitExtended(Extended x, Extended y, double& wx, double& wy, int& e)
{
    // frexp writes a local: the caller's exponent, hot in its loop, is not taken by address.
    int ne = e;
    const Extended m = std::max(std::fabs(x), std::fabs(y));
    if (m != 0)
        std::frexp(m, &ne);
    wx = double(std::ldexp(x, -ne));
    wy = double(std::ldexp(y, -ne));
    e = ne;
}
} // namespace

int IteratePerturbed(const TReferenceOrbit& reference, Extended dcx, Extended dcy, int maxIter,
                     Extended* lastX, Extended* lastY)
{
    // An escape hands z = Z + dz over when asked (continuous colouring).
    auto escaped = [lastX, lastY](int k, double zx, double zy) {
        if (lastX) {
            *lastX = zx;
            *lastY = zy;
        }
        return k;
    };
    const double* const X = reference.X.data();
    const double* const Y = reference.Y.data();
    const int last = reference.Last();
    const TBilinearSteps* const steps = reference.Steps.Empty() ? nullptr : &reference.Steps;
    const int topLevel = steps ? steps->Levels() - 1 : 0;

    // dc in double (what double holds of it) and as mantissa * 2^ec.
    const double dcxd = double(dcx), dcyd = double(dcy);
    int ec = 0;
    double cwx, cwy;
    SplitExtended(dcx, dcy, cwx, cwy, ec);

    int m = 0, k = 0;
    double dx = 0, dy = 0;
    bool scaled = ec < ScaledBelow, direct = false;
    double wx = 0, wy = 0;
    int e = ec;

    for (;;) {
        if (!scaled) {
            double dr = dx * dx + dy * dy;
            for (;;) {
                if (steps && m > 0 && m < last && dr < steps->Step(0, m - 1).Radius2) {
                    // The longest step from m that holds: from the highest level m - 1 is
                    // aligned to, down to the single step (which holds).
                    const unsigned t = unsigned(m - 1);
                    int j = t == 0 ? topLevel : std::min(std::countr_zero(t), topLevel);
                    while (j > 0 &&
                           !(int(t >> j) < steps->Count(j) && dr < steps->Step(j, int(t >> j)).Radius2))
                        --j;
                    const TBilinearStep& s = steps->Step(j, int(t >> j));
                    const double ndx = s.Ax * dx - s.Ay * dy + s.Bx * dcxd - s.By * dcyd;
                    const double ndy = s.Ax * dy + s.Ay * dx + s.Bx * dcyd + s.By * dcxd;
                    dx = ndx;
                    dy = ndy;
                    m += 1 << j;
                    k += 1 << j;
                } else {
                    const double tx = 2 * X[m] + dx, ty = 2 * Y[m] + dy;
                    const double ndx = tx * dx - ty * dy + dcxd;
                    const double ndy = tx * dy + ty * dx + dcyd;
                    dx = ndx;
                    dy = ndy;
                    ++m;
                    ++k;
                }
                const double zx = X[m] + dx, zy = Y[m] + dy;
                const double r = zx * zx + zy * zy;
                if (k >= maxIter)
                    return maxIter;
                if (r >= NearCircle) {
                    if (r > 4 + 1e-9)
                        return escaped(k, zx, zy);
                    if (reference.Beyond[std::size_t(m)] + 2 * (X[m] * dx + Y[m] * dy) +
                            (dx * dx + dy * dy) >=
                        0)
                        return escaped(k, zx, zy);
                }
                dr = dx * dx + dy * dy;
                if (r < dr || m == last) {
                    dx = zx;
                    dy = zy;
                    m = 0;
                    dr = r;
                }
                if (dr < ScaledBelowSquare)
                    break;
            }
            // Into the scaled form.
            e = ExponentOf(dx, dy);
            if (dx == 0 && dy == 0)
                e = ec;
            wx = std::ldexp(dx, -e);
            wy = std::ldexp(dy, -e);
            scaled = true;
        }
        // dz = w * 2^e: w' = (2 Z + w 2^e) w + dc 2^-e. A difference far below dc counts for
        // nothing beside it (and dc 2^-e must stay finite).
        if (ec - e > 900) {
            wx = std::ldexp(wx, e - ec);
            wy = std::ldexp(wy, e - ec);
            e = ec;
        }
        double s = e >= -1000 ? std::ldexp(1.0, e) : 0.0;
        double dsx = std::ldexp(cwx, ec - e), dsy = std::ldexp(cwy, ec - e);
        // Whether the next iteration needs the 80-bit form: Z_m is tiny (or 0) and Z_m or dz
        // lies below a double's range.
        auto needsExtended = [&] {
            return (m == 0 || X[m] * X[m] + Y[m] * Y[m] < TinyReference) &&
                   (e < -1000 || reference.TinyAt(m));
        };
        bool extended = needsExtended();
        for (;;) {
            bool rescale = false;
            if (extended) {
                // dz' = (2 Z + dz) dz + dc in 80-bit numbers, whose exponent reaches far enough
                // for Z, dz, dz^2 and dc alike (in double, Z or dz^2 would be 0).
                const TReferenceOrbit::TTinyPoint* tiny = reference.TinyAt(m);
                const Extended zX = tiny ? tiny->X : Extended(X[m]), zY = tiny ? tiny->Y : Extended(Y[m]);
                const Extended ddx = std::ldexp(Extended(wx), e), ddy = std::ldexp(Extended(wy), e);
                const Extended tx = 2 * zX + ddx, ty = 2 * zY + ddy;
                const Extended nx = tx * ddx - ty * ddy + dcx, ny = tx * ddy + ty * ddx + dcy;
                SplitExtended(nx, ny, wx, wy, e);
                rescale = true;
            } else if (steps && m > 0 && m < last && steps->Step(0, m - 1).RadiusExp > e + 33) {
                // |dz| = |w| 2^e < 2^(e + 33) lies within the single step's radius: the longest
                // step that holds, as in double, on the mantissa (dz' 2^-e = A w + B dc 2^-e),
                // unless A w or B dc 2^-e could leave a double's range.
                const unsigned t = unsigned(m - 1);
                int j = t == 0 ? topLevel : std::min(std::countr_zero(t), topLevel);
                for (; j > 0; --j) {
                    const int i = int(t >> j);
                    if (i < steps->Count(j)) {
                        const TBilinearStep& st = steps->Step(j, i);
                        if (st.RadiusExp > e + 33 && st.AExp < 900 && st.BExp + ec - e < 900)
                            break;
                    }
                }
                const TBilinearStep& st = steps->Step(j, int(t >> j));
                const double nwx = st.Ax * wx - st.Ay * wy + st.Bx * dsx - st.By * dsy;
                const double nwy = st.Ax * wy + st.Ay * wx + st.Bx * dsy + st.By * dsx;
                wx = nwx;
                wy = nwy;
                m += (1 << j) - 1;
                k += (1 << j) - 1;
            } else {
                const double tx = 2 * X[m] + s * wx, ty = 2 * Y[m] + s * wy;
                const double nwx = tx * wx - ty * wy + dsx;
                const double nwy = tx * wy + ty * wx + dsy;
                wx = nwx;
                wy = nwy;
            }
            ++m;
            ++k;
            // z = Z_m + dz: the difference is below 2^-470, it counts only beside a tiny Z_m.
            const double zx = X[m], zy = Y[m];
            const double r = zx * zx + zy * zy;
            if (k >= maxIter)
                return maxIter;
            if (r >= NearCircle &&
                (r > 4 + 1e-9 ||
                 reference.Beyond[std::size_t(m)] + std::ldexp(Extended(2 * (zx * wx + zy * wy)), e) >= 0))
                return escaped(k, zx, zy);
            const TReferenceOrbit::TTinyPoint* tiny = nullptr;
            if ((m == last || r < TinyReference) && (tiny = reference.TinyAt(m))) {
                // Z_m below a double's range: the full z decides, in 80-bit numbers; the next
                // iteration too, unless the pixel rebases here.
                const Extended ddx = std::ldexp(Extended(wx), e), ddy = std::ldexp(Extended(wy), e);
                const Extended qx = tiny->X + ddx, qy = tiny->Y + ddy;
                if (m == last || qx * qx + qy * qy < ddx * ddx + ddy * ddy) {
                    SplitExtended(qx, qy, wx, wy, e);
                    m = 0;
                }
                rescale = true;
            } else if (m == last || r < TinyReference) {
                // Z_m is tiny, or the reference ends: the full z decides. When |Z_m| lies far
                // above |dz|, z is Z_m; otherwise both are summed in the scaled form.
                const bool zeroZ = zx == 0 && zy == 0;
                const bool zeroW = wx == 0 && wy == 0;
                if (!zeroZ && (zeroW || ExponentOf(zx, zy) > ExponentOf(wx, wy) + e + 2)) {
                    if (m == last) {
                        dx = zx + std::ldexp(wx, e);
                        dy = zy + std::ldexp(wy, e);
                        m = 0;
                        direct = true;
                        break;
                    }
                } else {
                    const double qx = std::ldexp(zx, -e) + wx, qy = std::ldexp(zy, -e) + wy;
                    if (m == last || qx * qx + qy * qy < wx * wx + wy * wy) {
                        wx = qx;
                        wy = qy;
                        m = 0;
                    }
                }
                rescale = true;
            }
            const int we = ExponentOf(wx, wy);
            if ((rescale && (wx != 0 || wy != 0)) || we > 32 || (we < -32 && (wx != 0 || wy != 0))) {
                wx = std::ldexp(wx, -we);
                wy = std::ldexp(wy, -we);
                e += we;
                if (e >= DoubleAbove)
                    break;
                if (ec - e > 900) {
                    wx = std::ldexp(wx, e - ec);
                    wy = std::ldexp(wy, e - ec);
                    e = ec;
                }
                s = e >= -1000 ? std::ldexp(1.0, e) : 0.0;
                dsx = std::ldexp(cwx, ec - e);
                dsy = std::ldexp(cwy, ec - e);
            }
            extended = (m == 0 || r < TinyReference) && (e < -1000 || reference.TinyAt(m));
        }
        scaled = false;
        if (direct) {
            direct = false;
            continue;
        }
        // Back to double.
        dx = std::ldexp(wx, e);
        dy = std::ldexp(wy, e);
    }
}

namespace {
// The orbit's points below a double's range among its first n.
void CopyTiny(const TReferenceOrbit& from, std::size_t n, TReferenceOrbit* to)
{
    to->Tiny.clear();
    for (const TReferenceOrbit::TTinyPoint& t : from.Tiny)
        if (std::size_t(t.M) < n)
            to->Tiny.push_back(t);
}
} // namespace

void TReferenceCache::Fetch(const TPreciseReal& cx, const TPreciseReal& cy, mpfr_prec_t bits, int maxIter,
                            TReferenceOrbit* orbit, const std::atomic<bool>* stop, TPauseGate* gate)
{
    // The kept orbit reaches maxIter when it went that far or escaped before its own limit.
    const bool reaches = FMaxIter >= maxIter || FOrbit.Last() < FMaxIter;
    if (FBits == bits && FBits > 0 && reaches && FX.Bits() == cx.Bits() && FY.Bits() == cy.Bits() &&
        FX == cx && FY == cy) {
        const std::size_t n = std::min(FOrbit.X.size(), std::size_t(maxIter) + 1);
        orbit->X.assign(FOrbit.X.begin(), FOrbit.X.begin() + std::ptrdiff_t(n));
        orbit->Y.assign(FOrbit.Y.begin(), FOrbit.Y.begin() + std::ptrdiff_t(n));
        orbit->Beyond.assign(FOrbit.Beyond.begin(), FOrbit.Beyond.begin() + std::ptrdiff_t(n));
        orbit->Steps = {};
        CopyTiny(FOrbit, n, orbit);
        ++Reused;
        return;
    }
    const int limit = std::max(maxIter, LimitHint);
    FOrbit.Compute(cx, cy, bits, limit, stop, gate);
    ++Computed;
    // A stopped orbit is shorter than its limit says: it is not kept.
    const bool whole = !(stop && stop->load());
    FBits = whole ? bits : 0;
    FMaxIter = limit;
    FX = cx;
    FY = cy;
    const std::size_t n = std::min(FOrbit.X.size(), std::size_t(maxIter) + 1);
    orbit->X.assign(FOrbit.X.begin(), FOrbit.X.begin() + std::ptrdiff_t(n));
    orbit->Y.assign(FOrbit.Y.begin(), FOrbit.Y.begin() + std::ptrdiff_t(n));
    orbit->Beyond.assign(FOrbit.Beyond.begin(), FOrbit.Beyond.begin() + std::ptrdiff_t(n));
    orbit->Steps = {};
    CopyTiny(FOrbit, n, orbit);
}

int IteratePerturbedSpan(const TReferenceOrbit& reference, const Extended* dcx, const Extended* dcy,
                         int count, int maxIter, int* counts, const TSpanBreak& brk)
{
    for (int i = 0; i < count; ++i) {
        if (brk.Set())
            return i;
        counts[i] = IteratePerturbed(reference, dcx[i], dcy[i], maxIter);
    }
    return count;
}

// ---- The image's differences ----------------------------------------------------------------

TPerturbationPlane PerturbationPlane(const TPreciseWindow& window, int width, int height,
                                     const TImagePlace& place)
{
    TPerturbationPlane p;
    const int wholeWidth = place.WholeWidth > 0 ? place.WholeWidth : width;
    const int wholeHeight = place.WholeHeight > 0 ? place.WholeHeight : height;
    p.Bits = window.Bits();
    p.CenterX = TPreciseReal(p.Bits);
    p.CenterY = TPreciseReal(p.Bits);
    mpfr_add(p.CenterX.Get(), window.Left.Get(), window.Right.Get(), MPFR_RNDN);
    mpfr_div_2ui(p.CenterX.Get(), p.CenterX.Get(), 1, MPFR_RNDN);
    mpfr_add(p.CenterY.Get(), window.Top.Get(), window.Bottom.Get(), MPFR_RNDN);
    mpfr_div_2ui(p.CenterY.Get(), p.CenterY.Get(), 1, MPFR_RNDN);
    // Column x lies (x - (Width - 1) / 2) spacings from the centre.
    const Extended hx = window.SpacingX(wholeWidth), hy = window.SpacingY(wholeHeight);
    const Extended mx = (Extended(wholeWidth) - 1) / 2, my = (Extended(wholeHeight) - 1) / 2;
    p.Dx.resize(std::size_t(std::max(width, 0)) + 1);
    p.Dy.resize(std::size_t(std::max(height, 0)) + 1);
    for (std::size_t x = 0; x < p.Dx.size(); ++x)
        p.Dx[x] = (Extended(x + std::size_t(place.XOrigin)) - mx) * hx;
    for (std::size_t y = 0; y < p.Dy.size(); ++y)
        p.Dy[y] = (Extended(y + std::size_t(place.YOrigin)) - my) * hy;
    // The whole image's columns and rows 0..Whole lie at most (Whole + 1) / 2 spacings away.
    p.DcMax = double(std::hypot((Extended(wholeWidth) + 1) / 2 * std::fabs(hx),
                                (Extended(wholeHeight) + 1) / 2 * std::fabs(hy)));
    return p;
}

TPerturbationPlane PerturbationPlane(Extended xScale, Extended xOffset, Extended yScale, Extended yOffset,
                                     int width, int height, const TImagePlace& place)
{
    TPerturbationPlane p;
    p.Bits = 128;
    const int wholeWidth = place.WholeWidth > 0 ? place.WholeWidth : width;
    const int wholeHeight = place.WholeHeight > 0 ? place.WholeHeight : height;
    // The larger image's pixel x' = x + origin, as the other arithmetics map it.
    auto planeX = [&](int x) { return (x - xOffset) / xScale; };
    auto planeY = [&](int y) { return (y - yOffset) / yScale; };
    p.CenterX = TPreciseReal(planeX(wholeWidth / 2), p.Bits);
    p.CenterY = TPreciseReal(planeY(wholeHeight / 2), p.Bits);
    p.Dx.resize(std::size_t(std::max(width, 0)) + 1);
    p.Dy.resize(std::size_t(std::max(height, 0)) + 1);
    // Two 64-bit numbers differ exactly in 128 bits unless their exponents lie far apart.
    TPreciseReal d(256);
    for (std::size_t x = 0; x < p.Dx.size(); ++x) {
        const TPreciseReal v(planeX(int(x) + place.XOrigin), 256);
        mpfr_sub(d.Get(), v.Get(), p.CenterX.Get(), MPFR_RNDN);
        p.Dx[x] = d.ToExtended();
    }
    for (std::size_t y = 0; y < p.Dy.size(); ++y) {
        const TPreciseReal v(planeY(int(y) + place.YOrigin), 256);
        mpfr_sub(d.Get(), v.Get(), p.CenterY.Get(), MPFR_RNDN);
        p.Dy[y] = d.ToExtended();
    }
    // The whole image's corners lie farthest from the centre.
    Extended ex = 0, ey = 0;
    for (int x : {0, wholeWidth})
        ex = std::max(ex, std::fabs(planeX(x) - planeX(wholeWidth / 2)));
    for (int y : {0, wholeHeight})
        ey = std::max(ey, std::fabs(planeY(y) - planeY(wholeHeight / 2)));
    p.DcMax = double(std::hypot(ex, ey)) * (1 + 1e-9);
    return p;
}

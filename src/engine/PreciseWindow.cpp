/*
 * Computes pixel-to-plane conversions for a rectangular plane window whose four bounds are
 * multi-precision numbers. The extent and the pixel count determine how many bits the bounds need,
 * and the conversions then interpolate between opposite bounds at that precision. Extents,
 * spacings and scales are subtracted and divided in MPFR first and rounded to 80 bits last,
 * because bounds that differ only far down would already be equal as 80-bit numbers. Zooming goes
 * through SubWindow, which takes corners from the pixel conversions, measures the precision they
 * need and repeats the work on a widened copy if this window holds too few bits.
 */
#include "engine/PreciseWindow.h"

#include <algorithm>
#include <cmath>

namespace {
// Binary exponent of a number's magnitude (0 for zero).
long ExponentOf(const TPreciseReal& v)
{
    // Zero has no exponent in MPFR, so it must be caught first. MPFR mantissas lie in [0.5, 1),
    // hence 1 gives 1, 3 gives 2 and 0.25 gives -1.
    return v.IsZero() ? 0 : long(mpfr_get_exp(v.Get()));
}
} // namespace

TPreciseWindow::TPreciseWindow(const TPlaneWindow& window, mpfr_prec_t bits)
    : Left(window.Left, bits), Top(window.Top, bits), Right(window.Right, bits), Bottom(window.Bottom, bits)
{
}

TPlaneWindow TPreciseWindow::Nearest() const
{
    return {Left.ToExtended(), Top.ToExtended(), Right.ToExtended(), Bottom.ToExtended()};
}

void TPreciseWindow::SetBits(mpfr_prec_t bits)
{
    // All four bounds must change together, since Bits() reads the precision of Left alone and
    // stands for the whole window.
    Left.SetBits(bits);
    Top.SetBits(bits);
    Right.SetBits(bits);
    Bottom.SetBits(bits);
}

mpfr_prec_t TPreciseWindow::BitsFor(const TPreciseWindow& window, int pixels)
{
    TPreciseReal w(window.Bits()), h(window.Bits());
    mpfr_sub(w.Get(), window.Right.Get(), window.Left.Get(), MPFR_RNDN);
    mpfr_sub(h.Get(), window.Top.Get(), window.Bottom.Get(), MPFR_RNDN);
    mpfr_abs(w.Get(), w.Get(), MPFR_RNDN);
    mpfr_abs(h.Get(), h.Get(), MPFR_RNDN);
    // The smaller extent goes on in w, as the axis with the finer detail decides the precision.
    if (mpfr_cmp(h.Get(), w.Get()) < 0)
        w = h;
    long integerBits = 0;
    for (const TPreciseReal* b : {&window.Left, &window.Top, &window.Right, &window.Bottom})
        integerBits = std::max(integerBits, ExponentOf(*b));
    // Magnification bits: log2(pixels / extent) (the extent of a degenerate window: none).
    const long extentBits = w.IsZero() ? 0 : -ExponentOf(w);
    // Counts below 2 are raised to 2, so the logarithm is at least 1.
    const long pixelBits = long(std::ceil(std::log2(double(std::max(pixels, 2)))));
    // With bounds up to 2, an extent of 2^-100 and 1024 pixels, this is 2 + (99 + 10) + 64 = 175
    // bits, rounded up to 192 below. A wide view cannot subtract bits, because its negative
    // magnification is cut off at 0.
    const long bits = std::max(0L, integerBits) + std::max(0L, extentBits + pixelBits) + 64;
    return mpfr_prec_t(std::max(128L, (bits + 63) / 64 * 64));
}

void TPreciseWindow::FitBits(int pixels)
{
    SetBits(std::max(Bits(), BitsFor(*this, pixels)));
}

Extended TPreciseWindow::SmallerExtent() const
{
    TPreciseReal w(Bits()), h(Bits());
    mpfr_sub(w.Get(), Right.Get(), Left.Get(), MPFR_RNDN);
    mpfr_sub(h.Get(), Top.Get(), Bottom.Get(), MPFR_RNDN);
    return std::min(std::fabs(w.ToExtended()), std::fabs(h.ToExtended()));
}

bool TPreciseWindow::IsDeep() const
{
    // Starting at 1 keeps a small window around the origin from counting as deep by its position:
    // an extent of 1e-10 there is compared with 1e-12, not with its own tiny bounds.
    Extended magnitude = 1;
    for (const TPreciseReal* b : {&Left, &Top, &Right, &Bottom})
        magnitude = std::max(magnitude, std::fabs(b->ToExtended()));
    return SmallerExtent() < 1e-12L * magnitude;
}

// Keeps the centre of the window and widens the axis with the larger scale. On a 101 x 51 grid,
// bounds of -1 and 1 on both axes give sx = 50 and sy = -25; s becomes -25, Left and Right become
// -2 and 2, and Top and Bottom stay 1 and -1.
void TPreciseWindow::Equalize(int width, int height)
{
    const mpfr_prec_t p = Bits();
    auto real = [p](long v) { return TPreciseReal(Extended(v), p); };
    const TPreciseReal w1 = real(width - 1), h1 = real(height - 1);
    TPreciseReal sx(p), sy(p), ox(p), oy(p), t(p), u(p);
    mpfr_sub(t.Get(), Right.Get(), Left.Get(), MPFR_RNDN);
    mpfr_div(sx.Get(), w1.Get(), t.Get(), MPFR_RNDN);
    mpfr_sub(t.Get(), Bottom.Get(), Top.Get(), MPFR_RNDN);
    mpfr_div(sy.Get(), h1.Get(), t.Get(), MPFR_RNDN);
    mpfr_mul(ox.Get(), Left.Get(), sx.Get(), MPFR_RNDN);
    mpfr_neg(ox.Get(), ox.Get(), MPFR_RNDN);
    mpfr_mul(oy.Get(), Top.Get(), sy.Get(), MPFR_RNDN);
    mpfr_neg(oy.Get(), oy.Get(), MPFR_RNDN);
    // The smaller magnitude wins (the vertical scale on a tie).
    const TPreciseReal s = mpfr_cmpabs(sx.Get(), sy.Get()) < 0 ? sx : sy;
    // o' = ((n - 1) * sc - s * (n - 2 * o - 1)) / (2 * sc), for each axis.
    auto offset = [&](const TPreciseReal& sc, const TPreciseReal& o, int n) {
        // The result places the old plane centre at pixel (n - 1) / 2 under the new scale s. The
        // scratch number u is shared, so each call overwrites it.
        TPreciseReal r(p);
        mpfr_mul_si(u.Get(), o.Get(), -2, MPFR_RNDN);
        mpfr_add_si(u.Get(), u.Get(), n - 1, MPFR_RNDN);
        mpfr_mul(u.Get(), u.Get(), s.Get(), MPFR_RNDN);
        mpfr_mul_si(r.Get(), sc.Get(), n - 1, MPFR_RNDN);
        mpfr_sub(r.Get(), r.Get(), u.Get(), MPFR_RNDN);
        mpfr_div(r.Get(), r.Get(), sc.Get(), MPFR_RNDN);
        mpfr_div_2ui(r.Get(), r.Get(), 1, MPFR_RNDN);
        return r;
    };
    const TPreciseReal ox2 = offset(sx, ox, width), oy2 = offset(sy, oy, height);
    mpfr_neg(Right.Get(), ox2.Get(), MPFR_RNDN);
    mpfr_div(Right.Get(), Right.Get(), s.Get(), MPFR_RNDN);
    mpfr_sub(Left.Get(), w1.Get(), ox2.Get(), MPFR_RNDN);
    mpfr_div(Left.Get(), Left.Get(), s.Get(), MPFR_RNDN);
    mpfr_neg(Top.Get(), oy2.Get(), MPFR_RNDN);
    mpfr_div(Top.Get(), Top.Get(), s.Get(), MPFR_RNDN);
    mpfr_sub(Bottom.Get(), h1.Get(), oy2.Get(), MPFR_RNDN);
    mpfr_div(Bottom.Get(), Bottom.Get(), s.Get(), MPFR_RNDN);
    // The sign of s depends on which axis won, so one pair of bounds can come out reversed. The
    // swaps restore Left <= Right and Bottom <= Top.
    if (mpfr_cmp(Left.Get(), Right.Get()) > 0)
        mpfr_swap(Left.Get(), Right.Get());
    if (mpfr_cmp(Bottom.Get(), Top.Get()) > 0)
        mpfr_swap(Bottom.Get(), Top.Get());
}

namespace {
// from + (to - from) * at / (n - 1), at the precision of `from`.
TPreciseReal Along(const TPreciseReal& from, const TPreciseReal& to, long double at, int n)
{
    // The larger of both precisions is used, so a bound with fewer bits does not limit the result.
    const mpfr_prec_t p = std::max(from.Bits(), to.Bits());
    TPreciseReal r(p), step(p);
    mpfr_sub(step.Get(), to.Get(), from.Get(), MPFR_RNDN);
    // A grid of one pixel divides by 1 instead of 0. Position 0 then still yields `from`.
    mpfr_div_si(step.Get(), step.Get(), std::max(n - 1, 1), MPFR_RNDN);
    const TPreciseReal a(Extended(at), p);
    mpfr_mul(step.Get(), step.Get(), a.Get(), MPFR_RNDN);
    mpfr_add(r.Get(), from.Get(), step.Get(), MPFR_RNDN);
    return r;
}
} // namespace

TPreciseReal TPreciseWindow::PlaneX(long double x, int width) const
{
    return Along(Left, Right, x, width);
}

TPreciseReal TPreciseWindow::PlaneY(long double y, int height) const
{
    // Row 0 lies on Top and rows count towards Bottom, so the step is negative when Top is the
    // larger bound.
    return Along(Top, Bottom, y, height);
}

TPreciseWindow TPreciseWindow::SubWindow(long double x0, long double y0, long double x1, long double y1,
                                         int width, int height) const
{
    TPreciseWindow r;
    r.Left = PlaneX(x0, width);
    r.Right = PlaneX(x1, width);
    r.Top = PlaneY(y0, height);
    r.Bottom = PlaneY(y1, height);
    // The corners have to be set before this call, because the bits are derived from their
    // distance.
    r.FitBits(std::max(width, height));
    // The corners were computed at this window's precision: a deeper window than the bits
    // hold is recomputed at the precision it needs.
    if (r.Bits() > Bits()) {
        // More bits alone cannot bring back digits already rounded away in the corners, so the
        // interpolation itself is run again from widened bounds.
        TPreciseWindow wider = *this;
        wider.SetBits(r.Bits());
        r.Left = wider.PlaneX(x0, width);
        r.Right = wider.PlaneX(x1, width);
        r.Top = wider.PlaneY(y0, height);
        r.Bottom = wider.PlaneY(y1, height);
    }
    return r;
}

Extended TPreciseWindow::SpacingX(int width) const
{
    TPreciseReal d(Bits());
    mpfr_sub(d.Get(), Right.Get(), Left.Get(), MPFR_RNDN);
    mpfr_div_si(d.Get(), d.Get(), std::max(width - 1, 1), MPFR_RNDN);
    return d.ToExtended();
}

// The sign is kept: Top = 1, Bottom = -1 and 101 rows give -0.02.
Extended TPreciseWindow::SpacingY(int height) const
{
    TPreciseReal d(Bits());
    mpfr_sub(d.Get(), Bottom.Get(), Top.Get(), MPFR_RNDN);
    mpfr_div_si(d.Get(), d.Get(), std::max(height - 1, 1), MPFR_RNDN);
    return d.ToExtended();
}

TPlaneMapping TPreciseWindow::Mapping(int width, int height) const
{
    TPlaneMapping m;
    TPreciseReal d(Bits()), scale(Bits()), offset(Bits());
    auto axis = [&](const TPreciseReal& from, const TPreciseReal& to, int n, Extended& s, Extended& o) {
        // scale := (n - 1) / (to - from); offset := -from * scale
        mpfr_sub(d.Get(), to.Get(), from.Get(), MPFR_RNDN);
        // Bounds -2 and 2 on 401 columns give scale 100 and offset 200, so -2 maps to column 0 and
        // 2 to column 400.
        mpfr_si_div(scale.Get(), n - 1, d.Get(), MPFR_RNDN);
        mpfr_mul(offset.Get(), from.Get(), scale.Get(), MPFR_RNDN);
        mpfr_neg(offset.Get(), offset.Get(), MPFR_RNDN);
        s = scale.ToExtended();
        o = offset.ToExtended();
    };
    axis(Left, Right, width, m.FXScale, m.FXOffset);
    axis(Top, Bottom, height, m.FYScale, m.FYOffset);
    // These bounds are rounded one by one and may coincide in a deep window, so the scales cannot
    // be derived again from FWindow.
    m.FWindow = Nearest();
    return m;
}

/*
 * Keeps a deep view's precise window in step with its 80-bit one, cuts zoom windows from it, and
 * converts its bounds to and from text. A precise window counts only while its nearest 80-bit form
 * equals the plain window, so a stale one drops out by comparison, without being reset. The text
 * functions take their number of decimals or digits from the window's extent or pixel spacing,
 * while parsing takes its bits from the digits typed.
 */
#include "document/DeepView.h"

#include <algorithm>
#include <cmath>

TPreciseWindowPtr PreciseFor(const TPlaneWindow& window, const TPreciseWindowPtr& p)
{
    if (p && p->Nearest() == window)
        return p;
    return nullptr;
}

TPreciseWindow PreciseOrExact(const TPlaneWindow& window, const TPreciseWindowPtr& p)
{
    if (const TPreciseWindowPtr q = PreciseFor(window, p))
        return *q;
    return TPreciseWindow(window);
}

bool BeyondDepthLimit(const TPreciseWindow& window)
{
    const Extended extent = window.SmallerExtent();
    // The power has to be taken in long double: as a double, 1e-4000 is 0 and no positive extent
    // would be below it. The negated test also counts a NaN extent as beyond the limit.
    return !(extent >= std::pow(10.0L, -Extended(DepthLimitExponent)));
}

QString DepthLimitMessage()
{
    return QStringLiteral("Vous avez atteint la limite de profondeur du programme : "
                          "une fenêtre plus petite que 1e-%1 ne peut pas être calculée.")
        .arg(DepthLimitExponent);
}

std::optional<TPreciseWindow> PreciseZoomWindow(const TPreciseWindow& current, int width, int height,
                                                TIntRect band)
{
    // Only an empty band is refused here; one whose edges are reversed goes on to SubWindow as it
    // is.
    if (band.Left == band.Right || band.Top == band.Bottom)
        return std::nullopt;
    return current.SubWindow(band.Left, band.Top, band.Right, band.Bottom, width, height);
}

namespace {
// A fixed-point text without its trailing zeros (nor a trailing point); "-0" is "0".
QString TrimmedFixed(QString s)
{
    // Zeros are dropped only after a point, so "100" stays whole. A tiny negative value such as
    // "-0.000" shrinks to "-0", which the last step turns into "0".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
} // namespace

int DeepBoundDecimals(const TPreciseWindow& window)
{
    const Extended extent = window.SmallerExtent();
    // An extent of 3e-25 gives 24.5, rounded up to 25, hence 45 decimals. An extent above 1 gives
    // a negative count, raised to 0 before the 20 are added.
    const int first = extent > 0 ? int(std::ceil(-std::log10(extent))) : 0;
    return std::max(first, 0) + 20;
}

QString DeepBoundText(const TPreciseReal& bound, const TPreciseWindow& window)
{
    return TrimmedFixed(bound.Fixed(DeepBoundDecimals(window)));
}

QString ExactDeepBoundText(const TPreciseReal& bound, const TPreciseWindow& window)
{
    int decimals = DeepBoundDecimals(window);
    // MPFR defines no exponent for zero, so a zero bound keeps the default decimals.
    if (!bound.IsZero()) {
        // The last bit of the bound sits at 2^(exponent - bits).
        const long lastBit = long(mpfr_get_exp(bound.Get())) - long(bound.Bits());
        // Bits are turned into decimals with log10(2): a last bit at 2^-128 gives 38.5, so 39 + 1
        // = 40 decimals, a step finer than that bit. A last bit at 1 or above needs no decimals of
        // its own.
        if (lastBit < 0)
            decimals = std::max(decimals, int(std::ceil(double(-lastBit) * 0.30102999566398120)) + 1);
    }
    return TrimmedFixed(bound.Fixed(decimals));
}

int DeepBoundDigits(const TPreciseWindow& window)
{
    Extended magnitude = 0;
    for (const TPreciseReal* b : {&window.Left, &window.Top, &window.Right, &window.Bottom})
        magnitude = std::max(magnitude, std::fabs(b->ToExtended()));
    const Extended extent = window.SmallerExtent();
    // Without a positive extent and magnitude the logarithm below has no usable value, so the
    // minimum is returned.
    if (!(extent > 0) || !(magnitude > 0))
        return 16;
    // Bounds near 2 with an extent of 1e-30 need 31 + 7 = 38 digits. The cap is applied before the
    // conversion, so that even an infinite quotient fits an int.
    return std::max(16, int(std::min(std::ceil(std::log10(magnitude / extent)), 100000.0L)) + 7);
}

QString DeepMouseText(const TPreciseWindow& window, int x, int y, int width, int height, QChar separator)
{
    const Extended spacing = std::min(std::fabs(window.SpacingX(width)), std::fabs(window.SpacingY(height)));
    // A spacing of 3e-20 gives 20 + 2 = 22 decimals, so neighbouring pixels read differently; a
    // spacing of 0 falls back to 20.
    const int decimals = spacing > 0 ? std::max(0, int(std::ceil(-std::log10(spacing)))) + 2 : 20;
    QString text = QStringLiteral("x=") + window.PlaneX(x, width).Fixed(decimals) + QStringLiteral("  y=") +
                   window.PlaneY(y, height).Fixed(decimals);
    text.replace(QLatin1Char('.'), separator);
    return text;
}

std::optional<TPreciseReal> ParsePreciseReal(const QString& text)
{
    // Bits for every digit of the text, and 64 more.
    int digits = 0;
    // Exponent digits add no precision, so counting stops at the e: 100 digits before it ask for
    // 333 + 64 = 397 bits.
    for (const QChar c : text) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        digits += c.isDigit();
    }
    // (Digits beyond what a view at the depth limit needs are rounded away.)
    const double bits = std::min(std::ceil(digits * 3.3219280948873623) + 64, 14080.0);
    TPreciseReal r(mpfr_prec_t(std::max(128.0, bits)));
    if (!r.Parse(text))
        return std::nullopt;
    return r;
}

std::optional<TPreciseWindow> ParseDeepWindow(const QString& left, const QString& top, const QString& right,
                                              const QString& bottom)
{
    std::optional<TPreciseReal> l = ParsePreciseReal(left), t = ParsePreciseReal(top),
                                r = ParsePreciseReal(right), b = ParsePreciseReal(bottom);
    if (!l || !t || !r || !b)
        return std::nullopt;
    TPreciseWindow w;
    // The widest of the four precisions is taken, so that bringing the bounds to one size drops no
    // digits.
    const mpfr_prec_t bits = std::max({l->Bits(), t->Bits(), r->Bits(), b->Bits()});
    w.Left = std::move(*l);
    w.Top = std::move(*t);
    w.Right = std::move(*r);
    w.Bottom = std::move(*b);
    w.SetBits(bits);
    // Tested while the typed digits are still held: after the cut to the view's own precision,
    // bounds that differ only far down could look equal.
    if (w.Left == w.Right || w.Top == w.Bottom || !w.IsDeep())
        return std::nullopt;
    // The precision the view needs (the digits typed beyond it are noise below its pixels).
    w.SetBits(TPreciseWindow::BitsFor(w, 1 << 16));
    return w;
}

/*
 * Turns pixel rectangles into plane windows and size changes, and plane windows into centre and
 * magnification and back. No state is kept between calls. ZoomWindow orders its band before
 * mapping it, and CenterMagnificationToWindow passes its result through IsUsableView before
 * returning it.
 */
#include "document/ViewGeometry.h"

#include "base/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

int ClampToBox(int value, int size)
{
    // Size 0 would give the upper bound -1, below the lower one, which std::clamp forbids.
    return std::clamp(value, 0, std::max(size - 1, 0));
}

void NormalizeRect(TIntRect& r)
{
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
}

std::optional<TPlaneWindow> ZoomWindow(const TPlaneMapping& mapping, TIntRect band)
{
    NormalizeRect(band);
    if (band.Left == band.Right || band.Top == band.Bottom)
        return std::nullopt;
    // Without the clamp the 16-bit cast would wrap: 65536 would become 0.
    auto px = [](int v) { return std::uint16_t(std::clamp(v, 0, 65535)); };
    return TPlaneWindow{mapping.PixelToPlaneX(px(band.Left)), mapping.PixelToPlaneY(px(band.Top)),
                        mapping.PixelToPlaneX(px(band.Right)), mapping.PixelToPlaneY(px(band.Bottom))};
}

TSizeDelta OneToOneDelta(int imageWidth, int imageHeight, int boxWidth, int boxHeight)
{
    return {imageWidth - boxWidth, imageHeight - boxHeight};
}

namespace {
int RoundToInt(long double v)
{
    // Half the int range leaves callers room to subtract an ordinary box size without overflow.
    return int(std::clamp<long long>(NumberText::RoundHalfEven(v), INT_MIN / 2, INT_MAX / 2));
}
} // namespace

TSizeDelta NotSqueezedDelta(const TIntRect& imageRect, int boxWidth, int boxHeight)
{
    const double w = double(imageRect.Right) + 1, h = double(imageRect.Bottom) + 1;
    if (imageRect.Right < 1 || imageRect.Bottom < 1)
        return {};
    // With Right 799 and Bottom 399, r is 2: a 1000 x 300 box gets width 600 (DW -400), a 600 x
    // 400 box height 300 (DH -100).
    const double r = w / h;
    if (w < boxWidth)
        return {RoundToInt(boxHeight * r) - boxWidth, 0};
    return {0, RoundToInt(boxWidth / r) - boxHeight};
}

bool IsUsableView(const TPlaneWindow& window, int width, int height)
{
    const auto finite = [](Extended v) { return std::isfinite(v); };
    if (!finite(window.Left) || !finite(window.Top) || !finite(window.Right) || !finite(window.Bottom) ||
        window.Left == window.Right || window.Top == window.Bottom)
        return false;
    // Distinct finite bounds can still lie so close or so far apart that a scale overflows or
    // becomes 0, so the mapping's factors are tested too.
    TPlaneMapping m;
    m.SetWindow(window.Left, window.Top, window.Right, window.Bottom, width, height);
    return finite(m.FXScale) && finite(m.FYScale) && m.FXScale != 0 && m.FYScale != 0 && finite(m.FXOffset) &&
           finite(m.FYOffset);
}

TCenterMagnification WindowToCenterMagnification(const TPlaneMapping& mapping)
{
    const TPlaneWindow& w = mapping.FWindow;
    return {(w.Left + w.Right) * 0.5L, (w.Top + w.Bottom) * 0.5L, mapping.FXScale, mapping.FYScale};
}

std::optional<TPlaneWindow> CenterMagnificationToWindow(const TCenterMagnification& view, int width,
                                                        int height)
{
    if (view.MagnX == 0 || view.MagnY == 0)
        return std::nullopt;
    // Centre 0, width 400 and MagnX 100 give 400 / 200 = 2, hence -2 to 2. A NaN magnification
    // passes the zero test but fails IsUsableView.
    const TPlaneWindow w{view.CenterX - width / (view.MagnX * 2), view.CenterY - height / (view.MagnY * 2),
                         view.CenterX + width / (view.MagnX * 2), view.CenterY + height / (view.MagnY * 2)};
    if (!IsUsableView(w, width, height))
        return std::nullopt;
    return w;
}

QString WindowWithoutExtentMessage()
{
    return QStringLiteral("La fenêtre doit avoir une largeur et une hauteur non nulles :\r"
                          "la gauche doit différer de la droite et le haut du bas.");
}

QString ZeroMagnificationMessage()
{
    return QStringLiteral("Le grossissement doit être différent de zéro.");
}

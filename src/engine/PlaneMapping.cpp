#include "engine/PlaneMapping.h"

#include <cmath>
#include <limits>
#include <utility>

void TPlaneMapping::SetWindow(Extended left, Extended top, Extended right, Extended bottom, int width,
                              int height)
{
    FXScale = (width - 1) / (right - left);
    FYScale = (height - 1) / (bottom - top);
    FXOffset = -left * FXScale;
    FYOffset = -top * FYScale;
    FWindow = {left, top, right, bottom};
}

void TPlaneMapping::UpdateMapping(int width, int height)
{
    SetWindow(FWindow.Left, FWindow.Top, FWindow.Right, FWindow.Bottom, width, height);
}

Extended TPlaneMapping::PixelToPlaneX(std::uint16_t px) const
{
    return (px - FXOffset) / FXScale;
}

Extended TPlaneMapping::PixelToPlaneY(std::uint16_t py) const
{
    return (py - FYOffset) / FYScale;
}

std::int32_t TPlaneMapping::PlaneToPixelX(Extended x) const
{
    // Cut toward zero. A value no 32-bit column can hold (far outside the window, or a mapping
    // that was never set) gives the nearest representable column, or 0 for not-a-number.
    const Extended pixel = std::trunc(x * FXScale + FXOffset);
    if (std::isnan(pixel))
        return 0;
    if (pixel >= static_cast<Extended>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (pixel <= static_cast<Extended>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(pixel);
}

void TPlaneMapping::EqualizeScales(TPlaneWindow& window, int width, int height)
{
    const Extended w = width, h = height;
    const Extended sx = (w - 1) / (window.Right - window.Left);
    const Extended sy = (h - 1) / (window.Bottom - window.Top);
    const Extended ox = -window.Left * sx;
    const Extended oy = -window.Top * sy;

    // The smaller magnitude wins (the vertical scale on a tie): the axis that already shows more
    // of the plane per pixel keeps its extent and the other one widens around its centre.
    const Extended s = std::fabs(sx) < std::fabs(sy) ? sx : sy;

    const Extended ox2 = ((w - 1) * sx - s * (w - 2 * ox - 1)) / (2 * sx);
    const Extended oy2 = ((h - 1) * sy - s * (h - 2 * oy - 1)) / (2 * sy);

    window.Right = -ox2 / s;
    window.Left = ((w - 1) - ox2) / s;
    window.Top = -oy2 / s;
    window.Bottom = ((h - 1) - oy2) / s;

    if (window.Left > window.Right)
        std::swap(window.Left, window.Right);
    if (window.Bottom > window.Top)
        std::swap(window.Bottom, window.Top);
}

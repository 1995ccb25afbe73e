#include "engine/IndexPlane.h"

#include <algorithm>

void TIndexPlane::Reset(int width, int height, TColorIndex fill)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FIndices.assign(std::size_t(FWidth) * std::size_t(FHeight), fill);
}

TIndexPlane TIndexPlane::Scaled(int width, int height) const
{
    TIndexPlane out(width, height);
    if (IsEmpty())
        return out;
    for (int y = 0; y < out.FHeight; ++y) {
        const int sy = int(std::int64_t(y) * FHeight / out.FHeight);
        TColorIndex* row = out.Row(y);
        const TColorIndex* from = Row(sy);
        for (int x = 0; x < out.FWidth; ++x)
            row[x] = from[std::int64_t(x) * FWidth / out.FWidth];
    }
    return out;
}

QImage RecolorImage(const TIndexPlane& plane, const TColor* map)
{
    QImage image(plane.Width(), plane.Height(), QImage::Format_RGB32);
    for (int y = 0; y < plane.Height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const TColorIndex* indices = plane.Row(y);
        for (int x = 0; x < plane.Width(); ++x)
            row[x] = ColorToRgb32(map[indices[x]]);
    }
    return image;
}

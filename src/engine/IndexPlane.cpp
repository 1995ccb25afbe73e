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
    std::vector<int> columns(std::size_t(out.FWidth));
    for (int x = 0; x < out.FWidth; ++x)
        columns[std::size_t(x)] = int(std::int64_t(x) * FWidth / out.FWidth);
    for (int y = 0; y < out.FHeight; ++y) {
        const TColorIndex* from = Row(int(std::int64_t(y) * FHeight / out.FHeight));
        TColorIndex* row = out.Row(y);
        for (int x = 0; x < out.FWidth; ++x)
            row[x] = from[columns[std::size_t(x)]];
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

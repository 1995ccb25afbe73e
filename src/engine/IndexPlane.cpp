/*
 * Resizes a plane of colour indices and colours it through a map. Fractions, when kept, are a
 * second array laid out like the indices, so one row and column address both.
 */
#include "engine/IndexPlane.h"

#include <algorithm>

void TIndexPlane::Reset(int width, int height, TColorIndex fill)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FIndices.assign(std::size_t(FWidth) * std::size_t(FHeight), fill);
    // Must follow the assign: SetFractions takes its length from FIndices. Earlier fractions are
    // reset.
    SetFractions(FHasFractions);
}

void TIndexPlane::SetFractions(bool on)
{
    FHasFractions = on;
    // Turning fractions off swaps in an empty vector to release the memory, which clear() would
    // keep.
    if (on)
        FFractions.assign(FIndices.size(), ColorFractionZero);
    else
        std::vector<TColorFraction>().swap(FFractions);
}

TIndexPlane TIndexPlane::Scaled(int width, int height) const
{
    TIndexPlane out(width, height);
    out.SetFractions(FHasFractions);
    if (IsEmpty())
        return out;
    std::vector<int> columns(std::size_t(out.FWidth));
    // Rounds down, so the column stays below FWidth: 4 columns stretched to 6 read 0, 0, 1, 2, 2,
    // 3. The 64-bit product cannot overflow.
    for (int x = 0; x < out.FWidth; ++x)
        columns[std::size_t(x)] = int(std::int64_t(x) * FWidth / out.FWidth);
    for (int y = 0; y < out.FHeight; ++y) {
        const TColorIndex* from = Row(int(std::int64_t(y) * FHeight / out.FHeight));
        TColorIndex* row = out.Row(y);
        for (int x = 0; x < out.FWidth; ++x)
            row[x] = from[columns[std::size_t(x)]];
        if (FHasFractions) {
            const TColorFraction* fromFractions = FractionRow(int(std::int64_t(y) * FHeight / out.FHeight));
            TColorFraction* fractions = out.FractionRow(y);
            for (int x = 0; x < out.FWidth; ++x)
                fractions[x] = fromFractions[columns[std::size_t(x)]];
        }
    }
    return out;
}

QImage RecolorImage(const TIndexPlane& plane, const TColor* map, int maxIter)
{
    QImage image(plane.Width(), plane.Height(), QImage::Format_RGB32);
    for (int y = 0; y < plane.Height(); ++y) {
        // The cast relies on Format_RGB32 storing one 32-bit QRgb per pixel.
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const TColorIndex* indices = plane.Row(y);
        if (plane.HasFractions()) {
            const TColorFraction* fractions = plane.FractionRow(y);
            for (int x = 0; x < plane.Width(); ++x)
                row[x] = ColorToRgb32(BlendedColor(map, indices[x], fractions[x], maxIter - 1));
            continue;
        }
        // Indices are not range-checked here; map needs an entry for each.
        for (int x = 0; x < plane.Width(); ++x)
            row[x] = ColorToRgb32(map[indices[x]]);
    }
    return image;
}

/*
 * Writes computed colours, colour indices and fractions into the pixels of a 32-bit image and the
 * matching cells of an index plane. The free functions do the work: they clip what they are given
 * to the image and carry on without a plane whose size differs. Lines, block lines and blocks
 * bring their fractions in a separate call, while squares write colour, index and fraction
 * together. TImageCalcDocument hands its own image and plane to these functions. The size check
 * stands apart: it tries out the memory a computation would need and keeps none of it.
 */
#include "engine/ImageDrawing.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace {
// Rows are written as 32-bit QRgb values, so an image with another pixel layout is refused rather
// than overwritten with misplaced bytes.
bool Drawable(const QImage& image)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32;
}

// The plane, when it goes with the image.
TIndexPlane* PlaneOf(const QImage& image, TIndexPlane* plane)
{
    // A plane of another size becomes null here, so callers need only test the pointer before
    // using the image's row and column numbers on it.
    return plane && plane->Width() == image.width() && plane->Height() == image.height() ? plane : nullptr;
}

// The rows of an image drawn into: its pixels made its own once (not at every row), then
// each row by its number.
class TRows {
public:
    // The non-const bits() detaches an image that shares its pixels with a copy. The pointer kept
    // here holds only while the image is neither replaced nor detached again, so a TRows lives no
    // longer than one drawing call.
    explicit TRows(QImage& image) : FBits(image.bits()), FBytesPerLine(image.bytesPerLine()) {}
    // The row number is widened before the multiplication, so the byte offset is not computed in
    // int.
    QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(FBits + qsizetype(y) * FBytesPerLine); }

private:
    uchar* FBits;
    qsizetype FBytesPerLine;
};

// The plane, when it goes with the image and keeps fractions.
TIndexPlane* FractionPlaneOf(const QImage& image, TIndexPlane* plane)
{
    plane = PlaneOf(image, plane);
    return plane && plane->HasFractions() ? plane : nullptr;
}

// Fills columns [x0, x1) and rows [y0, y1), clipped to the image.
void FillRect(QImage& image, const TRows& rows, TIndexPlane* plane, int x0, int y0, int x1, int y1,
              TColor color, TColorIndex index, TColorFraction fraction)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width());
    y1 = std::min(y1, image.height());
    // An area wholly outside must stop here: with a width of 100, columns 120 to 130 clip to x0 =
    // 120 and x1 = 100, and std::fill would run past the row on such a reversed range.
    if (x0 >= x1 || y0 >= y1)
        return;
    const QRgb rgb = ColorToRgb32(color);
    for (int y = y0; y < y1; ++y) {
        std::fill(rows[y] + x0, rows[y] + x1, rgb);
        if (plane)
            std::fill(plane->Row(y) + x0, plane->Row(y) + x1, index);
        if (plane && plane->HasFractions())
            std::fill(plane->FractionRow(y) + x0, plane->FractionRow(y) + x1, fraction);
    }
}

// The image size is kept below 2^31 bytes: beyond that the drawing code's int arithmetic
// (bytes per line times rows) is not safe on every path.
constexpr std::int64_t MaxImageBytes = std::int64_t(1) << 31;
} // namespace

void DrawImageLine(QImage& image, TIndexPlane* plane, int y, const TColor* colors, const TColorIndex* indices,
                   int count)
{
    if (!Drawable(image) || y < 0 || y >= image.height())
        return;
    plane = PlaneOf(image, plane);
    const int n = std::min(count, image.width());
    // The temporary TRows is gone after this statement, but the row pointer stays good because it
    // points into the image's own pixels.
    QRgb* row = TRows(image)[y];
    for (int i = 0; i < n; ++i)
        row[i] = ColorToRgb32(colors[i]);
    // The test on n matters for a negative count, which would give std::copy a reversed range; the
    // loop above simply does not run.
    if (plane && n > 0)
        std::copy(indices, indices + n, plane->Row(y));
}

void DrawImageBlockLine(QImage& image, TIndexPlane* plane, int y, int step, const TColor* colors,
                        const TColorIndex* indices, int count)
{
    if (!Drawable(image) || step <= 0)
        return;
    plane = PlaneOf(image, plane);
    const int width = image.width();
    const int end = std::min(count, width);
    // The sum is taken in 64 bits because y + step could pass the largest int before it is cut to
    // the height.
    const int y0 = std::max(y, 0), y1 = int(std::min<std::int64_t>(std::int64_t(y) + step, image.height()));
    if (end <= 0 || y0 >= y1)
        return;
    // The first row of the blocks, then copies of it: the rows of a block line are the same.
    // (Columns from end on are left alone, as the blocks stop there.)
    const int right = int(std::min<std::int64_t>(std::int64_t((end - 1) / step) * step + step, width));
    const TRows rows(image);
    QRgb* first = rows[y0];
    TColorIndex* firstIndices = plane ? plane->Row(y0) : nullptr;
    // The narrow blocks of the fine levels whole within the image, each in a few stores; then
    // the others.
    int i = 0;
    // Step is a compile-time constant here, so the inner loops have a fixed length. The counter i
    // is shared with the general loop below, which takes over where this one stops: with width 10,
    // step 4 and 10 colours, the blocks at 0 and 4 are drawn here and the one at 8, cut to two
    // columns, is left to it.
    auto narrow = [&]<int Step>() {
        for (; i + Step <= width && i < end; i += Step) {
            const QRgb rgb = ColorToRgb32(colors[i]);
            for (int k = 0; k < Step; ++k)
                first[i + k] = rgb;
            if (firstIndices)
                for (int k = 0; k < Step; ++k)
                    firstIndices[i + k] = indices[i];
        }
    };
    if (step == 2)
        narrow.operator()<2>();
    else if (step == 4)
        narrow.operator()<4>();
    else if (step == 8)
        narrow.operator()<8>();
    // Only colors[i] at multiples of step are read; the entries between them are ignored.
    for (; i < end; i += step) {
        const int stop = int(std::min<std::int64_t>(std::int64_t(i) + step, width));
        std::fill(first + i, first + stop, ColorToRgb32(colors[i]));
        if (firstIndices)
            std::fill(firstIndices + i, firstIndices + stop, indices[i]);
    }
    // Only the columns up to right are copied: with width 100, count 10 and step 4 the last block
    // starts at 8, so right is 12 and columns 12 to 99 keep what they had.
    for (int row = y0 + 1; row < y1; ++row) {
        std::copy(first, first + right, rows[row]);
        if (firstIndices)
            std::copy(firstIndices, firstIndices + right, plane->Row(row));
    }
}

void DrawImageBlock(QImage& image, TIndexPlane* plane, int x0, int y0, int x1, int y1, const TColor* block,
                    const TColorIndex* indices, int stride)
{
    if (!Drawable(image))
        return;
    plane = PlaneOf(image, plane);
    // The corners are inclusive, hence the limits of width - 1 and height - 1 and the <= in the
    // loops.
    const int xa = std::max(x0, 0), xb = std::min(x1, image.width() - 1);
    const int ya = std::max(y0, 0), yb = std::min(y1, image.height() - 1);
    const TRows rows(image);
    for (int y = ya; y <= yb; ++y) {
        QRgb* row = rows[y];
        // Source positions count from the unclipped corner, so clipping skips entries instead of
        // shifting the picture: with x0 = -2, column 0 takes src[2].
        const std::ptrdiff_t from = std::ptrdiff_t(y - y0) * stride;
        const TColor* src = block + from;
        for (int x = xa; x <= xb; ++x)
            row[x] = ColorToRgb32(src[x - x0]);
        // A block beside the image leaves xa above xb, which the pixel loop tolerates but
        // std::copy would not.
        if (plane && xa <= xb)
            std::copy(indices + from + (xa - x0), indices + from + (xb - x0) + 1, plane->Row(y) + xa);
    }
}

void DrawImageSquares(QImage& image, TIndexPlane* plane, const TSquareRec* squares, int count,
                      const TPixelMask* computed)
{
    if (!Drawable(image))
        return;
    plane = PlaneOf(image, plane);
    const TRows rows(image);
    // Squares are drawn in the order given, so where two overlap the later one wins.
    for (int k = 0; k < count; ++k) {
        const TSquareRec& s = squares[k];
        if (!computed) {
            FillRect(image, rows, plane, s.Left, s.Top, s.Right, s.Bottom, s.Color, s.Index, s.Fraction);
            continue;
        }
        // Row by row; a row with computed pixels is filled around them.
        const int x0 = std::max(s.Left, 0), x1 = std::min(s.Right, image.width());
        const int y0 = std::max(s.Top, 0), y1 = std::min(s.Bottom, image.height());
        for (int y = y0; y < y1; ++y) {
            // Asking for the whole row first lets rows without computed pixels be filled in one
            // go; the test of each pixel is kept for the others.
            if (!computed->AnyInRow(y, x0, x1)) {
                FillRect(image, rows, plane, x0, y, x1, y + 1, s.Color, s.Index, s.Fraction);
                continue;
            }
            const QRgb rgb = ColorToRgb32(s.Color);
            QRgb* row = rows[y];
            TColorIndex* indexRow = plane ? plane->Row(y) : nullptr;
            TColorFraction* fractionRow = plane && plane->HasFractions() ? plane->FractionRow(y) : nullptr;
            for (int x = x0; x < x1; ++x) {
                if (computed->Test(x, y))
                    continue;
                row[x] = rgb;
                if (indexRow)
                    indexRow[x] = s.Index;
                if (fractionRow)
                    fractionRow[x] = s.Fraction;
            }
        }
    }
}

void DrawPlaneFractionLine(const QImage& image, TIndexPlane* plane, int y, const TColorFraction* fractions,
                           int count)
{
    // The image serves only for its size here; no pixel is touched, and without a matching plane
    // that keeps fractions the call does nothing.
    plane = FractionPlaneOf(image, plane);
    if (!plane || y < 0 || y >= plane->Height())
        return;
    const int n = std::min(count, plane->Width());
    if (n > 0)
        std::copy(fractions, fractions + n, plane->FractionRow(y));
}

void DrawPlaneFractionBlockLine(const QImage& image, TIndexPlane* plane, int y, int step,
                                const TColorFraction* fractions, int count)
{
    plane = FractionPlaneOf(image, plane);
    if (!plane || step <= 0)
        return;
    const int width = plane->Width();
    const int end = std::min(count, width);
    const int y0 = std::max(y, 0), y1 = int(std::min<std::int64_t>(std::int64_t(y) + step, plane->Height()));
    if (end <= 0 || y0 >= y1)
        return;
    // The first row of the blocks, then copies of it, as for their colours.
    TColorFraction* first = plane->FractionRow(y0);
    // After the loop, right is the end of the last block, cut at the width, and so the number of
    // columns to copy into the other rows.
    int right = 0;
    for (int i = 0; i < end; i += step) {
        right = int(std::min<std::int64_t>(std::int64_t(i) + step, width));
        std::fill(first + i, first + right, fractions[i]);
    }
    for (int row = y0 + 1; row < y1; ++row)
        std::copy(first, first + right, plane->FractionRow(row));
}

void DrawPlaneFractionBlock(const QImage& image, TIndexPlane* plane, int x0, int y0, int x1, int y1,
                            const TColorFraction* fractions, int stride)
{
    plane = FractionPlaneOf(image, plane);
    if (!plane)
        return;
    const int xa = std::max(x0, 0), xb = std::min(x1, plane->Width() - 1);
    const int ya = std::max(y0, 0), yb = std::min(y1, plane->Height() - 1);
    // The column test is part of the loop condition so that a block beside the plane copies
    // nothing.
    for (int y = ya; y <= yb && xa <= xb; ++y) {
        const std::ptrdiff_t from = std::ptrdiff_t(y - y0) * stride;
        std::copy(fractions + from + (xa - x0), fractions + from + (xb - x0) + 1, plane->FractionRow(y) + xa);
    }
}

QString ImageTooLargeMessage(int width, int height)
{
    return QString::fromUtf8("Image trop grande (%1 x %2 pixels) : la mémoire ne suffit pas.")
        .arg(width)
        .arg(height);
}

bool CheckImageSize(int width, int height, QString* message, std::int64_t extraBytes)
{
    // Stores the text when the caller wants one and returns false, so each refusal is a single
    // return statement.
    auto refuse = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (width <= 0 || height <= 0)
        return refuse(
            QString::fromUtf8("Taille d'image incorrecte (%1 x %2 pixels).").arg(width).arg(height));
    const QString tooLarge = ImageTooLargeMessage(width, height);
    const std::int64_t pixels = std::int64_t(width) * std::int64_t(height);
    // The limit is 2^29 pixels: 23170 x 23170 (536,848,900) goes on to the memory test, 23171 x
    // 23171 (536,895,241) is refused.
    if (pixels >= MaxImageBytes / 4) // (pixels * 4 would overflow for the largest sizes)
        return refuse(tooLarge);
    // The image itself, then what goes beside it: the plane of colour indices (2 bytes a
    // pixel), the grid stores of the progressive scan (colour and index of under a third of the
    // pixels) or the computed-pixel mask of the square fill, and the rows computed ahead.
    {
        // The probe stays alive until the end of this block, so the buffers below must fit in
        // memory beside it, not in its place.
        QImage probe(width, height, QImage::Format_RGB32);
        if (probe.isNull())
            return refuse(tooLarge);
        // The rows computed ahead are counted for at most 2^22 (4,194,304) pixels, however large
        // the image.
        const std::size_t ahead = std::size_t(std::min<std::int64_t>(pixels, std::int64_t(1) << 22));
        if (extraBytes < 0 || extraBytes >= (std::int64_t(1) << 40)) // (and no overflow below)
            return refuse(tooLarge);
        const std::size_t extra = std::size_t(pixels) * 4 + ahead * (sizeof(TColor) + sizeof(TColorIndex)) +
                                  std::size_t(extraBytes);
        // The nothrow form returns null on failure, which becomes a refusal instead of an
        // exception. The memory is not initialised, and it is released with the probe at the end
        // of the block.
        std::unique_ptr<unsigned char[]> buffers(new (std::nothrow) unsigned char[extra]);
        if (!buffers)
            return refuse(tooLarge);
    }
    // Clears any text left from an earlier refusal, so an empty message goes with success.
    if (message)
        message->clear();
    return true;
}

// The image and the plane get the same size, which the drawing functions require before they write
// any index.
TImageCalcDocument::TImageCalcDocument(int width, int height, std::uint32_t fill)
    : FImage(width, height, QImage::Format_RGB32), FIndices(width, height)
{
    FImage.fill(fill);
}

void TImageCalcDocument::DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count)
{
    DrawImageLine(FImage, &FIndices, y, colors, indices, count);
}

void TImageCalcDocument::DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices,
                                       int count)
{
    DrawImageBlockLine(FImage, &FIndices, y, step, colors, indices, count);
}

void TImageCalcDocument::DrawBlock(int x0, int y0, int x1, int y1, const TColor* block,
                                   const TColorIndex* indices, int stride)
{
    DrawImageBlock(FImage, &FIndices, x0, y0, x1, y1, block, indices, stride);
}

void TImageCalcDocument::DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed)
{
    DrawImageSquares(FImage, &FIndices, squares, count, computed);
}

// The fraction calls take effect only once KeepFractions(true) has been called; until then the
// plane keeps no fractions and they return at once.
void TImageCalcDocument::DrawFractionLine(int y, const TColorFraction* fractions, int count)
{
    DrawPlaneFractionLine(FImage, &FIndices, y, fractions, count);
}

void TImageCalcDocument::DrawFractionBlockLine(int y, int step, const TColorFraction* fractions, int count)
{
    DrawPlaneFractionBlockLine(FImage, &FIndices, y, step, fractions, count);
}

void TImageCalcDocument::DrawFractionBlock(int x0, int y0, int x1, int y1, const TColorFraction* fractions,
                                           int stride)
{
    DrawPlaneFractionBlock(FImage, &FIndices, x0, y0, x1, y1, fractions, stride);
}

TColor TImageCalcDocument::PixelColor(int x, int y) const
{
    // For this format pixel() gives an alpha of 0xFF in the top byte; the mask removes it before
    // the conversion. The point must lie inside the image.
    return Rgb32ToColor(FImage.pixel(x, y) & 0xFFFFFFu);
}

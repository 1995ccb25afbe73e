#include "engine/ImageDrawing.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace {
bool Drawable(const QImage& image)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32;
}

QRgb* Row(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

// Fills columns [x0, x1) and rows [y0, y1), clipped to the image.
void FillRect(QImage& image, int x0, int y0, int x1, int y1, TColor color)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width());
    y1 = std::min(y1, image.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const QRgb rgb = ColorToRgb32(color);
    for (int y = y0; y < y1; ++y)
        std::fill(Row(image, y) + x0, Row(image, y) + x1, rgb);
}

// The image size is kept below 2^31 bytes: beyond that the drawing code's int arithmetic
// (bytes per line times rows) is not safe on every path.
constexpr std::int64_t MaxImageBytes = std::int64_t(1) << 31;
} // namespace

void DrawImageLine(QImage& image, int y, const TColor* colors, int count)
{
    if (!Drawable(image) || y < 0 || y >= image.height())
        return;
    const int n = std::min(count, image.width());
    QRgb* row = Row(image, y);
    for (int i = 0; i < n; ++i)
        row[i] = ColorToRgb32(colors[i]);
}

void DrawImageBlockLine(QImage& image, int y, int step, const TColor* colors, int count)
{
    if (!Drawable(image) || step <= 0)
        return;
    const int end = std::min(count, image.width());
    for (int i = 0; i < end; i += step)
        FillRect(image, i, y, i + step, y + step, colors[i]);
}

void DrawImageBlock(QImage& image, int x0, int y0, int x1, int y1, const TColor* block, int stride)
{
    if (!Drawable(image))
        return;
    const int xa = std::max(x0, 0), xb = std::min(x1, image.width() - 1);
    const int ya = std::max(y0, 0), yb = std::min(y1, image.height() - 1);
    for (int y = ya; y <= yb; ++y) {
        QRgb* row = Row(image, y);
        const TColor* src = block + std::ptrdiff_t(y - y0) * stride;
        for (int x = xa; x <= xb; ++x)
            row[x] = ColorToRgb32(src[x - x0]);
    }
}

void DrawImageSquares(QImage& image, const TSquareRec* squares, int count)
{
    if (!Drawable(image))
        return;
    for (int k = 0; k < count; ++k) {
        const TSquareRec& s = squares[k];
        FillRect(image, s.Left, s.Top, s.Right, s.Bottom, s.Color);
    }
}

QString ImageTooLargeMessage(int width, int height)
{
    return QString::fromUtf8("Image trop grande (%1 x %2 pixels) : la mémoire ne suffit pas.").arg(width).arg(height);
}

bool CheckImageSize(int width, int height, QString* message)
{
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
    if (pixels >= MaxImageBytes / 4) // (pixels * 4 would overflow for the largest sizes)
        return refuse(tooLarge);
    // The image itself, then what a worker holds beside it (the grid stores of its
    // progressive scan, under a third of the pixels, and a few rows).
    {
        QImage probe(width, height, QImage::Format_RGB32);
        if (probe.isNull())
            return refuse(tooLarge);
        const std::size_t extra = std::size_t(pixels) * 2 + 16 * (std::size_t(width) + 1) * sizeof(TColor);
        std::unique_ptr<unsigned char[]> buffers(new (std::nothrow) unsigned char[extra]);
        if (!buffers)
            return refuse(tooLarge);
    }
    if (message)
        message->clear();
    return true;
}

TImageCalcDocument::TImageCalcDocument(int width, int height, std::uint32_t fill)
    : FImage(width, height, QImage::Format_RGB32)
{
    FImage.fill(fill);
}

void TImageCalcDocument::DrawLine(int y, const TColor* colors, int count)
{
    DrawImageLine(FImage, y, colors, count);
}

void TImageCalcDocument::DrawBlockLine(int y, int step, const TColor* colors, int count)
{
    DrawImageBlockLine(FImage, y, step, colors, count);
}

void TImageCalcDocument::DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, int stride)
{
    DrawImageBlock(FImage, x0, y0, x1, y1, block, stride);
}

void TImageCalcDocument::DrawSquares(const TSquareRec* squares, int count)
{
    DrawImageSquares(FImage, squares, count);
}

TColor TImageCalcDocument::PixelColor(int x, int y) const
{
    return Rgb32ToColor(FImage.pixel(x, y) & 0xFFFFFFu);
}

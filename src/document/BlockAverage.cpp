/*
 * Shrinks a picture by summing each channel over square blocks of source pixels and dividing once
 * per block.
 */
#include "document/BlockAverage.h"

QImage AverageImageBlocks(const QImage& image, int n)
{
    if (n <= 1)
        return image;
    // One known 32-bit layout lets the loops read pixels directly as QRgb, whatever format came
    // in; alpha is not kept.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width() / n, height = source.height() / n;
    QImage result(width, height, QImage::Format_RGB32);
    // Adding half the count before dividing does the rounding: for n = 2, a sum of 10 gives (10 +
    // 2) / 4 = 3.
    const int count = n * n;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < n; ++dy) {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y * n + dy)) + x * n;
                for (int dx = 0; dx < n; ++dx) {
                    r += qRed(in[dx]);
                    g += qGreen(in[dx]);
                    b += qBlue(in[dx]);
                }
            }
            out[x] = qRgb((r + count / 2) / count, (g + count / 2) / count, (b + count / 2) / count);
        }
    }
    return result;
}

/*
 * Encodes an opaque image as an uncompressed 24-bit BMP. The fixed header goes to the device
 * first, then the pixel rows in bands, which MakeInOrder has one function fill and another write.
 * The public entry refuses other image formats before a byte is written and turns an allocation
 * failure into a false return. A false return after the header has gone out leaves a partial file
 * in the device.
 */
#include "app/BmpEncoder.h"

#include "app/RenderThreads.h"

#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

namespace {
constexpr int HeaderBytes = 14 + 40; // file header and BITMAPINFOHEADER
constexpr std::size_t BandBytes = 65536;

void PutLe(unsigned char* p, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool WriteBmpUnguarded(const QImage& image, QIODevice& device, int threads)
{
    const int width = image.width(), height = image.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3
    // = 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::uint64_t pixelBytes = std::uint64_t(rowBytes) * std::uint64_t(height);
    if (pixelBytes + HeaderBytes > 0xFFFFFFFFu) // the format's sizes are 32-bit
        return false;
    unsigned char header[HeaderBytes] = {'B', 'M'};
    PutLe(header + 2, std::uint32_t(pixelBytes + HeaderBytes), 4);
    PutLe(header + 10, HeaderBytes, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, std::uint32_t(width), 4);
    PutLe(header + 22, std::uint32_t(height), 4); // positive: the bottom row first
    PutLe(header + 26, 1, 2);                     // planes
    PutLe(header + 28, 24, 2);                    // bits per pixel
    PutLe(header + 34, std::uint32_t(pixelBytes), 4);
    PutLe(header + 38, std::uint32_t(std::max(0, image.dotsPerMeterX())), 4);
    PutLe(header + 42, std::uint32_t(std::max(0, image.dotsPerMeterY())), 4);
    if (device.write(reinterpret_cast<const char*>(header), HeaderBytes) != HeaderBytes)
        return false;

    // At least 1, so that a row longer than BandBytes still gets a band. A width of 1000 takes
    // 3000 bytes a row, hence 65536 / 3000 = 21 rows.
    const int rowsPerBand = int(std::max<std::size_t>(1, BandBytes / rowBytes));
    // Rounded up, so the last band may be short: 50 rows in bands of 21 make 3 bands, the last of
    // 8 rows.
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    // Band b holds the file's rows b * rowsPerBand.., the image's rows from the bottom.
    return MakeInOrder(
        bands, threads,
        [&](int band, std::vector<unsigned char>& bytes) {
            const int first = band * rowsPerBand, rows = std::min(rowsPerBand, height - first);
            // The zeros become the padding at the end of each row, which the pixel loop never
            // reaches.
            bytes.assign(std::size_t(rows) * rowBytes, 0);
            for (int r = 0; r < rows; ++r) {
                const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - (first + r)));
                unsigned char* out = bytes.data() + std::size_t(r) * rowBytes;
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = static_cast<unsigned char>(qBlue(px[x]));
                    out[1] = static_cast<unsigned char>(qGreen(px[x]));
                    out[2] = static_cast<unsigned char>(qRed(px[x]));
                }
            }
        },
        [&](int, std::vector<unsigned char>& bytes) {
            return device.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
                   qint64(bytes.size());
        });
}
} // namespace

bool BmpWriterTakes(const QImage& image)
{
    // The encoder reads scan lines as QRgb, which this 32-bit format guarantees.
    return !image.isNull() && image.format() == QImage::Format_RGB32;
}

bool WriteBmpImage(const QImage& image, QIODevice& device, int threads)
{
    if (!BmpWriterTakes(image))
        return false;
    try {
        return WriteBmpUnguarded(image, device, threads);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

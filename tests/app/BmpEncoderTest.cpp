/*
 * Checks the BMP writer against Qt's by encoding the same image with both into memory and
 * comparing the bytes. The images hold random pixels, so a misplaced row or channel shows. A
 * second test covers the images that must be declined and a device that cannot be written.
 */
#include "app/BmpEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {
QByteArray Encoded(const std::function<bool(QIODevice&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An ASSERT would not compile here, because it returns without a value.
    EXPECT_TRUE(write(buffer));
    return bytes;
}
} // namespace

// The file is byte for byte the one Qt's writer makes (which the command wrote before), for
// every row padding, bands of one row or many, and whatever the threads.
TEST(BmpEncoder, FilesAreQtsOwnBytesWhateverTheThreads)
{
    // Rows of 3-byte pixels are padded to a multiple of 4: widths 1, 2, 3 and 4 need 1, 2, 3 and 0
    // bytes.
    const QSize sizes[] = {{1, 1}, {2, 3}, {3, 7}, {4, 5}, {37, 23}, {640, 480}, {30000, 3}};
    for (const QSize& size : sizes) {
        QImage image(size, QImage::Format_RGB32);
        // Seeded from the size, so a failure repeats with the same pixels.
        std::mt19937 random(unsigned(size.width() * 31 + size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
        // Two different resolutions, so that swapped header fields would show.
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(2835);
        ASSERT_TRUE(BmpWriterTakes(image));
        const QByteArray qt = Encoded([&](QIODevice& d) { return QImageWriter(&d, "bmp").write(image); });
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                         std::to_string(threads) + " threads");
            const QByteArray ours = Encoded([&](QIODevice& d) { return WriteBmpImage(image, d, threads); });
            EXPECT_TRUE(ours == qt) << ours.size() << " bytes against " << qt.size();
        }
    }
}

TEST(BmpEncoder, OnlyOpaqueImagesAreTakenAndARefusingDeviceFails)
{
    EXPECT_FALSE(BmpWriterTakes(QImage()));
    EXPECT_FALSE(BmpWriterTakes(QImage(4, 4, QImage::Format_ARGB32)));
    EXPECT_FALSE(BmpWriterTakes(QImage(4, 4, QImage::Format_Indexed8)));
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    // QBuffer refuses writes in this mode, and the writer has to report that as false.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WriteBmpImage(image, readOnly, 4));
}

#include "app/PngEncoder.h"

#include "base/ImageText.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// Noise on the left (every filter loses), smooth gradients on the right (the predicting
// filters win), a few alpha levels when the format has them.
QImage TestImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(unsigned(width * 7919 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = (x + y) % 3 == 0 ? 255 : (x * 37 + y) % 256;
            const QRgb c = x < width / 2 ? QRgb(random()) : qRgb(x % 256, (y * 3) % 256, (x + 2 * y) % 256);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    QImage converted = format == QImage::Format_Indexed8
                           ? image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither)
                           : image.convertToFormat(format);
    converted.setDotsPerMeterX(3937);
    converted.setDotsPerMeterY(2835);
    return converted;
}

// The chunks' checksums and the zlib stream of the IDAT chunks, inflated whole (which checks
// the stream's own checksum): "" when all is right. The filtered rows in *rows when asked.
std::string StreamFault(const QByteArray& file, qsizetype expectedBytes, QByteArray* rows = nullptr)
{
    if (!file.startsWith("\x89PNG\r\n\x1a\n"))
        return "no signature";
    QByteArray stream;
    for (qsizetype p = 8; p < file.size();) {
        if (p + 12 > file.size())
            return "truncated chunk";
        const quint32 n = qFromBigEndian<quint32>(file.constData() + p);
        const QByteArray typed = file.mid(p + 4, 4 + qsizetype(n));
        const quint32 crc = qFromBigEndian<quint32>(file.constData() + p + 8 + n);
        if (crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())) != crc)
            return "bad CRC in " + typed.left(4).toStdString();
        if (typed.startsWith("IDAT"))
            stream += typed.mid(4);
        p += 12 + qsizetype(n);
    }
    QByteArray raw(expectedBytes + 1, Qt::Uninitialized);
    uLongf size = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())) != Z_OK)
        return "the pixels' zlib stream is broken";
    if (qsizetype(size) != expectedBytes)
        return "the stream holds " + std::to_string(size) + " bytes";
    if (rows)
        *rows = raw.left(expectedBytes);
    return "";
}

// The filter libpng's heuristic picks for a row (bytes per pixel bpp; zeros above the image):
// the smallest sum of the filtered bytes taken as signed values, the first of equal ones.
int ExpectedFilter(const std::vector<int>& cur, const std::vector<int>& prev, int bpp)
{
    long best = -1;
    int chosen = 0;
    for (int type = 0; type < 5; ++type) {
        long sum = 0;
        for (std::size_t i = 0; i < cur.size(); ++i) {
            const int a = i >= std::size_t(bpp) ? cur[i - bpp] : 0, b = prev[i];
            const int c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
            int predicted = 0;
            if (type == 1)
                predicted = a;
            else if (type == 2)
                predicted = b;
            else if (type == 3)
                predicted = (a + b) / 2;
            else if (type == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            const int d = (cur[i] - predicted) & 0xFF;
            sum += d < 128 ? d : 256 - d;
        }
        if (best < 0 || sum < best) {
            best = sum;
            chosen = type;
        }
    }
    return chosen;
}

} // namespace

// Every format, size and level: a valid file that decodes to the image's own pixels with its
// texts and resolution, the same bytes whatever the number of threads.
TEST(PngEncoder, FilesDecodeToTheImageWithItsTextsWhateverTheThreads)
{
    struct TCase {
        const char* Name;
        int Width, Height;
        QImage::Format Format;
    };
    const TCase cases[] = {
        {"one pixel", 1, 1, QImage::Format_RGB32},
        {"odd sizes", 37, 23, QImage::Format_RGB32},
        {"many bands, each primed by the last", 700, 400, QImage::Format_RGB32},
        {"alpha", 301, 250, QImage::Format_ARGB32},
        {"premultiplied alpha", 120, 90, QImage::Format_ARGB32_Premultiplied},
        {"indexed", 64, 40, QImage::Format_Indexed8},
        {"rows wider than a band", 50000, 3, QImage::Format_RGB32},
    };
    const QString view = QStringLiteral("[Quorbit]\nCentre=-0.75 ; é à ü\n");
    for (const TCase& c : cases) {
        QImage image = TestImage(c.Width, c.Height, c.Format);
        image.setText(QStringLiteral("Quorbit"), view);
        image.setText(QStringLiteral("QuorbitTuile"), QStringLiteral("1/2x2"));
        const bool alpha = image.hasAlphaChannel();
        const QImage expected = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE(std::string(c.Name) + ", level " + std::to_string(level));
            QByteArray first;
            for (int threads : {1, 5}) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                ASSERT_TRUE(WritePngImage(image, buffer, level, threads));
                buffer.close();
                if (threads == 1)
                    first = bytes;
                else
                    EXPECT_TRUE(bytes == first) << "the bytes change with the threads";
            }
            EXPECT_EQ(StreamFault(first, qsizetype(c.Height) * (1 + c.Width * (alpha ? 4 : 3))), "");
            const QImage decoded = QImage::fromData(first, "PNG");
            ASSERT_FALSE(decoded.isNull());
            EXPECT_EQ(decoded.hasAlphaChannel(), alpha);
            EXPECT_TRUE(decoded.convertToFormat(expected.format()) == expected) << "other pixels";
            EXPECT_EQ(decoded.text(QStringLiteral("Quorbit")), view);
            EXPECT_EQ(decoded.text(QStringLiteral("QuorbitTuile")), QStringLiteral("1/2x2"));
            EXPECT_EQ(decoded.dotsPerMeterX(), 3937);
            EXPECT_EQ(decoded.dotsPerMeterY(), 2835);
            QBuffer reread(&first);
            reread.open(QIODevice::ReadOnly);
            const ImageText::TResult text = ImageText::Read(reread, QStringLiteral("Quorbit"), 1 << 20);
            EXPECT_EQ(text.Status, ImageText::tsFound);
            EXPECT_EQ(text.Text, view);
        }
    }
}

// Compressed, each row is filtered with the filter of the least cost: noise (every filter
// loses), gradients (the predicting ones win), flat areas, bytes that wrap around, with and
// without alpha.
TEST(PngEncoder, EachRowGetsTheFilterOfTheLeastCost)
{
    QImage flat(90, 12, QImage::Format_RGB32);
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            flat.setPixel(x, y,
                          y < 4 ? qRgb(200, 200, 200) : qRgb((x * 250) % 256, 255 - y * 20, (x * y) % 256));
    for (const QImage& image :
         {TestImage(301, 40, QImage::Format_RGB32), TestImage(120, 30, QImage::Format_ARGB32), flat}) {
        const bool alpha = image.hasAlphaChannel();
        const int bpp = alpha ? 4 : 3;
        const int width = image.width();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WritePngImage(image, buffer, 1, 3));
        QByteArray rows;
        ASSERT_EQ(StreamFault(bytes, qsizetype(image.height()) * (1 + width * bpp), &rows), "");
        std::vector<int> prev(std::size_t(width * bpp), 0), cur(prev.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb p = image.pixel(x, y);
                const int channels[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                for (int k = 0; k < bpp; ++k)
                    cur[std::size_t(x * bpp + k)] = channels[k];
            }
            EXPECT_EQ(int(rows[qsizetype(y) * (1 + width * bpp)]), ExpectedFilter(cur, prev, bpp))
                << "row " << y << " of a " << width << " pixel wide image";
            prev = cur;
        }
    }
}

TEST(PngEncoder, ANullImageOrARefusingDeviceFails)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WritePngImage(QImage(), buffer, 1, 2));
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WritePngImage(TestImage(700, 400, QImage::Format_RGB32), readOnly, 1, 4));
}

// An encoding begun before the picture is complete, its rows handed over from the top at
// uneven paces while the rows below still hold other pixels (changed before each hand-over):
// the same bytes as the complete picture's, the texts set at the end included. A picture
// moved elsewhere before the write is encoded all over again, to the same bytes.
TEST(PngEncoder, RowsEncodedAsTheyAreDoneGiveTheSameFile)
{
    const QImage final = TestImage(700, 400, QImage::Format_RGB32);
    const QString view = QStringLiteral("[Quorbit]\nCentre=-0.75\n");
    struct TCase {
        const char* Name;
        std::vector<int> Steps; // rows handed over at each step, in turn, until all are
        bool Moved = false;
    };
    const TCase cases[] = {
        {"nothing before the write", {}},
        {"row by row", {1}},
        {"uneven steps across the bands", {7, 61, 1, 130, 3}},
        {"all of them, then the write", {400}},
        {"the picture copied before the write", {50}, true},
    };
    for (const TCase& c : cases) {
        for (int level : {0, 1, 9}) {
            for (int threads : {1, 5}) {
                SCOPED_TRACE(std::string(c.Name) + ", level " + std::to_string(level) + ", threads " +
                             std::to_string(threads));
                QImage expected = final;
                expected.setText(QStringLiteral("Quorbit"), view);
                QByteArray wanted;
                QBuffer wantedBuffer(&wanted);
                wantedBuffer.open(QIODevice::WriteOnly);
                ASSERT_TRUE(WritePngImage(expected, wantedBuffer, level, threads));

                QImage picture(final.size(), QImage::Format_RGB32);
                picture.fill(0xFF204060u);
                picture.setDotsPerMeterX(final.dotsPerMeterX());
                picture.setDotsPerMeterY(final.dotsPerMeterY());
                TPngEncoding encoding(picture, level, threads);
                int done = 0;
                for (std::size_t step = 0; !c.Steps.empty() && done < picture.height(); ++step) {
                    const int next = std::min(picture.height(), done + c.Steps[step % c.Steps.size()]);
                    for (int y = done; y < next; ++y)
                        std::memcpy(picture.scanLine(y), final.constScanLine(y),
                                    std::size_t(final.bytesPerLine()));
                    // What is below is not done yet: other pixels there each time.
                    for (int y = next; y < picture.height(); ++y)
                        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), picture.width(),
                                    QRgb(0xFF000000u | unsigned(step * 2654435761u)));
                    encoding.RowsDone(next);
                    // Time for the threads to take the bands now begun (but row by row): one
                    // that read a row not yet handed over would read the other pixels.
                    if (threads > 1 && c.Steps != std::vector<int>{1})
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    done = next;
                }
                for (int y = done; y < picture.height(); ++y)
                    std::memcpy(picture.scanLine(y), final.constScanLine(y),
                                std::size_t(final.bytesPerLine()));
                picture.setText(QStringLiteral("Quorbit"), view);
                const QImage moved = c.Moved ? picture.copy() : QImage();
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                ASSERT_TRUE(encoding.Write(c.Moved ? moved : picture, buffer));
                EXPECT_TRUE(bytes == wanted) << "other bytes than the complete picture's";
            }
        }
    }
}

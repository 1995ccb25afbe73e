// The text of PNG and JPEG files read from their structure: what Qt writes, and hostile shapes.
#include "base/ImageText.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using namespace ImageText;

// Gives the low bytes of v, highest first, as PNG and JPEG store numbers: 0x0123 in 2 bytes
// becomes 01 23. Higher bytes are dropped, so v must fit.
QByteArray BigEndian(std::uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// The length field counts the data alone, while the CRC covers type and data. With goodCrc false
// the lowest bit of the CRC is flipped, so it is sure to be wrong while the chunk stays well
// formed.
QByteArray Chunk(const QByteArray& type, const QByteArray& data, bool goodCrc = true)
{
    const QByteArray body = type + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return BigEndian(std::uint32_t(data.size()), 4) + body +
           BigEndian(std::uint32_t(crc) ^ (goodCrc ? 0 : 1), 4);
}

QByteArray Deflated(const QByteArray& bytes)
{
    // compress takes the room available in size and puts the length really used back in it, so the
    // buffer starts at the worst case and is cut afterwards.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    out.truncate(qsizetype(size));
    return out;
}

const QByteArray PngSignature("\x89PNG\r\n\x1A\n", 8);
// The length is given because the data holds zero bytes, at which a plain literal would end. These
// 13 bytes describe one RGB pixel, 8 bits per sample.
const QByteArray Ihdr = Chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
const QByteArray Iend = Chunk("IEND", "");

QByteArray Png(const QByteArray& chunks)
{
    // One RGB pixel is a filter byte and three samples, hence the four bytes deflated here. The
    // extra chunks stand before them.
    return PngSignature + Ihdr + chunks + Chunk("IDAT", Deflated(QByteArray(4, '\0'))) + Iend;
}

QByteArray Segment(unsigned char marker, const QByteArray& data)
{
    // A JPEG segment's length includes its own two bytes: 10 bytes of data give 12. Data must
    // therefore stay within 65533 bytes, as the 40000-byte filler below does.
    return QByteArray(1, char(0xFF)) + char(marker) + BigEndian(std::uint32_t(data.size() + 2), 2) + data;
}

QByteArray Jpeg(const QByteArray& segments)
{
    return QByteArray("\xFF\xD8", 2) + Segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0") + segments +
           Segment(0xDA, QByteArray(10, '\0')) + QByteArray("\x12\x34\xFF\xD9", 4);
}

TResult ReadBytes(const QByteArray& bytes, qint64 limit = 1 << 20)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, QStringLiteral("Quorbit"), limit);
}

QByteArray Written(const char* format, const QString& text)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(0xFF336699u);
    // A null string, not just an empty one, means a picture without the text; the absent cases
    // depend on it.
    if (!text.isNull())
        image.setText(QStringLiteral("Quorbit"), text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return buffer.data();
}

// The ê takes one byte in Latin-1 and two in UTF-8, so a text decoded with the wrong one would not
// compare equal.
const QString View = QStringLiteral("[Calcul]\r\nMaxIter=256\r\n\r\n[Fenêtre]\r\nBord Gauche= -2.0\r\n");

// What the program's own writer (Qt's PNG and JPEG writers) puts in, comes back out.
TEST(ImageText, ReadsTheTextQtWrites)
{
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const TResult read = ReadBytes(Written(format, View));
        EXPECT_EQ(read.Status, tsFound);
        EXPECT_EQ(read.Text, View);
    }
    EXPECT_EQ(ReadBytes(Written("png", QString())).Status, tsAbsent);
    EXPECT_EQ(ReadBytes(Written("jpeg", QString())).Status, tsAbsent);
}

TEST(ImageText, HostileShapesCostNoMoreThanTheLimit)
{
    const QByteArray latin1 = View.toLatin1();
    // The explicit 8 keeps the zero byte that ends a keyword in PNG text chunks.
    const QByteArray key("Quorbit\0", 8);
    const QByteArray other("Comment\0", 8);
    const QByteArray filler(40000, 'x');
    QByteArray manyOthers, manyComments;
    // Either run comes to about 12 MB, far over the 1 MiB limit, yet the wanted text behind it
    // must be found: texts under another keyword may not count against the limit.
    for (int i = 0; i < 300; ++i) {
        manyOthers += Chunk("tEXt", other + filler);
        manyComments += Segment(0xFE, "Comment: " + filler);
    }
    // Two megabytes of zeros in a few kilobytes: inflated no further than the limit.
    const QByteArray bomb = Deflated(QByteArray(2 << 20, '\0'));
    const QByteArray good = Png(Chunk("tEXt", key + latin1));
    // Where a file is cut decides its status. "cut in the text chunk" keeps 8 + 25 + 20 bytes: the
    // chunk's length, type, keyword and the first four characters, so the text is incomplete.
    // "text before the cut" loses half of the 12-byte end chunk, after the text has gone by whole.
    struct {
        const char* Name;
        QByteArray File;
        TStatus Status;
    } const cases[] = {
        {"tEXt", Png(Chunk("tEXt", key + latin1)), tsFound},
        {"zTXt", Png(Chunk("zTXt", key + '\0' + Deflated(latin1))), tsFound},
        {"iTXt, compressed", Png(Chunk("iTXt", key + QByteArray("\1\0fr\0\0", 6) + Deflated(View.toUtf8()))),
         tsFound},
        {"after 300 other texts", Png(manyOthers + Chunk("tEXt", key + latin1)), tsFound},
        {"after the pixels", PngSignature + Ihdr + Chunk("IDAT", "x") + Chunk("tEXt", key + latin1) + Iend,
         tsFound},
        {"first of two", Png(Chunk("tEXt", key + latin1) + Chunk("tEXt", key + "second")), tsFound},
        {"damaged chunk left aside", Png(Chunk("tEXt", key + "bad", false) + Chunk("tEXt", key + latin1)),
         tsFound},
        {"zTXt bomb", Png(Chunk("zTXt", key + '\0' + bomb)), tsTooLarge},
        {"iTXt bomb", Png(Chunk("iTXt", key + QByteArray("\1\0\0\0", 4) + bomb)), tsTooLarge},
        {"plain text over the limit", Png(Chunk("tEXt", key + QByteArray((1 << 20) + 1, 'x'))), tsTooLarge},
        {"broken zlib stream", Png(Chunk("zTXt", key + '\0' + Deflated(latin1).left(8))), tsAbsent},
        {"unknown compression", Png(Chunk("zTXt", key + '\1' + Deflated(latin1))), tsAbsent},
        {"iTXt without its fields", Png(Chunk("iTXt", key + QByteArray("\0\0fr", 4))), tsAbsent},
        {"a longer keyword", Png(Chunk("tEXt", QByteArray("Quorbits\0", 9) + latin1)), tsAbsent},
        {"only other texts", Png(manyOthers), tsAbsent},
        {"cut in the text chunk", good.left(PngSignature.size() + Ihdr.size() + 20), tsUnreadable},
        {"cut before the end chunk", Png("").chopped(Iend.size()), tsUnreadable},
        {"text before the cut", good.left(good.size() - 6), tsFound},
        {"length past the end", PngSignature + Ihdr + BigEndian(0x7FFFFFF0u, 4) + "tEXtQuorbit",
         tsUnreadable},
        {"length over 2^31", PngSignature + Ihdr + BigEndian(0xFFFFFFF0u, 4) + "IDAT", tsUnreadable},
        {"no header chunk first", PngSignature + Chunk("tEXt", key + latin1) + Iend, tsUnreadable},
        {"signature only", PngSignature, tsUnreadable},
        {"jpeg", Jpeg(Segment(0xFE, "Quorbit: " + View.toUtf8())), tsFound},
        {"jpeg after 300 comments", Jpeg(manyComments + Segment(0xFE, "Quorbit: " + View.toUtf8())), tsFound},
        {"jpeg, fill bytes", Jpeg("\xFF\xFF" + Segment(0xFE, "Quorbit: " + View.toUtf8())), tsFound},
        {"jpeg, key with a space", Jpeg(Segment(0xFE, "Un Quorbit: x")), tsAbsent},
        {"jpeg, comment after the data", Jpeg("") + Segment(0xFE, "Quorbit: x"), tsAbsent},
        {"jpeg, length past the end", QByteArray("\xFF\xD8\xFF\xFE\xFF\xFFQuorbit: ", 15), tsUnreadable},
        {"jpeg, length below 2", QByteArray("\xFF\xD8\xFF\xFE\0\1", 6), tsUnreadable},
        {"jpeg, no marker", QByteArray("\xFF\xD8\0\0", 4), tsUnreadable},
        {"neither", "[Calcul]\r\nMaxIter=5\r\n", tsUnreadable},
        {"empty", "", tsUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult read = ReadBytes(c.File);
        EXPECT_EQ(read.Status, c.Status);
        // With two texts in a file, comparing with View shows which one was taken. A text that is
        // refused or missing must come back empty, not in part.
        if (c.Status == tsFound)
            EXPECT_EQ(read.Text, View);
        else
            EXPECT_TRUE(read.Text.isEmpty());
    }
}

} // namespace

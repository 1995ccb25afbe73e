/*
 * Finds one keyed text by walking an image's structure front to back. Read takes the leading
 * signature bytes from the device and hands the same device, now just past them, to ReadPng or
 * ReadJpeg. These step from chunk to chunk or segment to segment, ReadExactly taking what is
 * needed and Skip passing the rest, so each step must leave the device exactly at the next header.
 * ReadPng passes a matching chunk to PngChunkText, which inflates and decodes it. A damaged
 * structure ends the walk as tsUnreadable, while a matching PNG chunk that is itself unusable is
 * passed over.
 */
#include "base/ImageText.h"

#include <QByteArray>
#include <QIODevice>
#include <cstring>
#include <new>
#include <zlib.h>

namespace ImageText {

namespace {

std::uint32_t BigEndian32(const char* p)
{
    // Through unsigned bytes, since a plain char of 0x80 or more may be negative and would spread
    // its sign over the higher bits. Bytes 00 00 01 02 give 258.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

unsigned BigEndian16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return unsigned(u[0]) << 8 | u[1];
}

TResult Status(TStatus status)
{
    return TResult{status, {}};
}

// Exactly n bytes from the device, or false.
bool ReadExactly(QIODevice& device, qint64 n, QByteArray* bytes)
{
    // The buffer takes its full size before anything is read, so callers bound n first: ReadPng by
    // maxChunk, ReadJpeg by the 16-bit segment length.
    bytes->resize(qsizetype(n));
    qint64 done = 0;
    // One read may return fewer bytes than asked for, so it is repeated; 0 or a negative result
    // means the rest will not come.
    while (done < n) {
        const qint64 got = device.read(bytes->data() + done, n - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Skips n bytes, which must all be there.
bool Skip(QIODevice& device, qint64 n)
{
    const qint64 to = device.pos() + n;
    // The size is compared first because a seek past the end can succeed on a file. Landing
    // exactly on the end is accepted, and the next read then fails.
    return to <= device.size() && device.seek(to);
}

enum TInflate : std::uint8_t { ifDone, ifBroken, ifTooLarge };

// A zlib stream inflated whole, at most maxBytes of it.
TInflate Inflate(const char* data, qsizetype size, qint64 maxBytes, QByteArray* out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    out->clear();
    TInflate result = ifBroken;
    char buffer[16384];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // Tested before the append and before the status, so out never exceeds maxBytes, even when
        // the stream ends in this round. With a limit of 20000, a first full buffer makes 16384
        // bytes and a second would make 32768: too large.
        if (out->size() + produced > maxBytes) {
            result = ifTooLarge;
            break;
        }
        out->append(buffer, produced);
        if (status == Z_STREAM_END) {
            result = ifDone;
            break;
        }
        // Anything else (Z_BUF_ERROR: the data ends before the stream does) is a broken text.
        if (status != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return result;
}

// The text of a PNG text chunk of that type, from its data after the keyword and its zero.
TResult PngChunkText(const QByteArray& type, const char* data, qsizetype size, qint64 maxBytes)
{
    QByteArray bytes;
    bool utf8 = false;
    bool compressed = false;
    if (type == "tEXt") {
        bytes = QByteArray(data, size);
    } else if (type == "zTXt") {
        if (size < 1 || data[0] != 0) // compression method 0 (deflate) only
            return Status(tsAbsent);
        compressed = true;
        ++data;
        --size;
    } else {
        // iTXt: compression flag and method, language tag, translated keyword, then the text.
        if (size < 2 || (data[0] != 0 && data[0] != 1) || data[1] != 0)
            return Status(tsAbsent);
        compressed = data[0] == 1;
        const char* end = data + size;
        const char* p = data + 2;
        // Passes the language tag and the translated keyword, each ended by a zero and possibly
        // empty. For the bytes 0 0 'f' 'r' 0 0 'A', p goes from 2 to 5, then to 6, leaving "A" as
        // the text.
        for (int field = 0; field < 2; ++field) {
            const auto* zero = static_cast<const char*>(std::memchr(p, 0, std::size_t(end - p)));
            if (!zero)
                return Status(tsAbsent);
            p = zero + 1;
        }
        utf8 = true;
        size = end - p;
        data = p;
        if (!compressed)
            bytes = QByteArray(data, size);
    }
    if (compressed) {
        const TInflate inflated = Inflate(data, size, maxBytes, &bytes);
        if (inflated != ifDone)
            return Status(inflated == ifTooLarge ? tsTooLarge : tsAbsent);
    } else if (bytes.size() > maxBytes) {
        return Status(tsTooLarge);
    }
    // iTXt holds UTF-8, the two older chunk types Latin-1.
    return TResult{tsFound, utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes)};
}

TResult ReadPng(QIODevice& device, const QByteArray& key, qint64 maxBytes)
{
    // The keyword, its zero, and room for the other fields of an iTXt chunk before the text.
    const qint64 maxChunk = maxBytes + 4096;
    QByteArray header, data;
    bool first = true;
    for (;;) {
        if (!ReadExactly(device, 8, &header))
            return Status(tsUnreadable); // cut short before the end chunk
        const std::uint32_t length = BigEndian32(header.constData());
        const QByteArray type = header.mid(4);
        // The sum is made in 64 bits so that it cannot wrap. The 4 are the check bytes that follow
        // the data of each chunk and are not counted in its length.
        if (length > 0x7FFFFFFFu || device.pos() + qint64(length) + 4 > device.size())
            return Status(tsUnreadable);
        if (first && type != "IHDR")
            return Status(tsUnreadable);
        first = false;
        if (type == "IEND")
            return Status(tsAbsent);
        const qint64 keyLength = key.size();
        // The length must leave room for the key and its zero, which keeps rest at 0 or more. With
        // a 10-byte key and a length of 50, 11 bytes are read and rest is 39.
        if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && qint64(length) > keyLength) {
            if (!ReadExactly(device, keyLength + 1, &data))
                return Status(tsUnreadable);
            const qint64 rest = qint64(length) - keyLength - 1;
            // The zero right after the key makes the match whole: "Title" does not match a chunk
            // named "Titles".
            if (data.startsWith(key) && data.back() == 0) {
                if (qint64(length) > maxChunk)
                    return Status(tsTooLarge);
                QByteArray body;
                if (!ReadExactly(device, rest + 4, &body))
                    return Status(tsUnreadable);
                // A chunk whose check fails is left aside, as the PNG library leaves it.
                uLong crc = crc32(0L, Z_NULL, 0);
                // The check covers the type and the data but not the length, so the pieces are
                // added in file order. The last 4 bytes of body are the stored check itself, hence
                // rest and not body.size().
                crc = crc32(crc, reinterpret_cast<const Bytef*>(type.constData()), 4);
                crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
                crc = crc32(crc, reinterpret_cast<const Bytef*>(body.constData()), uInt(rest));
                if (crc == BigEndian32(body.constData() + rest)) {
                    const TResult text = PngChunkText(type, body.constData(), qsizetype(rest), maxBytes);
                    // A text that cannot be decoded does not end the search; a later chunk under
                    // the same key may still supply it.
                    if (text.Status == tsFound || text.Status == tsTooLarge)
                        return text;
                }
                continue;
            }
            if (!Skip(device, rest + 4))
                return Status(tsUnreadable);
            continue;
        }
        if (!Skip(device, qint64(length) + 4))
            return Status(tsUnreadable);
    }
}

TResult ReadJpeg(QIODevice& device, const QString& key, qint64 maxBytes)
{
    QByteArray bytes;
    for (;;) {
        if (!ReadExactly(device, 1, &bytes) || std::uint8_t(bytes[0]) != 0xFF)
            return Status(tsUnreadable);
        // Fill bytes (0xFF) may stand before a marker.
        std::uint8_t marker = 0xFF;
        while (marker == 0xFF) {
            if (!ReadExactly(device, 1, &bytes))
                return Status(tsUnreadable);
            marker = std::uint8_t(bytes[0]);
        }
        // The end of the image, or the start of the coded data: the comments come before.
        if (marker == 0xD9 || marker == 0xDA)
            return Status(tsAbsent);
        // These markers stand alone, with no length after them, so the next marker follows at
        // once.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (!ReadExactly(device, 2, &bytes))
            return Status(tsUnreadable);
        const unsigned length = BigEndian16(bytes.constData());
        // The length counts its own two bytes: 2 is an empty segment, and anything less would make
        // the unsigned length - 2 wrap to a huge number.
        if (length < 2)
            return Status(tsUnreadable);
        if (marker != 0xFE) {
            if (!Skip(device, length - 2))
                return Status(tsUnreadable);
            continue;
        }
        if (!ReadExactly(device, length - 2, &bytes))
            return Status(tsUnreadable);
        // "key: text", the key without a space.
        const QString comment = QString::fromUtf8(bytes);
        // The first ": " separates key from text, so later ones stay in the text: "Title: a: b"
        // under "Title" has its colon at 5 and gives "a: b".
        const qsizetype colon = comment.indexOf(QLatin1String(": "));
        if (colon > 0 && QStringView(comment).left(colon) == key) {
            if (qint64(bytes.size()) > maxBytes)
                return Status(tsTooLarge);
            return TResult{tsFound, comment.mid(colon + 2)};
        }
    }
}

} // namespace

TResult Read(QIODevice& device, const QString& key, qint64 maxTextBytes)
{
    QByteArray signature;
    if (!ReadExactly(device, 2, &signature))
        return Status(tsUnreadable);
    if (std::uint8_t(signature[0]) == 0xFF && std::uint8_t(signature[1]) == 0xD8)
        return ReadJpeg(device, key, maxTextBytes);
    QByteArray rest;
    // The two bytes already taken are not read again, so only the other six of the PNG signature
    // are compared here. The key becomes Latin-1 because ReadPng matches it against raw bytes.
    if (signature == "\x89P" && ReadExactly(device, 6, &rest) && rest == QByteArray("NG\r\n\x1A\n", 6))
        return ReadPng(device, key.toLatin1(), maxTextBytes);
    return Status(tsUnreadable);
}

} // namespace ImageText

#pragma once
// The text an image file carries under a key, read from the file's structure without decoding
// a single pixel: the text chunks of a PNG file (tEXt, zTXt, iTXt) and the comment segments
// of a JPEG file ("key: text", as Qt writes them). The reader reads the small headers of the
// chunks and segments and skips the rest (the pixels) by their lengths, each checked against
// the file's size; only a chunk under the key is read, and a compressed text is inflated no
// further than the limit. A hostile file costs at most the limit in memory, whatever its size.
#include <QString>
#include <QtGlobal>
#include <cstdint>

class QIODevice;

namespace ImageText {

enum TStatus : std::uint8_t {
    tsFound,      // Text holds the text of the first chunk or comment under the key
    tsAbsent,     // a readable image without that text
    tsUnreadable, // neither a PNG nor a JPEG file, or broken before the text
    tsTooLarge,   // the text is longer than the limit
};

struct TResult {
    TStatus Status = tsAbsent;
    QString Text;
};

// The text under key in the PNG or JPEG file open for reading in device (told apart by their
// signatures); maxTextBytes bounds the text's bytes once inflated. The device must allow seeking.
TResult Read(QIODevice& device, const QString& key, qint64 maxTextBytes);

} // namespace ImageText

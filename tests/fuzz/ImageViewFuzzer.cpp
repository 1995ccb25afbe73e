// The view an image carries (PNG text chunks, JPEG comments) on any bytes: no crash, no
// undefined behaviour, no hang, no more memory than the text's limit; a text found under a
// small limit is the text found under a large one; the program's own reader of --render
// images, on the same bytes in a file, agrees with the bare reader, and what it gives is in
// range.
#include "FuzzSupport.h"
#include "app/RenderImage.h"
#include "base/ImageText.h"

#include <QBuffer>

namespace {

ImageText::TResult ReadWithLimit(const QByteArray& bytes, qint64 limit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ImageText::Read(buffer, ImageParamKey, limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qint64 SmallLimit = 256;
    const ImageText::TResult small = ReadWithLimit(bytes, SmallLimit);
    // The inputs are at most 8 KiB: inflated, a text reaches some 8 MiB; the large limit is
    // kept below that so that one bomb does not slow the whole run down.
    constexpr qint64 LargeLimit = 64 * 1024;
    const ImageText::TResult large = ReadWithLimit(bytes, LargeLimit);
    fuzz::Check(small.Status == ImageText::tsFound || small.Text.isEmpty(), "only a found text has a text");
    if (small.Status == ImageText::tsFound) {
        fuzz::Check(small.Text.size() <= SmallLimit, "the text holds to its limit");
        fuzz::Check(large.Status == ImageText::tsFound && large.Text == small.Text,
                    "the limit changes nothing below it");
    }

    // The reader of --render, on the same bytes in a file.
    const QString input = fuzz::Path("input");
    fuzz::WriteFile(input, data, size);
    TParamFileData params;
    QString error;
    const bool read = ReadImageParams(input, &params, &error, LargeLimit);
    fuzz::Check(read == error.isEmpty(), "a failure says why");
    // (Reading the view's text itself is the parameter-file target's work.)
    fuzz::Check(!read || large.Status == ImageText::tsFound, "a view only from a found text");
    fuzz::Check(read || large.Status != ImageText::tsFound || error.contains(QStringLiteral("paramètres")),
                "a found text fails only for what it holds");
    if (read) {
        fuzz::Check(params.MaxIter >= 1, "the limit is at least 1");
        fuzz::Check(params.Palette.MaxIter == params.MaxIter, "the palette is laid out for the limit");
        const int cursors = ColorBarCount(params.Palette);
        fuzz::Check(cursors >= 0 && cursors <= MaxColorBars, "at most 100 cursors");
    }
    return 0;
}

#include "app/RenderImage.h"

#include "base/FileAccess.h"
#include "base/ImageText.h"
#include "document/ParamText.h"

#include <QFile>

QImage AverageBlocks(const QImage& image, int n)
{
    if (n <= 1)
        return image;
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = source.width() / n, height = source.height() / n;
    QImage result(width, height, QImage::Format_RGB32);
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

bool IsParamImageName(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    return ext == QLatin1String(".png") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
}

bool ReadImageParams(const QString& path, TParamFileData* params, QString* error, qint64 maxTextBytes)
{
    // Only the file's structure and its text are read, never its pixels: a huge image costs
    // nothing, and a hostile one no more than the text's limit.
    QFile file;
    QString reason;
    if (!FileAccess::OpenRegularFile(path, file, &reason)) {
        *error = QStringLiteral("fichier illisible : %1 (%2)").arg(path, reason);
        return false;
    }
    const ImageText::TResult text = ImageText::Read(file, ImageParamKey, maxTextBytes);
    switch (text.Status) {
    case ImageText::tsUnreadable:
        *error = QStringLiteral("image illisible : %1").arg(path);
        return false;
    case ImageText::tsTooLarge:
        *error = QStringLiteral("fichier illisible : %1 (le texte \"%2\" de l'image dépasse la limite de %3)")
                     .arg(path, ImageParamKey, FileAccess::SizeText(maxTextBytes));
        return false;
    case ImageText::tsAbsent:
    case ImageText::tsFound:
        break;
    }
    const std::optional<TParamFileData> read =
        text.Status == ImageText::tsFound ? ReadParamFileText(text.Text) : std::nullopt;
    if (!read) {
        *error = QStringLiteral("l'image %1 ne contient pas de paramètres Quorbit").arg(path);
        return false;
    }
    *params = *read;
    return true;
}

#include "app/RenderImage.h"

#include "document/ParamText.h"

#include <QImageReader>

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

bool ReadImageParams(const QString& path, TParamFileData* params, QString* error)
{
    QImageReader reader(path);
    // The text is taken from the decoded image: the reader's own text of the header joins lines.
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("image illisible : %1").arg(path);
        return false;
    }
    const QString text = image.text(ImageParamKey);
    const std::optional<TParamFileData> read = text.isEmpty() ? std::nullopt : ReadParamFileText(text);
    if (!read) {
        *error = QStringLiteral("l'image %1 ne contient pas de paramètres Quorbit").arg(path);
        return false;
    }
    *params = *read;
    return true;
}

#include "document/ImageView.h"

#include "base/FileAccess.h"
#include "base/ImageText.h"
#include "document/ParamText.h"

#include <QFile>
#include <QImage>

bool IsViewImageName(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    return ext == QLatin1String(".png") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
}

void SetImageView(QImage& image, std::uint16_t maxIter, const TPlaneWindow& window,
                  const TColorBarsData& palette, const TPreciseWindow* precise, TColouring colouring)
{
    image.setText(ImageView::TextKey, ParamFileText(maxIter, window, palette, precise, colouring));
}

std::optional<TParamFileData> ReadImageView(const QString& path)
{
    // The text is read from the file's chunks or comments, without decoding the pixels and
    // bounded as every file the program reads.
    QFile file;
    QString reason;
    if (!FileAccess::OpenRegularFile(path, file, &reason))
        return std::nullopt;
    const ImageText::TResult text = ImageText::Read(file, ImageView::TextKey, qint64(16) << 20);
    return text.Status == ImageText::tsFound ? ReadParamFileText(text.Text) : std::nullopt;
}

#include "document/ImageView.h"

#include "document/ParamText.h"

#include <QImage>
#include <QImageReader>

bool IsViewImageName(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    return ext == QLatin1String(".png") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
}

void SetImageView(QImage& image, std::uint16_t maxIter, const TPlaneWindow& window,
                  const TColorBarsData& palette, const TPreciseWindow* precise)
{
    image.setText(ImageView::TextKey, ParamFileText(maxIter, window, palette, precise));
}

std::optional<TParamFileData> ReadImageView(const QString& path)
{
    QImageReader reader(path);
    // The text is taken from the decoded image: the reader's header text joins the lines.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QString text = image.text(ImageView::TextKey);
    return text.isEmpty() ? std::nullopt : ReadParamFileText(text);
}

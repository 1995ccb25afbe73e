/*
 * Recovers the view parameters that an image carries as text. The file is opened, the text stored
 * under ImageParamKey is extracted within a byte limit, and that text is parsed as a parameter
 * file. A stage that fails puts its message in error and returns false, and params is written only
 * once the parse has succeeded.
 */
#include "app/RenderImage.h"

#include "base/FileAccess.h"
#include "base/ImageText.h"
#include "document/ParamText.h"

#include <QFile>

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
    // An absent text becomes nullopt here and so shares the message of a text that does not parse:
    // in both cases the image holds no usable parameters.
    const std::optional<TParamFileData> read =
        text.Status == ImageText::tsFound ? ReadParamFileText(text.Text) : std::nullopt;
    if (!read) {
        *error = QStringLiteral("l'image %1 ne contient pas de paramètres Quorbit").arg(path);
        return false;
    }
    *params = *read;
    return true;
}

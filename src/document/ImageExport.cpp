#include "document/ImageExport.h"

#include "base/FileAccess.h"
#include "document/ParamFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

TImageExportFormat ImageExportFormat(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    if (ext == QLatin1String(".bmp"))
        return efBmp;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return efJpeg;
    if (ext == QLatin1String(".png"))
        return efPng;
    if (ext == QLatin1String(".gif"))
        return efGif;
    return efUnknown;
}

namespace {
QString Failure(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Impossible d'enregistrer l'image dans le fichier\r%1\r%2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// Why no image can be written at that name, known before trying (empty when none is known).
QString PlaceProblem(const QFileInfo& info)
{
    const QFileInfo dir(info.absolutePath());
    if (!dir.exists())
        return QStringLiteral("Le dossier n'existe pas.");
    if (!dir.isDir())
        return QStringLiteral("Le chemin du dossier désigne un fichier.");
    if (info.isDir())
        return QStringLiteral("Ce nom est celui d'un dossier.");
    // A device, a FIFO or a socket (or a link to one) is never replaced by a picture.
    if (info.exists() && !info.isFile())
        return QStringLiteral("Ce nom n'est pas celui d'un fichier ordinaire.");
    if (info.fileName().toUtf8().size() > 255)
        return QStringLiteral("Le nom du fichier est trop long.");
    // A protected file stays as it is, even where the folder would let it be replaced.
    if (info.exists() && !info.isWritable())
        return QStringLiteral("Le fichier est protégé en écriture.");
    return QString();
}
} // namespace

bool WriteImageFile(const QImage& image, const QString& fileName, TImageExportFormat format, int quality,
                    QString* error)
{
    const char* writerFormat = format == efBmp    ? "bmp"
                               : format == efJpeg ? "jpeg"
                               : format == efPng  ? "png"
                                                  : nullptr;
    if (!writerFormat) {
        *error = QStringLiteral("Format de fichier non reconnu.");
        return false;
    }
    const QFileInfo info(fileName);
    if (const QString problem = PlaceProblem(info); !problem.isEmpty()) {
        *error = Failure(fileName, problem);
        return false;
    }
    // The system's reason for a failed write comes in French; the encoder's own failure apart.
    QImageWriter::ImageWriterError encoderError = QImageWriter::UnknownError;
    QString reason;
    const bool written = FileAccess::WriteWholeFile(
        fileName,
        [&](QIODevice& device) {
            QImageWriter writer(&device, writerFormat);
            if (format == efJpeg)
                writer.setQuality(quality);
            const bool encoded = writer.write(image);
            encoderError = writer.error();
            return encoded;
        },
        &reason);
    if (written)
        return true;
    if (!QFileInfo(info.absolutePath()).isWritable())
        *error = Failure(fileName, QStringLiteral("Le dossier est protégé en écriture."));
    else if (!reason.isEmpty())
        *error = Failure(fileName, QStringLiteral("L'écriture a échoué (%1).").arg(reason));
    else if (encoderError == QImageWriter::UnsupportedFormatError)
        *error = Failure(fileName, QStringLiteral("Ce format d'image n'est pas disponible."));
    else
        *error = Failure(fileName, QStringLiteral("L'image n'a pas pu être codée."));
    return false;
}

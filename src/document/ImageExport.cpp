#include "document/ImageExport.h"

#include "document/ParamFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

TImageExportFormat ImageExportFormat(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    if (ext == QLatin1String(".bmp"))
        return efBmp;
    if (ext == QLatin1String(".jpg"))
        return efJpeg;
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
    const char* writerFormat = format == efBmp ? "bmp" : format == efJpeg ? "jpeg" : nullptr;
    if (!writerFormat) {
        *error = QStringLiteral("Format de fichier non reconnu.");
        return false;
    }
    const QFileInfo info(fileName);
    if (const QString problem = PlaceProblem(info); !problem.isEmpty()) {
        *error = Failure(fileName, problem);
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = Failure(fileName,
                         QFileInfo(info.absolutePath()).isWritable()
                             ? QStringLiteral("Le fichier ne peut être créé (%1).").arg(file.errorString())
                             : QStringLiteral("Le dossier est protégé en écriture."));
        return false;
    }
    QImageWriter writer(&file, writerFormat);
    if (format == efJpeg)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        *error =
            Failure(fileName, writer.error() == QImageWriter::UnsupportedFormatError
                                  ? QStringLiteral("Ce format d'image n'est pas disponible.")
                                  : QStringLiteral("L'écriture a échoué (%1).").arg(writer.errorString()));
        return false;
    }
    if (!file.commit()) {
        *error = Failure(fileName, QStringLiteral("L'écriture a échoué (%1).").arg(file.errorString()));
        return false;
    }
    return true;
}

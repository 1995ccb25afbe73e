/*
 * Gathers the stored palettes into one list and checks the names under which new ones are saved.
 * ReadFolders loads the files in folder order, which StoredPatternFolders supplies with the store
 * folder first. CheckPatternName must accept a name before PatternFilePath builds a path from it,
 * since the latter joins its parts without any check.
 */
#include "palette/StoredPatterns.h"

#include "base/AppPaths.h"
#include "base/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// The longest file name the usual file systems take, in bytes of the encoded name.
constexpr int MaxFileNameBytes = 255;
} // namespace

void TStoredPatterns::ReadFolders(const QStringList& folders)
{
    // Lives for one call only: a second ReadFolders call would add the same files again.
    QSet<QString> seen;
    for (const QString& folder : folders) {
        for (const QString& path : ListPaletteFiles(folder)) {
            const QFileInfo info(path);
            // A file's canonical path names it once whatever the road to it.
            const QString key =
                info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // An entry is added even if its file could not be read; no error is requested here.
            FPatterns.push_back(ReadPaletteFile(path));
        }
    }
}

void TStoredPatterns::Append(const QString& name, const TColorBarsData& data)
{
    FPatterns.push_back(TStoredPattern{data, name});
}

QString TStoredPatterns::ItemText(int index) const
{
    return ItemText(At(index));
}

QString TStoredPatterns::ItemText(const TStoredPattern& pattern)
{
    return pattern.Name + QStringLiteral(" (") + QString::number(pattern.Data.MaxIter) + QStringLiteral(")");
}

QStringList StoredPatternFolders()
{
    QStringList folders = {PaletteDir()};
    const QString installed = AppPaths::InstalledDataDir();
    if (!installed.isEmpty())
        folders << installed + QStringLiteral("palettes/");
    folders << QDir::currentPath();
    return folders;
}

bool CheckPatternName(const QString& name, QString* message)
{
    auto refuse = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("Entrez un nom pour la palette."));
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return refuse(
                QStringLiteral("Le nom « %1 » ne peut pas servir de nom de fichier : il contient le "
                               "caractère « %2 ».\rEntrez un nom sans « / » ni « \\ ».")
                    .arg(name, c));
        // The line and paragraph separators are not in the control category, so they need tests of
        // their own.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return refuse(
                QStringLiteral("Le nom de la palette ne peut pas servir de nom de fichier : il contient "
                               "un caractère de contrôle (saut de ligne, tabulation...)."));
    }
    // Measured in encoded bytes with the extension included, not in characters: in UTF-8, 126
    // letters "é" take 252 bytes, and ".pal" brings them to 256, one too many.
    if (QFile::encodeName(name + PaletteFile::Extension).size() > MaxFileNameBytes)
        return refuse(
            QStringLiteral("Le nom de la palette est trop long pour un nom de fichier (%1 caractères).\r"
                           "Entrez un nom plus court.")
                .arg(name.size()));
    return true;
}

QString PatternFilePath(const QString& dir, const QString& name)
{
    QString path = dir;
    // An empty dir gets no slash, which would turn a relative path into one at the root.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name + PaletteFile::Extension;
}

#pragma once
// Importing the palettes of GIMP (and of the programs that share its files): a palette
// ".gpl" (a list of colours) or a gradient ".ggr" (segments blended between two colours)
// becomes at most 100 cursors spread over the counts 0..maxIter.
//
//   a palette's colours stand at equal distances, the first at 0 and the last at maxIter (one
//   colour alone colours the whole range);
//   a gradient whose segments are all straight blends in RGB with their middle at half way, and
//   that has at most 50 of them, gives the cursors at the ends of its segments, exactly; any
//   other gradient is sampled at 100 evenly spaced points.
//
// The file is read whole only when it is a regular file of at most MaxImportBytes. A file that
// is not such a palette, holds no colour or more than 100 colours, or whose lines do not read,
// is refused with the reason in French, and nothing is imported.
#include "palette/ColorBars.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct TGimpImport {
    bool Ok = false;
    QString Error;                     // why nothing was imported (French), when !Ok
    QString Name;                      // the "Name:" of the file, when it has one
    std::vector<TColorBarRec> Cursors; // ascending positions, colours made by RGBColor
};

namespace GimpPalette {
constexpr qint64 MaxImportBytes = qint64(1024) * 1024;
// The most segments a gradient may announce.
constexpr int MaxSegments = 4096;
inline const QString FileFilter = QStringLiteral("Palettes GIMP (*.gpl *.ggr)");
} // namespace GimpPalette

// The file at path, by its extension (".gpl" or ".ggr", any letter case).
TGimpImport ImportGimpFile(const QString& path, int maxIter);
// The contents of a palette or a gradient file.
TGimpImport ParseGimpPalette(const QByteArray& bytes, int maxIter);
TGimpImport ParseGimpGradient(const QByteArray& bytes, int maxIter);

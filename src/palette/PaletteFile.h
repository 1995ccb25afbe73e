#pragma once
// Palette files (*.pal) and the cursor keys that parameter files share with them.
//
// A palette file is INI text:
//   [Info]      Nom=<name>
//   [Couleurs]  Couleur <n> Couleur=<colour>   Couleur <n> Position=<iterations>   n = 0..99
//   [Calcul]    MaxIter=<iteration limit the palette was made for>
// Colours are TColor values written as signed decimal integers; readers also take
// hexadecimal ("$", "0x", "0X"); a missing or malformed value reads as its default.
#include "palette/ColorBars.h"

#include <QString>
#include <QStringList>

class TIniFile;

namespace PaletteFile {
// Section holding the cursors, in palette files and parameter files alike.
inline const QString CursorSection = QStringLiteral("Couleurs");
inline const QString InfoSection = QStringLiteral("Info");
inline const QString NameKey = QStringLiteral("Nom");
inline const QString CalcSection = QStringLiteral("Calcul");
inline const QString MaxIterKey = QStringLiteral("MaxIter");
inline const QString Extension = QStringLiteral(".pal");
// The palette's options, in the cursors' section; written only when set, and a file without
// them reads as a palette without them.
inline const QString RepeatKey = QStringLiteral("Répéter la palette");
inline const QString CycleKey = QStringLiteral("Cycle des couleurs");

// "Couleur 12 Couleur" and "Couleur 12 Position".
QString ColorKey(int n);
QString PositionKey(int n);
} // namespace PaletteFile

// Reads all 100 cursor slots of a section into data.Bars (colour default 0, position
// default -1), whatever gaps the file has, and the options (default off); data.MaxIter is left
// alone.
void ReadColorBarsKeys(const TIniFile& ini, const QString& section, TColorBarsData& data);
// Writes the cursors of data (up to the first free slot, at most 100), each colour key before
// its position key, then the options that are set. Keys of slots beyond the cursors are not
// touched.
void WriteColorBarsKeys(TIniFile& ini, const QString& section, const TColorBarsData& data);

// One stored palette.
struct TStoredPattern {
    TColorBarsData Data;
    QString Name;
};

// Reads a palette file. A missing or unreadable file gives an empty name and no cursors;
// a missing "MaxIter" gives 0. Why a file that is there could not be read (not a regular file,
// too large, ...) goes into *readError (French; empty otherwise).
TStoredPattern ReadPaletteFile(const QString& path, QString* readError = nullptr);

// Writes the palette file at path, replacing the cursors of any earlier palette stored there,
// with "MaxIter" := maxIter. The file is replaced atomically: on failure (false) the old file
// is left as it was.
bool WritePaletteFile(const QString& path, const QString& name, const TColorBarsData& data, int maxIter);

// Full paths of the entries of dir whose names end in ".pal" (any letter case), directories
// and hidden entries included, sorted by name without regard to case.
QStringList ListPaletteFiles(const QString& dir);

#pragma once
// The list of stored palettes: the palette files read once per run, and the palettes stored
// under a name during the run. A palette is stored into the store folder (PaletteDir()); the
// list is read from there, from the installed palettes and from the current folder, each file
// once.
#include "palette/PaletteFile.h"

#include <QString>
#include <QStringList>
#include <vector>

class TStoredPatterns {
public:
    // Reads every palette file of the folders, in their order (each folder's files by name).
    // A file reached twice (the same folder given twice, a folder that is the other one through
    // a link) is read once.
    void ReadFolders(const QStringList& folders);
    // Appends an entry (no file is written).
    void Append(const QString& name, const TColorBarsData& data);

    int Count() const { return int(FPatterns.size()); }
    const TStoredPattern& At(int index) const { return FPatterns.at(std::size_t(index)); }
    // "Feu (500)": the name, a blank and the palette's iteration limit in brackets.
    QString ItemText(int index) const;
    static QString ItemText(const TStoredPattern& pattern);

private:
    std::vector<TStoredPattern> FPatterns;
};

// The folders the stored palettes are read from: the store folder (PaletteDir()), the installed
// data folder's palettes/ when the program is installed, then the current folder.
QStringList StoredPatternFolders();

// Whether a typed name can name a palette file. When it cannot, *message (when given) says why
// in French. Refused: a name without any visible character, a name holding "/" or "\", a
// control character (which the file could not keep either), or a name too long for a file name.
bool CheckPatternName(const QString& name, QString* message = nullptr);

// dir + name + ".pal" (dir with or without its trailing separator).
QString PatternFilePath(const QString& dir, const QString& name);

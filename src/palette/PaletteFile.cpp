/*
 * Stores palettes as INI text and reads them back. ReadColorBarsKeys and WriteColorBarsKeys handle
 * the cursors and options of a given section, while the file functions add the name and the
 * iteration limit from sections of their own. Nothing reaches the disk through WritePaletteFile
 * until its closing UpdateFile, whose result is returned.
 */
#include "palette/PaletteFile.h"

#include "base/IniFile.h"

#include <QDir>

namespace PaletteFile {

QString ColorKey(int n)
{
    return QStringLiteral("Couleur %1 Couleur").arg(n);
}

QString PositionKey(int n)
{
    return QStringLiteral("Couleur %1 Position").arg(n);
}

} // namespace PaletteFile

void ReadColorBarsKeys(const TIniFile& ini, const QString& section, TColorBarsData& data)
{
    // Every slot is assigned, so no old cursor survives in data. Cursors after a gap are loaded,
    // but ColorBarCount stops at the gap: with slots 0, 1 and 3 filled it gives 2.
    for (int n = 0; n < MaxColorBars; ++n) {
        TColorBarRec& bar = data.Bars[n];
        bar.Position = ini.ReadInteger(section, PaletteFile::PositionKey(n), -1);
        bar.Color = static_cast<TColor>(ini.ReadInteger(section, PaletteFile::ColorKey(n), 0));
    }
    data.Repeat = ini.ReadInteger(section, PaletteFile::RepeatKey, 0) != 0;
    data.Cycle = ini.ReadInteger(section, PaletteFile::CycleKey, 0);
}

void WriteColorBarsKeys(TIniFile& ini, const QString& section, const TColorBarsData& data)
{
    const int count = ColorBarCount(data);
    for (int n = 0; n < count; ++n) {
        ini.WriteInteger(section, PaletteFile::ColorKey(n), static_cast<std::int32_t>(data.Bars[n].Color));
        ini.WriteInteger(section, PaletteFile::PositionKey(n), data.Bars[n].Position);
    }
    // An option that is off writes no key and removes none, so a caller reusing a section must
    // erase it first, as WritePaletteFile does.
    if (data.Repeat)
        ini.WriteInteger(section, PaletteFile::RepeatKey, 1);
    if (data.Cycle != 0)
        ini.WriteInteger(section, PaletteFile::CycleKey, data.Cycle);
}

TStoredPattern ReadPaletteFile(const QString& path, QString* readError)
{
    const TIniFile ini(path);
    if (readError)
        *readError = ini.ReadError();
    TStoredPattern pattern;
    pattern.Name = ini.ReadString(PaletteFile::InfoSection, PaletteFile::NameKey, QString());
    ResetColorBarsData(pattern.Data);
    ReadColorBarsKeys(ini, PaletteFile::CursorSection, pattern.Data);
    pattern.Data.MaxIter = ini.ReadInteger(PaletteFile::CalcSection, PaletteFile::MaxIterKey, 0);
    return pattern;
}

bool WritePaletteFile(const QString& path, const QString& name, const TColorBarsData& data, int maxIter)
{
    TIniFile ini(path);
    // The cursors of a longer palette stored here before must not survive the new ones.
    ini.EraseSection(PaletteFile::CursorSection);
    ini.WriteString(PaletteFile::InfoSection, PaletteFile::NameKey, name);
    WriteColorBarsKeys(ini, PaletteFile::CursorSection, data);
    // The limit comes from the argument; data.MaxIter is not consulted.
    ini.WriteInteger(PaletteFile::CalcSection, PaletteFile::MaxIterKey, maxIter);
    return ini.UpdateFile();
}

QStringList ListPaletteFiles(const QString& dir)
{
    const QDir d(dir);
    // Name filters ignore case unless QDir::CaseSensitive is given, so ".PAL" matches too.
    const QStringList names = d.entryList(
        {QStringLiteral("*") + PaletteFile::Extension},
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QString& name : names)
        paths << d.absoluteFilePath(name);
    return paths;
}

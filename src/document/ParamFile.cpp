/*
 * Translates a view's iteration limit, colouring, plane window and palette to and from the keys of
 * a TIniFile. ReadParamFile and WriteParamFile deal with the path and the disk, while ReadParamIni
 * and WriteParamIni do the translation on an object in memory, so nothing reaches the disk before
 * UpdateFile. In both directions the bounds go through twice: first in their ordinary form, then,
 * for a deep view, in a precise form that replaces it.
 */
#include "document/ParamFile.h"

#include "base/IniFile.h"
#include "base/NumberText.h"
#include "document/DeepView.h"
#include "palette/PaletteFile.h"

#include <QFileInfo>
#include <cmath>

namespace {

// Each bound falls back by itself, so one malformed bound combines its default with the three
// others as read.
Extended ReadBound(const TIniFile& ini, const QString& key, Extended def)
{
    const QString text = ini.ReadString(ParamFile::WindowSection, key, QString());
    // A bound that is not a real keeps its default.
    return NumberText::ParseFileReal(text).value_or(def);
}

// Limits the value before narrowing it to 16 bits: 70000 becomes 65535, where a bare cast would
// wrap to 4464, and -5 becomes 1.
std::uint16_t ClampIterations(std::int32_t value)
{
    if (value < 1)
        return 1;
    if (value > 65535)
        return 65535;
    return static_cast<std::uint16_t>(value);
}

} // namespace

TParamFileData ReadParamFile(const QString& path, QString* readError)
{
    const TIniFile ini(QFileInfo(path).absoluteFilePath());
    // Assigned whether or not the read succeeded, so a text left in the caller's string from an
    // earlier call does not survive.
    if (readError)
        *readError = ini.ReadError();
    return ReadParamIni(ini);
}

TParamFileData ReadParamIni(const TIniFile& ini)
{
    TParamFileData data;
    // The writer names the section "Calcul"; any letter case is found.
    data.MaxIter = ClampIterations(ini.ReadInteger(QStringLiteral("calcul"), ParamFile::MaxIterKey, 100));
    // Any value but 0 means continuous colouring; none (or not a number) means bands.
    data.Colouring =
        ini.ReadInteger(ParamFile::CalcSection, ParamFile::ColouringKey, 0) != 0 ? coContinuous : coBands;
    data.Window.Left = ReadBound(ini, ParamFile::LeftKey, DefaultPlaneWindow.Left);
    data.Window.Top = ReadBound(ini, ParamFile::TopKey, DefaultPlaneWindow.Top);
    data.Window.Right = ReadBound(ini, ParamFile::RightKey, DefaultPlaneWindow.Right);
    data.Window.Bottom = ReadBound(ini, ParamFile::BottomKey, DefaultPlaneWindow.Bottom);
    // A deep view: the bounds again, with every digit.
    auto text = [&ini](const QString& key) {
        return ini.ReadString(ParamFile::WindowSection, key, QString());
    };
    // The ordinary bounds read above stay unless the four texts together parse as a deep window.
    // Nearest() must be taken before the move empties *deep. Window then equals
    // Precise->Nearest(), the very match WriteParamIni asks for before it writes the precise
    // digits again.
    if (std::optional<TPreciseWindow> deep =
            ParseDeepWindow(text(ParamFile::LeftKey), text(ParamFile::TopKey), text(ParamFile::RightKey),
                            text(ParamFile::BottomKey))) {
        data.Window = deep->Nearest();
        data.Precise = std::make_shared<const TPreciseWindow>(std::move(*deep));
    }
    ResetColorBarsData(data.Palette);
    ReadColorBarsKeys(ini, PaletteFile::CursorSection, data.Palette);
    // Set after both palette calls, so that the palette carries the clamped limit whatever they
    // left in this field.
    data.Palette.MaxIter = data.MaxIter;
    return data;
}

bool WriteParamFile(const QString& path, std::uint16_t maxIter, const TPlaneWindow& window,
                    const TColorBarsData& palette, const TPreciseWindow* precise, TColouring colouring)
{
    TIniFile ini(QFileInfo(path).absoluteFilePath());
    WriteParamIni(ini, maxIter, window, palette, precise, colouring);
    return ini.UpdateFile();
}

void WriteParamIni(TIniFile& ini, std::uint16_t maxIter, const TPlaneWindow& window,
                   const TColorBarsData& palette, const TPreciseWindow* precise, TColouring colouring)
{
    // The cursors of a longer palette saved here before must not be read back with this one.
    ini.EraseSection(PaletteFile::CursorSection);
    ini.WriteInteger(ParamFile::CalcSection, ParamFile::MaxIterKey, maxIter);
    // Deleting the key matters when the file was last saved with continuous colouring: a leftover
    // 1 would bring it back, whereas an absent key reads as 0, bands.
    if (colouring == coContinuous)
        ini.WriteInteger(ParamFile::CalcSection, ParamFile::ColouringKey, 1);
    else
        ini.DeleteKey(ParamFile::CalcSection, ParamFile::ColouringKey);
    ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, NumberText::FormatParamBound(window.Left));
    ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, NumberText::FormatParamBound(window.Top));
    ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey,
                    NumberText::FormatParamBound(window.Right));
    ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey,
                    NumberText::FormatParamBound(window.Bottom));
    // These four writes replace the values just written under the same keys. A precise window
    // whose nearest form differs from window belongs to another view and is ignored, leaving the
    // ordinary bounds.
    if (precise && precise->Nearest() == window && precise->IsDeep()) {
        ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, DeepBoundText(precise->Left, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, DeepBoundText(precise->Top, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey,
                        DeepBoundText(precise->Right, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey,
                        DeepBoundText(precise->Bottom, *precise));
    }
    WriteColorBarsKeys(ini, PaletteFile::CursorSection, palette);
}

// Reversed bounds pass, since only equality is refused: Left = 1 with Right = -2 is usable, Left =
// Right is not. NaN and infinities fail the finite test.
bool IsUsableWindow(const TPlaneWindow& w)
{
    return std::isfinite(w.Left) && std::isfinite(w.Top) && std::isfinite(w.Right) &&
           std::isfinite(w.Bottom) && w.Left != w.Right && w.Top != w.Bottom;
}

// Scans backwards, so the last dot wins and a dot in a directory name does not count: "a.b.QBX"
// gives ".qbx", "dir.v2/view" stops at the slash and gives an empty string, and "view." gives ".".
QString FileExtension(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == u'.')
            return fileName.mid(i).toLower();
        if (c == u':' || c == u'/')
            break;
    }
    return QString();
}

bool HasParamFileExtension(const QString& fileName)
{
    // FileExtension lower-cases its result, so the constant has to stay in lower case with its
    // dot.
    return FileExtension(fileName) == ParamFile::Extension;
}

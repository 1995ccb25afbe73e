#pragma once
// Parameter files (*.qbx): what is needed to recompute a document's image.
//
//   [Calcul]    MaxIter=<iteration limit>; "Coloration continue=1" for continuous colouring
//               (written only then: a file without it is coloured in bands)
//   [Fenêtre]   Bord Gauche=, Bord Supérieur=, Bord Droit=, Bord inférieur=  (24-character reals)
//   [Couleurs]  the palette's cursors, keyed as in palette files
//
// Windows-1252 text with CR LF line ends; section and key names match in any letter case.
#include "engine/ContinuousColor.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBars.h"

#include <QString>
#include <cstdint>
#include <memory>

class TIniFile;

struct TParamFileData {
    std::uint16_t MaxIter = 100;
    TPlaneWindow Window = DefaultPlaneWindow;
    TColorBarsData Palette; // its MaxIter is the file's iteration limit
    // A deep view's window with every digit of the file (Window is then its nearest 80-bit
    // form); null for every ordinary view.
    std::shared_ptr<const TPreciseWindow> Precise;
    TColouring Colouring = coBands;
};

namespace ParamFile {
inline const QString CalcSection = QStringLiteral("Calcul");
inline const QString MaxIterKey = QStringLiteral("MaxIter");
inline const QString ColouringKey = QStringLiteral("Coloration continue");
inline const QString WindowSection = QStringLiteral("Fenêtre");
inline const QString LeftKey = QStringLiteral("Bord Gauche");
inline const QString TopKey = QStringLiteral("Bord Supérieur");
inline const QString RightKey = QStringLiteral("Bord Droit");
inline const QString BottomKey = QStringLiteral("Bord inférieur");
inline const QString Extension = QStringLiteral(".qbx");
} // namespace ParamFile

// Reads a parameter file; a relative path is taken against the current directory. A missing
// file, key or malformed value gives its default: 100 iterations, the window (-2, 1, 1, -1),
// no cursors. An iteration limit below 1 reads as 1, one above 65535 as 65535. A file that is
// there but cannot be read (not a regular file, too large, ...) gives the defaults too, with
// the reason in *readError (French; empty otherwise).
TParamFileData ReadParamFile(const QString& path, QString* readError = nullptr);

// Writes the parameters into path, keeping the other keys and lines of an existing file; the
// cursors of an earlier palette are replaced. The file is replaced atomically: false when it
// cannot be written, the old file then being left as it was. A deep view (precise: the precise
// form of window, and deep) writes its bounds with every decimal it needs, in the same keys.
// Continuous colouring writes its key; bands remove it.
bool WriteParamFile(const QString& path, std::uint16_t maxIter, const TPlaneWindow& window,
                    const TColorBarsData& palette, const TPreciseWindow* precise = nullptr,
                    TColouring colouring = coBands);

// The same on a file already read, or held in memory: what ReadParamFile reads from it, and
// the keys WriteParamFile writes into it.
TParamFileData ReadParamIni(const TIniFile& ini);
void WriteParamIni(TIniFile& ini, std::uint16_t maxIter, const TPlaneWindow& window,
                   const TColorBarsData& palette, const TPreciseWindow* precise = nullptr,
                   TColouring colouring = coBands);

// Whether pixels can be mapped onto the window: finite bounds, the opposite ones different.
bool IsUsableWindow(const TPlaneWindow& window);

// The extension of a file name, lower-cased, with its dot: the text from the last "." when
// no ":" or "/" follows it, else empty.
QString FileExtension(const QString& fileName);
// Whether the name carries the parameter-file extension (".qbx" in any letter case).
bool HasParamFileExtension(const QString& fileName);

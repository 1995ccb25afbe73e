// A copy of a document made in memory ("Dupliquer"): what its parameter file carries (the limit,
// the plane window with a deep view's every digit, the palette), as the file would give it. The
// rest (arithmetic, scan mode, options) stays the new document's, as for a file opened.
#include "document/Kestrova.h"
#include "document/ParamFile.h"

void TKestrova::CopyViewFrom(const TKestrova& source)
{
    TParamFileData data;
    data.MaxIter = source.FView.MaxIter;
    data.Window = source.Window();
    // The file carries every digit of a deep view only; an ordinary one, its 80-bit window.
    if (std::shared_ptr<const TPreciseWindow> precise = source.PreciseWindow(); precise && precise->IsDeep())
        data.Precise = precise;
    data.Palette = source.FView.Palette;
    SetParams(data);
    // The copy shows its view at once (the source's picture comes with it).
    MapView();
}

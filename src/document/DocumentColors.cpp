#include "document/DocumentColors.h"

#include "base/MessageService.h"
#include "base/Prefs.h"
#include "document/Kestrova.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternForm.h"

bool EditDocumentColors(TKestrova& doc)
{
    if (!PatternForm)
        CreatePatternForms(doc.window() != &doc ? doc.window() : nullptr);
    TPatternForm* form = PatternForm;

    // 1. The palette, laid out for the document's iteration limit.
    TColorBarsData palette = doc.Palette();
    palette.MaxIter = doc.MaxIter();
    form->SetColorBarsData(palette);
    // 2. The colour shift (the editor places its cursor as it opens).
    form->ColorBarShift->Position = doc.ColorShift();
    // 3. The editor's preferences.
    form->SetPreferences(PrefColorBarWidth, PrefShowRGB, PrefShowColorIndex);

    // 4.
    if (form->ShowModal() == mrCancel)
        return false;

    // 5.
    doc.SetColorShift(form->ColorBarShift->Position);
    form->ColorBarsDataReset();
    doc.ColorMap() = form->ColorMap();
    form->GetColorBarsData(doc.Palette());
    doc.SetStoreView(true);
    doc.Changed();
    return true;
}

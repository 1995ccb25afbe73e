#include "document/DocumentColors.h"

#include "base/MessageService.h"
#include "base/Prefs.h"
#include "document/ColorDocument.h"
#include "document/ColorPreview.h"
#include "engine/BitmapRanged.h"
#include "palette/ColorMapRules.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternForm.h"

#include <memory>

bool EditDocumentColors(TColorDocument& doc)
{
    if (!PatternForm) {
        QWidget& widget = doc.DocumentWidget();
        CreatePatternForms(widget.window() != &widget ? widget.window() : nullptr);
    }
    TPatternForm* form = PatternForm;

    // 1. The palette, laid out for the document's iteration limit.
    TColorBarsData palette = doc.Palette();
    palette.MaxIter = doc.MaxIter();
    form->SetColorBarsData(palette);
    // 2. The colour shift (the editor places its cursor as it opens).
    form->ColorBarShift->Position = doc.ColorShift();
    // 3. The editor's preferences.
    form->SetPreferences(PrefColorBarWidth, PrefShowRGB, PrefShowColorIndex);

    // While the editor is open, the image shows the palette being edited, coloured from its
    // indices, when it is a finished computation's.
    const bool preview = !doc.Computing() && doc.ColorSource().Valid &&
                         doc.Indices().Width() == doc.Image().Image().width() &&
                         doc.Indices().Height() == doc.Image().Image().height();
    const QImage shown = doc.Image().Image();
    if (preview) {
        form->OnColorsChanged = [&doc, form] {
            // The editor's map is the palette's before its colour cycle, which the document keeps.
            auto map = std::make_unique<TColorMap>(form->ColorMap());
            CycleColorMap(*map, doc.Palette().Cycle, doc.MaxIter());
            doc.Image().Image() =
                ColorPreviewImage(doc.Indices(), *map, form->ColorBarShift->Position, doc.ColorSource());
            doc.RepaintDocument();
        };
    }

    // 4. The editor; cancelled, the image shown before comes back.
    const int result = form->ShowModal();
    form->OnColorsChanged = nullptr;
    if (result == mrCancel) {
        if (preview) {
            doc.Image().Image() = shown;
            doc.RepaintDocument();
        }
        return false;
    }

    // 5. Confirmed: the document takes the shift, the colour map and the palette.
    doc.SetColorShift(form->ColorBarShift->Position);
    form->ColorBarsDataReset();
    doc.ColorMap() = form->ColorMap();
    form->GetColorBarsData(doc.Palette());
    doc.SetStoreView(true);
    doc.Changed();
    return true;
}

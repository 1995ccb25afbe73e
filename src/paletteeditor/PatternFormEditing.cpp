// The palette editor's editing of the cursors: the cursors' mouse events, Delete, the cursor's
// and the strip's menus (copy, recolour, cut, paste, clear all) and the one step of undo.
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "palette/ColorMapRules.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternForm.h"
#include "paletteeditor/RGBEditForm.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cstdint>

// ---- Cursor events ------------------------------------------------------------------------------------

void TPatternForm::ColorBarMouseDown(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar))
        return;
    // The eraser is tested before the button, so a press of whichever mouse button removes the
    // cursor. DelColorBar defers the deletion, which lets the control finish this very press.
    if (FEditMode == emEraser) {
        SaveUndo();
        DelColorBar(bar);
        ComboNothing();
        Interpolate();
        PaintMap();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press only arms the undo copy; the first move takes it. A click without a drag thus leaves
    // the previous undo step in place.
    FUndoPending = true;
    Select(bar);
    ComboNothing();
}

void TPatternForm::DeleteSelectedBar()
{
    // Kept in a local variable because DelColorBar clears FSelectedBar on the way.
    TColorBar* bar = FSelectedBar;
    if (!bar || !FColorBars.contains(bar))
        return;
    SaveUndo();
    DelColorBar(bar);
    ComboNothing();
    Interpolate();
    PaintMap();
}

void TPatternForm::keyPressEvent(QKeyEvent* event)
{
    // A box that edits text keeps its own Delete; only the key the form receives removes.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && FSelectedBar) {
        DeleteSelectedBar();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPatternForm::ColorBarMouseMove(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar) || !(event->buttons() & Qt::LeftButton))
        return;
    // The undo copy holds the cursors as they stood before the drag.
    if (FUndoPending) {
        SaveUndo();
        FUndoPending = false;
    }
    // The control moves after this handler, so the count is that of the previous move;
    // ColorBarMouseUp reads the final one. With PrefRefreshPalette off, the map waits for the
    // release.
    bar->Position = CountAtPixel(bar->x());
    if (PrefRefreshPalette)
        Interpolate();
}

void TPatternForm::ColorBarMouseUp(TColorBar* bar, QMouseEvent* event)
{
    if (!FColorBars.contains(bar) || event->button() != Qt::LeftButton)
        return;
    ComboNothing();
    FUndoPending = false;
    bar->Position = CountAtPixel(bar->x());
    // The map, the strip and the order of the cursors follow the cursor's final place.
    Interpolate();
}

void TPatternForm::ColorBarShiftMouseUp(TColorBar* bar, QMouseEvent*)
{
    // The map is built from the colour cursors alone, so a new shift needs no Interpolate, just
    // word to the caller.
    bar->Position = CountAtPixel(bar->x());
    NotifyColorsChanged();
}

void TPatternForm::PlaceShiftCursor()
{
    // With a map 300 pixels wide, a pixel of 300 becomes 299. The inner max keeps the upper bound
    // from falling below 0, which clamp requires; Position itself is unchanged.
    const int left =
        std::clamp(PixelOfCount(ColorBarShift->Position), 0, std::max(0, MapRanged->width() - 1));
    ColorBarShift->move(left, 0);
}

// ---- Cursor menu -----------------------------------------------------------------------------------------

void TPatternForm::Copier1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    // Copied as a signed decimal number, the form Coller1Click reads back: 0x00BB0099 becomes
    // 12255385.
    QGuiApplication::clipboard()->setText(QString::number(static_cast<std::int32_t>(bar->Color())));
}

void TPatternForm::Modifiercouleur1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    if (!RGBEditForm)
        RGBEditForm = new TRGBEditForm(parentWidget());
    RGBEditForm->SetColor(bar->Color());
    // Events run during the modal dialog, so the cursor may be gone afterwards: the guard notices
    // a deleted control, the list check one that is removed but not yet deleted.
    QPointer<TColorBar> guard(bar);
    if (RunModal(RGBEditForm) != mrOk || !guard || !FColorBars.contains(bar))
        return;
    // Saved only after OK, so cancelling keeps the earlier undo step.
    SaveUndo();
    bar->SetColor(RGBEditForm->GetColor());
    Interpolate();
}

void TPatternForm::Effacer1Click(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    DelColorBar(bar);
    ComboNothing();
    Interpolate();
    PaintMap();
}

// ---- Strip menu -------------------------------------------------------------------------------------------

void TPatternForm::Coller1Click()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    // Starting at 1 makes empty text count as unreadable, as 0 stands for success. RoomForCursor
    // is asked second, so its message appears only when there is a colour to paste.
    int errorPos = 1;
    const std::int32_t value = text.isEmpty() ? 0 : NumberText::ParseStrictInteger(text, &errorPos);
    if (errorPos == 0 && RoomForCursor())
        NewColorBar(static_cast<TColor>(value), CountAtPixel(FPasteX));
    Interpolate();
}

void TPatternForm::Touteffacer1Click()
{
    // Must come before the record is reset, since it takes Repeat and Cycle from there.
    SaveUndo();
    ResetColorBarsData(FColorBarsData);
    ColorBarsReset();
    DrawMap(0, MapRanged->width() - 1);
    PaintMap();
    Interpolate();
}

// ---- Undo ---------------------------------------------------------------------------------------------

void TPatternForm::SaveUndo()
{
    // The copy takes the cursors as they are on screen.
    FUndoData = RecordOfCursors(CursorList(), FMaxIter);
    // RecordOfCursors receives just cursors and limit, so the options are copied from the record.
    FUndoData.Repeat = FColorBarsData.Repeat;
    FUndoData.Cycle = FColorBarsData.Cycle;
    UndoButton->setEnabled(true);
}

void TPatternForm::Undo()
{
    // The record is restored first because ColorBarsReset builds the controls and the repeat box
    // from it. The shift cursor is not part of the copy and stays where it is.
    FColorBarsData = FUndoData;
    ColorBarsReset();
    Interpolate();
    UndoButton->setEnabled(false);
}

void TPatternForm::UndoButtonClick()
{
    // Guards direct calls too: the button is enabled only once SaveUndo has filled FUndoData.
    if (UndoButton->isEnabled())
        Undo();
}

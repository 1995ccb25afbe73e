/*
 * Runs the palette editor's main flow: opening, the cursor list, the map strip, the colour chart,
 * the modes and the scale. FColorBars holds the live cursor controls and FColorBarsData the
 * record; edits change the controls, and Interpolate then sorts them, rebuilds FColorMap, redraws
 * the strip and tells the caller. Pixels and counts are converted through the mapping of
 * MapRanged, so its size and window must be set before cursors are placed. NewColorBar and
 * DelColorBar change only the list and the controls, which is why their callers finish with
 * Interpolate.
 */
#include "paletteeditor/PatternForm.h"

#include "base/MessageService.h"
#include "palette/ColorMapRules.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/CursorStrip.h"
#include "paletteeditor/RGBEditForm.h"
#include "paletteeditor/RandomPatternForm.h"
#include "paletteeditor/StorePatternForm.h"
#include "ui/Help.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

QPointer<TPatternForm> PatternForm;

// Each pointer is tested by itself, so a repeated call fills in just the dialogs that are null. A
// QPointer turns null when its form is destroyed with its owner, and the next call then builds a
// new one.
void CreatePatternForms(QWidget* owner)
{
    if (!RGBEditForm)
        RGBEditForm = new TRGBEditForm(owner);
    if (!RandomPatternForm)
        RandomPatternForm = new TRandomPatternForm(owner);
    if (!StorePatternForm)
        StorePatternForm = new TStorePatternForm(owner);
    if (!PatternForm)
        PatternForm = new TPatternForm(owner);
}

TPatternForm::~TPatternForm() = default;

bool TPatternForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the scale box applies the typed scale; it does not close the editor.
    if (watched == ScaleSpin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits the typed text as if the box had lost focus; returning true then keeps the
            // key from reaching the dialog's default button.
            ScaleSpin->interpretText();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TColorBar* TPatternForm::PopupBar() const
{
    return FPopupBar.data();
}

void TPatternForm::ShowPanelColor(QFrame* panel, TColor color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb32(color)));
    panel->setPalette(pal);
}

// ---- Hand-over ---------------------------------------------------------------------------------------

void TPatternForm::SetColorBarsData(const TColorBarsData& data)
{
    // The cursors made here use the scale of the moment; FormActivate makes them again once the
    // new limit has set the strip's window.
    FColorBarsData = data;
    ColorBarsReset();
}

void TPatternForm::SetPreferences(int barWidth, bool showRGB, bool showColorIndex)
{
    FBarWidth = barWidth;
    FShowRGB = showRGB;
    FShowColorIndex = showColorIndex;
}

int TPatternForm::ShowModal()
{
    FormActivate();
    const int result = RunModal(this);
    // A scripted run leaves the dialog as it found it.
    hide();
    return result;
}

// The order matters: the limit sets the window, and the window decides where the shift cursor and
// the colour cursors stand. Interpolate works on the controls present at that moment, and
// ColorBarsReset then recreates them from the record with the current bar width. FEditMode may
// still hold the mode of the previous run, in which case the new cursors start hidden until
// NormalButtonClick shows them.
void TPatternForm::FormActivate()
{
    if (!FPatternsLoaded)
        GetStoredPatterns();
    // A strip needs a limit of at least one iteration to have a scale.
    FMaxIter = std::max(1, FColorBarsData.MaxIter);
    MapRanged->SetWindow(0, 1, FMaxIter, 0);
    PlaceShiftCursor();
    Interpolate();
    ColorBarsReset();
    FEditMode = emNormal;
    NormalButton->setChecked(true);
    NormalButtonClick();
    UndoButton->setEnabled(false);
    FUndoPending = false;
    SelectedLabel->setText(ColorLabelText(FSelectedColor, FShowColorIndex, FShowRGB));
    CurrentLabel->setText(QString());
}

// ---- Cursors and record ------------------------------------------------------------------------------

std::vector<TColorBarRec> TPatternForm::CursorList() const
{
    // The list keeps the order of FColorBars, because Interpolate uses the indices it gets back to
    // pick controls from FColorBars.
    std::vector<TColorBarRec> list;
    list.reserve(std::size_t(FColorBars.size()));
    for (const TColorBar* bar : FColorBars)
        list.push_back({bar->Position, bar->Color()});
    return list;
}

void TPatternForm::ColorBarsReset()
{
    // The loop ends because DelColorBar takes the cursor out of the list at once, although the
    // control itself is deleted later.
    while (!FColorBars.isEmpty())
        DelColorBar(FColorBars.last());
    const int count = ColorBarCount(FColorBarsData);
    // NewColorBar selects what it creates, so the record's last cursor ends up selected; an empty
    // record leaves none selected.
    for (int i = 0; i < count; ++i)
        NewColorBar(FColorBarsData.Bars[i].Color, FColorBarsData.Bars[i].Position);
    // Without the blocker, setChecked would send the same signal as a click by the user.
    const QSignalBlocker quiet(RepeatCheck);
    RepeatCheck->setChecked(FColorBarsData.Repeat);
}

void TPatternForm::ColorBarsDataReset()
{
    // The palette's options stay with the cursors.
    const TColorBarsData options = FColorBarsData;
    // Replaces the whole record, so Repeat and Cycle have to be saved before this and put back
    // after it.
    FColorBarsData = RecordOfCursors(CursorList(), FMaxIter);
    FColorBarsData.Repeat = options.Repeat;
    FColorBarsData.Cycle = options.Cycle;
}

int TPatternForm::CountAtPixel(int x) const
{
    return StripCountAtPixel(MapRanged->Mapping(), x);
}

int TPatternForm::PixelOfCount(int count) const
{
    return StripPixelOfCount(MapRanged->Mapping(), count);
}

// Makes a cursor control for a count and selects it. It checks no capacity and rebuilds no map:
// the caller asks RoomForCursor where the number may grow, and calls Interpolate afterwards to put
// the appended cursor in its sorted place.
TColorBar* TPatternForm::NewColorBar(TColor color, int position)
{
    auto* bar = new TColorBar(Panel8);
    // A count at the far end stays on the last map column: with a map 300 pixels wide, left is at
    // most 299. Position keeps the count given, not one read back from the pixel.
    const int left = std::min(PixelOfCount(position), MapRanged->width() - 1);
    bar->Position = position;
    bar->setGeometry(left, 1, std::max(1, FBarWidth), Panel8->height() - 2);
    bar->SetColor(color);
    bar->setFocusPolicy(Qt::NoFocus);
    connect(bar, &TColorBar::MouseDown, this, &TPatternForm::ColorBarMouseDown);
    connect(bar, &TColorBar::MouseMove, this, &TPatternForm::ColorBarMouseMove);
    connect(bar, &TColorBar::MouseUp, this, &TPatternForm::ColorBarMouseUp);
    connect(bar, &TColorBar::PopupRequested, this, [this](TColorBar* b, const QPoint& pos) {
        // A cursor already taken out of the list must not open the menu, since the menu's commands
        // act on listed cursors.
        if (!FColorBars.contains(b))
            return;
        FPopupBar = b;
        ColorBarPopupMenu->popup(pos);
    });
    // In colour-shift mode the colour cursors are hidden, so one added then stays hidden until
    // ShowShiftCursor(false).
    bar->setVisible(FEditMode != emColorShift);
    ColorBarShift->raise();
    FColorBars.append(bar);
    Select(bar);
    return bar;
}

void TPatternForm::DelColorBar(TColorBar* bar)
{
    if (!bar || !FColorBars.contains(bar))
        return;
    // FSelectedBar is a plain pointer and would dangle after the deletion, so the selection is
    // dropped first.
    if (bar == FSelectedBar)
        Unselect();
    FColorBars.removeOne(bar);
    // The cursor may be the one whose own event is running: it goes once that event is over.
    bar->hide();
    // Until deleteLater takes effect the control can still send signals; cutting them off keeps
    // the editor from handling a cursor it has dropped.
    bar->disconnect(this);
    bar->deleteLater();
}

void TPatternForm::Select(TColorBar* bar)
{
    // Clearing the old mark first keeps at most one cursor marked; a null bar just clears the
    // selection.
    Unselect();
    FSelectedBar = bar;
    if (bar)
        bar->SetSelected(true);
}

void TPatternForm::Unselect()
{
    if (FSelectedBar)
        FSelectedBar->SetSelected(false);
    FSelectedBar = nullptr;
}

void TPatternForm::ComboNothing()
{
    // Index -1 shows no entry, as the edited cursors need no longer match the stored palette that
    // was chosen.
    PatternCombo->setCurrentIndex(-1);
}

void TPatternForm::Interpolate()
{
    const std::vector<TColorBarRec> cursors = CursorList();
    // Fills the colour map and returns the sorted order as indices into the cursor list. Cursors
    // at 50, 10 and 30 give 1, 2, 0, and the loop below rearranges the controls to 10, 30, 50.
    // Each index must occur once, or a control would drop out of FColorBars while still on the
    // panel.
    const std::vector<int> order = InterpolateCursors(cursors, *FColorMap);
    // Repetition overwrites the map after interpolation, so the strip shows the repeated colours
    // too.
    if (FColorBarsData.Repeat)
        RepeatColorMapOverCursors(*FColorMap, cursors.data(), int(cursors.size()));
    QList<TColorBar*> sorted;
    sorted.reserve(FColorBars.size());
    for (int index : order)
        sorted.append(FColorBars[index]);
    FColorBars = sorted;
    DrawMap(0, MapRanged->width() - 1);
    PaintMap();
    NotifyColorsChanged();
}

void TPatternForm::NotifyColorsChanged()
{
    if (OnColorsChanged)
        OnColorsChanged();
}

bool TPatternForm::RoomForCursor()
{
    if (FColorBars.size() < MaxColorBars)
        return true;
    MessageDlg(QStringLiteral("La palette compte déjà %1 curseurs, le plus grand nombre possible.\r"
                              "Supprimez un curseur avant d'en ajouter un autre.")
                   .arg(MaxColorBars),
               mtInformation, mbOK);
    return false;
}

// ---- The map strip ---------------------------------------------------------------------------------

void TPatternForm::DrawMap(int fromX, int toX)
{
    // The image is made anew when the strip's size changes. Only the columns from fromX to toX are
    // written, so after a resize the range must cover the full width or the rest stays black.
    const QSize size = MapRanged->size();
    if (FMapBitmap.size() != size) {
        FMapBitmap = QImage(size, QImage::Format_RGB32);
        FMapBitmap.fill(Qt::black);
    }
    const int first = std::max(fromX, 0);
    const int last = std::min(toX, size.width() - 1);
    if (first > last || size.height() <= 0)
        return;
    // Colour depends on x alone, so one row is computed and copied to every line.
    std::vector<QRgb> row(std::size_t(last - first + 1));
    for (int x = first; x <= last; ++x) {
        const int count = CountAtPixel(x);
        // A count outside the colour map draws as colour 0 instead of reading past the table.
        const TColor color = count >= 0 && count < ColorMapSize ? (*FColorMap)[std::size_t(count)] : 0;
        row[std::size_t(x - first)] = ColorToRgb32(color);
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FMapBitmap.scanLine(y));
        std::copy(row.begin(), row.end(), line + first);
    }
}

void TPatternForm::PaintMap()
{
    // Only schedules a repaint, so several calls within one handler cost a single paint.
    MapRanged->update();
}

void TPatternForm::MapRangedMouseMove(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    IndexLabel->setText(QString::number(CountAtPixel(x)));
    IndexLabel->move(x, 0);
}

void TPatternForm::MapRangedMouseUp(QMouseEvent* event)
{
    if (FEditMode != emNormal)
        return;
    const int x = event->position().toPoint().x();
    if (event->button() != Qt::LeftButton) {
        FPasteX = x; // the right button opens the strip's menu; "Coller" puts its cursor here
        return;
    }
    if (!RoomForCursor())
        return;
    // The new cursor takes the colour last picked in the chart and the count under the mouse.
    NewColorBar(FSelectedColor, CountAtPixel(x));
    Interpolate();
}

// ---- The colour field --------------------------------------------------------------------------------

TColor TPatternForm::ChartColorAt(const QPoint& point) const
{
    // A point outside the chart takes the nearest edge pixel, so x = -5 reads column 0. The chart
    // must hold at least one pixel, or the upper bound would fall below the lower.
    const int x = std::clamp(point.x(), 0, FChart.width() - 1);
    const int y = std::clamp(point.y(), 0, FChart.height() - 1);
    return Rgb32ToColor(FChart.pixel(x, y));
}

void TPatternForm::ColorsRangedMouseMove(QMouseEvent* event)
{
    const TColor color = ChartColorAt(event->position().toPoint());
    ShowPanelColor(CurrentColorPanel, color);
    CurrentLabel->setText(ColorLabelText(color, FShowColorIndex, FShowRGB));
}

void TPatternForm::ColorsRangedMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TColor color = ChartColorAt(event->position().toPoint());
    // Sets the colour for cursors added later; the cursor selected on the strip keeps its own.
    FSelectedColor = color;
    ShowPanelColor(CurrentColorPanel, color);
    ShowPanelColor(SelectedColorPanel, color);
    CurrentLabel->setText(ColorLabelText(color, FShowColorIndex, FShowRGB));
    SelectedLabel->setText(CurrentLabel->text());
}

// ---- Modes --------------------------------------------------------------------------------------------

void TPatternForm::ShowShiftCursor(bool show)
{
    // The two kinds of cursor share one panel, and only one kind is shown at a time.
    ColorBarShift->setVisible(show);
    if (show)
        ColorBarShift->raise();
    for (TColorBar* bar : FColorBars)
        bar->setVisible(!show);
}

void TPatternForm::NormalButtonClick()
{
    // Mode and button are set together, so a direct call, as from FormActivate, leaves them in
    // step.
    FEditMode = emNormal;
    NormalButton->setChecked(true);
    ShowShiftCursor(false);
}

void TPatternForm::EraserButtonClick()
{
    FEditMode = emEraser;
    EraserButton->setChecked(true);
    ShowShiftCursor(false);
}

void TPatternForm::ColorShiftButtonClick()
{
    FEditMode = emColorShift;
    ColorShiftButton->setChecked(true);
    ShowShiftCursor(true);
}

// ---- Scale --------------------------------------------------------------------------------------------

void TPatternForm::ScaleSpinChange()
{
    // The controls go into the record first, because ColorBarsReset deletes them and builds new
    // ones from it. Width and window come next, since the new cursors are placed by them, and
    // Interpolate last, to redraw the map at the new size.
    ColorBarsDataReset();
    const int w = std::max(4, ScaledStripWidth(ScaleSpin->value(), ScrollBox1->width()));
    Panel4->SetStripWidth(w);
    MapRanged->SetWindow(0, 1, FMaxIter, 0);
    ColorBarsReset();
    // The shift cursor keeps its count; its place follows the new scale.
    PlaceShiftCursor();
    Interpolate();
}

void TPatternForm::Button1Click()
{
    // A spin box signals only a changed value, so pressing this at scale 0 redraws nothing.
    ScaleSpin->setValue(0);
}

void TPatternForm::Scale1ButtonClick()
{
    ScaleSpin->setValue(OneToOneScale(FMaxIter, ScrollBox1->width()));
}

void TPatternForm::HelpButtonClick()
{
    ShowHelp(HelpContext);
}

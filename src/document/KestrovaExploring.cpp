// Exploring a document's views: the zoom band, the window's shape, the view history, the
// parameters dialog, and the parameter files.
#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "document/ChangePlan.h"
#include "document/ColorCycle.h"
#include "document/Computation.h"
#include "document/ComputationController.h"
#include "document/DeepView.h"
#include "document/DocumentColors.h"
#include "document/DocumentHost.h"
#include "document/HistoryView.h"
#include "document/ImageView.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ViewGeometry.h"
#include "document/ZoomDialog.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "ui/DoubleEdit.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"
#include "ui/IntegerEdit.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cmath>

// ---- Exploring -------------------------------------------------------------------------------

void TKestrova::PaintBoxMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!StartsZoomBand(button) || FDragging)
        return;
    FDragging = true;
    const int px = ClampToBox(x, PaintBox->width()), py = ClampToBox(y, PaintBox->height());
    FZoomRect = {px, py, px, py};
    DrawZoomRect();
}

void TKestrova::PaintBoxMouseUp()
{
    if (!FDragging)
        return;
    DrawZoomRect(); // erases the band
    // Mapped with the mapping in force before the change; a band without width or height
    // (a click) has no window and asks nothing.
    std::optional<TPlaneWindow> window = ZoomWindow(PaintBox->Mapping(), FZoomRect);
    // A band that leads deeper than the 80-bit window holds, or one in a view held with every
    // digit: the window with every digit.
    std::shared_ptr<TPreciseWindow> deep;
    if (window) {
        std::optional<TPreciseWindow> precise =
            PreciseZoomWindow(PreciseOrExact(FView.Window(), FView.HeldPrecise()), PaintBox->width(),
                              PaintBox->height(), FZoomRect);
        if (precise && (precise->IsDeep() || PreciseWindow())) {
            if (BeyondDepthLimit(*precise)) {
                FDragging = false;
                RepaintDocument();
                MessageDlg(DepthLimitMessage(), mtInformation, mbOK);
                return;
            }
            deep = std::make_shared<TPreciseWindow>(std::move(*precise));
            window = deep->Nearest();
        }
    }
    // "Zoomer sans confirmation": the band applies at once with the dialog's last choices.
    if (!window || (!PrefZoomWithoutConfirm && RunModal(ZoomDialogForm()) != mrOk)) {
        FDragging = false;
        RepaintDocument();
        return;
    }
    NormalizeRect(FZoomRect);
    FView.SetWindow(*window, deep);
    MapView();
    FDragging = false;
    FStoreView = ZoomDialogForm()->StoreViewCheckBox->isChecked();
    Changed();
}

void TKestrova::DrawZoomRect()
{
    FZoomBandShown = !FZoomBandShown;
    PaintBox->update();
}

namespace {
// The window that holds the document on the screen (its MDI sub-window, or the document). A
// maximised or minimised one is put back to its normal state, and laid out at once, before its
// sizes are read for a resize.
QWidget* ShowNormalLaidOut(TKestrova* doc)
{
    QWidget* outer = doc->SubWindow() ? static_cast<QWidget*>(doc->SubWindow()) : doc;
    if (outer->isMaximized() || outer->isMinimized()) {
        outer->showNormal();
        if (doc->layout())
            doc->layout()->activate();
    }
    return outer;
}
} // namespace

void TKestrova::ResizeWindowTo(int w, int h)
{
    ShowNormalLaidOut(this)->resize(w, h);
    MapView();
}

void TKestrova::ResizeWindow(int dw, int dh)
{
    const QWidget* outer = ShowNormalLaidOut(this);
    ResizeWindowTo(outer->width() + dw, outer->height() + dh);
}

void TKestrova::zoom11Click()
{
    ShowNormalLaidOut(this);
    // The image's pixels are device pixels: on a screen of more of them per logical pixel the
    // box takes the image's size in logical pixels.
    const qreal ratio = std::max<qreal>(PaintBox->devicePixelRatioF(), 1);
    const TSizeDelta d =
        OneToOneDelta(int(std::lround(FImage->Width() / ratio)), int(std::lround(FImage->Height() / ratio)),
                      PaintBox->width(), PaintBox->height());
    ResizeWindow(d.DW, d.DH);
}

void TKestrova::NotSqueezed()
{
    ShowNormalLaidOut(this);
    const TSizeDelta d = NotSqueezedDelta(FImageRect, PaintBox->width(), PaintBox->height());
    ResizeWindow(d.DW, d.DH);
}

TViewHistory& TKestrova::ViewHistory() const
{
    return FHost ? FHost->History() : THistoryView::StandaloneHistory();
}

void TKestrova::ShowHistory()
{
    THistoryView* view = HistoryViewForm();
    if (view->History().Count() == 0)
        return;
    const int result = view->Execute();
    // Closing may have moved the history's position.
    if (FHost)
        FHost->UpdateButtons();
    if (result == mrOk) {
        if (const TViewEntry* entry = view->Shown())
            ApplyView(view->EditedWindow(), view->EditedPreciseWindow(), *entry);
    }
}

void TKestrova::ApplyView(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise,
                          const TViewParams& view)
{
    // A deep view comes back with every digit.
    FView.SetWindow(window, precise);
    FView.Palette = view.Palette;
    FView.MaxIter = std::uint16_t(std::clamp(view.MaxIter, 1, 65535));
    FView.Colouring = view.Colouring;
    MapView();
    FStoreView = false;
    Changed();
}

namespace {
// Stops the document's computation and waits until its end has been handled, so that what
// follows starts from an idle document. False when the document went away meanwhile.
bool StopAndSettle(TKestrova* doc)
{
    if (!doc->Computing())
        return true;
    QPointer<TKestrova> guard(doc);
    doc->StopComputing();
    QTimer tick;
    tick.start(20);
    while (guard && guard->Computing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !guard.isNull();
}
} // namespace

void TKestrova::HistoryStep(bool forward)
{
    if (!StopAndSettle(this))
        return;
    TViewHistory& history = ViewHistory();
    if (forward)
        history.GoForward();
    else
        history.GoBack();
    const int index = history.PositionIndex();
    if (index >= 0) {
        const TViewEntry& entry = history.Entry(index);
        ApplyView(entry.Window, entry.Precise, entry);
    }
    if (FHost)
        FHost->UpdateButtons();
}

void TKestrova::EditOptions()
{
    TParamDialog2* dialog = ParamDialog2Form();
    // 1. The window is restored from this copy when the dialog is cancelled.
    const TPlaneWindow saved = FView.Window();
    const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow();
    // While it is open the dialog maps the windows it shows on the paint box.
    MapView();
    dialog->FPaintBox = PaintBox;
    // 2. The dialog shows the document's settings.
    dialog->MaxIterSpinEdit->setValue(FView.MaxIter);
    dialog->EpsilonEdit->SetValue(FEpsilon);
    dialog->SetEdgeWindow(saved);
    dialog->FPrecise = precise;
    dialog->ShowPreciseTexts();
    dialog->NormalResolutionRadio->setChecked(FWindowResolution);
    dialog->UserResolutionRadio->setChecked(!FWindowResolution);
    dialog->WidthEdit->SetValue(FImageRect.Right);
    dialog->HeightEdit->SetValue(FImageRect.Bottom);
    dialog->CalcModeCombo->setCurrentIndex(
        FView.Arithmetic == arPerturbation ? TParamDialog2::PerturbationItem : int(FView.Arithmetic));
    dialog->CalcModeCombo->setEnabled(!PrefAutoArithmetic);
    dialog->ScanModeCombo->setCurrentIndex(FScanMode);
    dialog->ContinuousCheck->setChecked(FView.Colouring == coContinuous);
    // 3. Cancelled: the window the dialog may have moved goes back.
    const int result = dialog->Execute();
    const std::shared_ptr<const TPreciseWindow> typed = dialog->TypedPrecise();
    dialog->FPrecise = nullptr;
    dialog->FPaintBox = nullptr;
    if (result != mrOk) {
        MapView();
        return;
    }
    // 4. Confirmed: the document takes the dialog's settings, its view all at once.
    TDocumentView edited = FView;
    // A deep view keeps every digit, those typed or those it had.
    edited.SetWindow(dialog->EdgeWindow(), typed ? typed : dialog->EdgeWindow() == saved ? precise : nullptr);
    edited.MaxIter = std::uint16_t(std::clamp(dialog->MaxIterSpinEdit->value(), 1, 65535));
    const int arithmetic = dialog->CalcModeCombo->currentIndex();
    if (arithmetic >= arFloat80 && arithmetic <= arFixed16)
        edited.Arithmetic = TArithmetic(arithmetic);
    else if (arithmetic == TParamDialog2::PerturbationItem)
        edited.Arithmetic = arPerturbation;
    const TColouring colouring = dialog->ContinuousCheck->isChecked() ? coContinuous : coBands;
    const bool recolour = colouring != FView.Colouring;
    edited.Colouring = colouring;
    // 5. A new limit: the palette fitted to it (after asking how) and the view recorded.
    const bool fitted = edited.MaxIter != edited.Palette.MaxIter;
    if (fitted) {
        FitColorBarsData(edited.Palette, edited.MaxIter, AskFitPalette() == mrYes);
        edited.Palette.MaxIter = edited.MaxIter;
    }
    FView = std::move(edited);
    MapView();
    if (fitted) {
        BuildColorMap(FView.Palette, *FColorMap);
        FStoreView = true;
    }
    FEpsilon = dialog->EpsilonEdit->Value();
    if (dialog->WidthEdit->IsValid())
        FImageRect.Right = dialog->WidthEdit->Value();
    if (dialog->HeightEdit->IsValid())
        FImageRect.Bottom = dialog->HeightEdit->Value();
    FWindowResolution = dialog->NormalResolutionRadio->isChecked();
    const int scan = dialog->ScanModeCombo->currentIndex();
    if (scan >= smDefault && scan <= smProgressive)
        FScanMode = TScanMode(scan);
    if (recolour)
        FModified = true; // the parameter file keeps it
    // 6. An image of its own size: the window resized so that it is shown unsqueezed.
    if (!FWindowResolution)
        NotSqueezed();
    // 7. Another colouring shows at once: the image is computed in it.
    if (recolour && !FComputing)
        Compute();
}

// ---- Parameter files ---------------------------------------------------------------------

bool TKestrova::SaveParamAs(const QString& fileName)
{
    if (!WriteParamFile(fileName, FView.MaxIter, FView.Window(), FView.Palette, PreciseWindow().get(),
                        FView.Colouring)) {
        MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(fileName), mtError, mbOK);
        return false;
    }
    return true;
}

bool TKestrova::ReadParam(const QString& fileName)
{
    QString reason;
    TParamFileData data;
    try {
        data = ReadParamFile(fileName, &reason);
    } catch (const std::bad_alloc&) {
        reason = FileAccess::NoMemoryReason();
    }
    if (!reason.isEmpty()) {
        MessageDlg(QStringLiteral("Impossible de lire le fichier (%1).\r%2").arg(reason, fileName), mtError,
                   mbOK);
        return false;
    }
    if (data.Precise && BeyondDepthLimit(*data.Precise)) {
        MessageDlg(DepthLimitMessage(), mtInformation, mbOK);
        data.Precise = nullptr;
    }
    SetParams(data);
    return true;
}

void TKestrova::SetParams(const TParamFileData& data)
{
    FView.MaxIter = data.MaxIter;
    // The mapping follows at the caller's Changed or Compute. A window without extent on an
    // axis (equal opposite bounds) or with a bound beyond the reals has no scale: equalising it
    // would fill the window with not-a-number, which the next save would write into the file.
    // The document then keeps the default window.
    FView.Assign(IsUsableWindow(data.Window) || data.Precise ? data.Window : DefaultPlaneWindow,
                 data.Precise);
    FView.Palette = data.Palette;
    FView.Palette.MaxIter = FView.MaxIter;
    FView.Colouring = data.Colouring;
}

bool TKestrova::Enregistrerlesparamtressous1Click()
{
    if (!SaveDialogParam) {
        SaveDialogParam =
            new QFileDialog(this, QStringLiteral("Enregistrer les paramètres"), QDir::currentPath());
        SaveDialogParam->setOption(QFileDialog::DontUseNativeDialog, true);
        SaveDialogParam->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialogParam->setFileMode(QFileDialog::AnyFile);
        SaveDialogParam->setNameFilters(
            {QStringLiteral("Fichiers texte (*.qbx)"), QStringLiteral("Tous fichiers (*.*)")});
        SaveDialogParam->setDefaultSuffix(QStringLiteral("qbx"));
        PrepareFileDialog(SaveDialogParam);
        SetHelpContext(SaveDialogParam, hcSaveParamFile); // F1: the page on saving parameters
    }
    // A document opened from an image offers a parameter file of the image's name, not the
    // image itself (which the save would replace with text).
    const QString caption = Caption();
    SaveDialogParam->selectFile(
        IsViewImageName(caption) ? QFileInfo(caption).completeBaseName() + QStringLiteral(".qbx") : caption);
    if (RunFileDialog(SaveDialogParam) != mrOk)
        return false;
    const QStringList files = SaveDialogParam->selectedFiles();
    if (files.isEmpty())
        return false;
    const QString fileName = files.first();
    if (!SaveParamAs(fileName))
        return false;
    SetCaption(QFileInfo(fileName).fileName());
    if (FHost)
        FHost->AddRecentFile(fileName);
    return true;
}

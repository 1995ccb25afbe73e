// The document's side of a computation: the image and index plane prepared for a view, the job
// handed to its TComputationController, the commands that pause, stop and set the priority,
// the end handled, and the worker's drawing calls.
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
#include "document/ImagePreparation.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ViewGeometry.h"
#include "document/ViewPreview.h"
#include "document/ZoomDialog.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {

const QString AbsolutePriorityWarning =
    QStringLiteral("Si vous donnez la priorité absolue,\rle calcul passera avant tous les autres programmes, "
                   "qui pourront répondre lentement jusqu'à sa fin.\r\rVoulez vous continuer ?");

enum class TResize { Done, NoMemory };

// Gives the picture and its indices the size width x height: a picture of another size is
// replaced by the old one stretched over the new size, indices of another size by the old ones
// stretched. Nothing changes when the memory cannot be had. A large image is made ready on a
// thread of its own, `doc` showing that it is busy meanwhile; the caller checks that the
// document still exists afterwards (the windows' events run during the wait).
TResize ResizeImage(TBitmapRanged& image, TIndexPlane& indices, int width, int height, QRgb fill,
                    TKestrova* doc)
{
    const bool samePicture = image.Width() == width && image.Height() == height;
    if (samePicture && indices.Width() == width && indices.Height() == height)
        return TResize::Done;
    const bool large = std::int64_t(width) * std::int64_t(height) >= LargeImagePixels ||
                       std::int64_t(image.Width()) * std::int64_t(image.Height()) >= LargeImagePixels;
    // The old indices move to the preparation (no copy of them); they come back on a refusal.
    auto oldIndices = std::make_shared<TIndexPlane>(std::move(indices));
    indices = TIndexPlane();
    auto prepared = std::make_shared<TPreparedImage>();
    auto ok = std::make_shared<bool>(false);
    const QImage oldPicture = image.Image();
    auto work = [=] { *ok = PrepareImage(oldPicture, *oldIndices, width, height, fill, prepared.get()); };
    if (!large) {
        work();
    } else {
        const QPointer<TKestrova> alive(doc);
        doc->Status(QStringLiteral("Préparation de l'image (%1 x %2 pixels)...").arg(width).arg(height));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        RunAwayFromGuiThread(work);
        QGuiApplication::restoreOverrideCursor();
        if (!alive)
            return TResize::Done;
    }
    if (!*ok) {
        indices = std::move(*oldIndices);
        return TResize::NoMemory;
    }
    // A picture of the same size stays as it is (only its indices were of another size).
    if (!samePicture)
        image.SetImage(prepared->Picture);
    indices = std::move(prepared->Indices);
    return TResize::Done;
}

} // namespace

// ---- Computation control ------------------------------------------------------------------

void TKestrova::Compute()
{
    if (FComputing) {
        StopComputing();
        return;
    }
    SettleLayout();
    // Refuse, before anything changes, an image the machine cannot hold.
    const TIntRect imageRect = FWindowResolution ? WindowImageRect() : FImageRect;
    QString sizeMessage;
    if (!CheckImageSize(
            imageRect.Right, imageRect.Bottom, &sizeMessage,
            DocumentAllocationBytes(imageRect.Right, imageRect.Bottom,
                                    std::int64_t(FImage->Width()) * std::int64_t(FImage->Height()),
                                    FIndices.HasFractions() || FView.Colouring == coContinuous))) {
        MessageDlg(sizeMessage, mtError, mbOK);
        return;
    }

    // The computation of the document's parameters: the plane window gets equal scales on
    // the paint box, the image its mapping of that window (the window is kept for a refusal).
    const TPlaneWindow window = FView.Window();
    const std::shared_ptr<const TPreciseWindow> precise = FView.Precise();
    const TComputationRequest request = ComputationRequest(imageRect);
    TComputation computation = BuildComputation(request);
    FView.SetWindow(computation.Window);
    FView.SetPrecise(computation.Precise);
    MapView();
    // The old picture shows until the worker overwrites it: stretched to the new size, as are
    // its indices. A large image is made ready away from the GUI thread, which meanwhile paints.
    const bool sameSize = FImage->Width() == imageRect.Right && FImage->Height() == imageRect.Bottom;
    // A view resized with its scale kept shows the old picture where its points fall instead.
    const bool resizedView =
        !sameSize && request.Mapping && CanMovePicture(FImage->Mapping(), computation.Mapping);
    const QImage moved =
        resizedView ? MovedPicture(FImage->Image(), FImage->Mapping(), computation.Mapping, imageRect.Right,
                                   imageRect.Bottom, Panel1->palette().color(QPalette::Window))
                    : QImage();
    const QPointer<TKestrova> alive(this);
    const TResize resized = ResizeImage(*FImage, FIndices, imageRect.Right, imageRect.Bottom,
                                        Panel1->palette().color(QPalette::Window).rgb(), this);
    if (!alive)
        return; // closed while the image was made ready
    if (resized == TResize::NoMemory) {
        FView.SetWindow(window);
        FView.SetPrecise(precise);
        MapView();
        MessageDlg(ImageTooLargeMessage(imageRect.Right, imageRect.Bottom), mtError, mbOK);
        return;
    }
    FImageRect = imageRect;
    // A view of the same size shows at once the old picture moved and scaled to it. A new
    // worker computes meanwhile: its rows are drawn on this thread, so only after the picture
    // was moved. One that replaces a running computation waits for that one's end first, with
    // the moved picture already shown.
    const bool replacing = FController->Running();
    const TPlaneMapping shownMapping = FImage->Mapping();
    if (sameSize && replacing)
        ShowMovedPicture(computation.Mapping);
    FImage->Window() = computation.Window;
    if (request.Mapping)
        FImage->Mapping() = computation.Mapping; // a moved view keeps its factors to the last bit
    else
        FImage->UpdateMapping();
    if (resizedView)
        FImage->Image() = moved;
    // Continuous colouring keeps each pixel's fraction beside its index, for recolouring.
    if (FIndices.HasFractions() != (FView.Colouring == coContinuous))
        FIndices.SetFractions(FView.Colouring == coContinuous);

    FView.Arithmetic = ApplyArithmeticCheck(computation.Check, FView.Arithmetic);
    computation.SetArithmetic(FView.Arithmetic);

    // The document counts as computing only once its worker exists.
    const TViewParams computed{FImage->Window(), FView.MaxIter, FView.Palette, computation.Precise,
                               FView.Colouring};
    QString failure;
    const TComputationController::TStart started = FController->Start(*computation.Job, &failure);
    if (sameSize && !replacing) {
        const TPlaneMapping mapping = FImage->Mapping();
        ShowMovedPicture(shownMapping, computation.Mapping);
        FImage->Mapping() = mapping;
    }
    if (started != TComputationController::TStart::NoWorker)
        FComputedView = computed;
    switch (started) {
    case TComputationController::TStart::Started:
        break;
    case TComputationController::TStart::NoWorker:
        RepaintDocument();
        MessageDlg(QStringLiteral("Le calcul n'a pas pu démarrer (%1).")
                       .arg(failure.isEmpty() ? QStringLiteral("erreur inconnue") : failure),
                   mtError, mbOK);
        return;
    case TComputationController::TStart::NoThread:
        Status(QStringLiteral("Calcul impossible"));
        if (FHost)
            FHost->UpdateButtons();
        MessageDlg(QStringLiteral("Impossible de démarrer le calcul : le système ne peut pas créer de thread "
                                  "(mémoire insuffisante)."),
                   mtError, mbOK);
        return;
    }
    FComputing = true;
    FColorSource.Valid = false;

    Priorit1->setEnabled(true);
    CheckPriorityItem();
    if (FHost)
        FHost->UpdateButtons();
}

TCalculatorThread* TKestrova::CreateWorker(const TCalcJob& job)
{
    return new TCalculatorThread(this, job);
}

TComputationRequest TKestrova::ComputationRequest(const TIntRect& imageRect) const
{
    TComputationRequest r;
    r.Window = FView.Window();
    r.Precise = FView.Precise();
    r.ViewWidth = PaintBox->width();
    r.ViewHeight = PaintBox->height();
    r.Width = imageRect.Right;
    r.Height = imageRect.Bottom;
    r.MaxIter = FView.MaxIter;
    r.Palette = FView.Palette;
    r.ColorMap = FColorMap.get();
    r.Arithmetic = FView.Arithmetic;
    r.AutomaticArithmetic = PrefAutoArithmetic;
    r.ScanMode = FScanMode;
    r.Preview = FPreview;
    r.Colouring = FView.Colouring;
    r.ColorShift = FColorShift;
    if (!r.Precise)
        r.Mapping = FView.MotionMapping(r.Width, r.Height);
    return r;
}

void TKestrova::ThreadDone(TCalculatorThread* worker)
{
    if (FReplacing) {
        // Stopped for a newer view, which starts now: nothing of it is kept or recorded.
        FReplacing = false;
        FCompleted.reset();
        return;
    }
    Priorit1->setEnabled(false);
    RepaintDocument();
    FStatistics.EndTime = DateTime::Time();
    if (!worker->Failed() && !worker->StopRequested())
        FCompleted = TCompletedView{FImage->Mapping(), FImage->Width(), FImage->Height(),
                                    worker->Job().MaxIter, worker->Job().Arithmetic};
    else
        FCompleted.reset();
    if (FStoreView)
        RecordView();
    EnableResultCommands();
    FStoreView = true;
    Status(QStringLiteral("Terminé."));
    FComputing = false;

    const QString error = worker->ErrorMessage();
    FColorSource = {true, worker->Job().MaxIter, FStatistics.LowestBorderCount};

    if (FHost)
        FHost->UpdateButtons();
    HasFinished();
    if (!error.isEmpty())
        MessageDlg(error, mtError, mbOK);
    emit ComputationFinished();
}

void TKestrova::StopComputing()
{
    if (!FController->Running())
        return;
    // When the end was handled during the wait, its "Terminé." stays.
    if (!FController->Stop())
        Status(QStringLiteral("Calul interrompu"));
}

void TKestrova::WaitForThread()
{
    FController->Stop();
}

void TKestrova::PauseResume()
{
    TCalculatorThread* worker = FController->Worker();
    if (!FComputing || !worker)
        return;
    if (FController->Paused()) {
        RepaintDocument();
        FController->Resume();
        worker->SetStatus(QStringLiteral("Reprise du calcul"));
    } else {
        FController->Pause();
        worker->SetStatus(QStringLiteral("Suspendu"));
    }
}

void TKestrova::SetPriorityItem(int level)
{
    TCalculatorThread* worker = FController->Worker();
    if (!worker)
        return;
    const bool asked =
        level != tpTimeCritical || MessageDlg(AbsolutePriorityWarning, mtWarning, mbOK | mbCancel) == mrOk;
    QString refusal;
    // A level the system refuses leaves the worker at the one it has; the menu shows that one.
    if (asked && !worker->SetPriorityLevel(TThreadPriority(level), &refusal)) {
        CheckPriorityItem();
        MessageDlg(refusal, mtWarning, mbOK);
    }
    CheckPriorityItem();
}

void TKestrova::CheckPriorityItem()
{
    TCalculatorThread* worker = FController->Worker();
    if (!worker)
        return;
    switch (worker->PriorityLevel()) {
    case tpIdle:
        Tchedefond1->setChecked(true);
        break;
    case tpLowest:
        Basse1->setChecked(true);
        break;
    case tpNormal:
        Normale1->setChecked(true);
        break;
    case tpHighest:
        Haute1->setChecked(true);
        break;
    case tpTimeCritical:
        Absolue1->setChecked(true);
        break;
    default:
        break; // the levels without an item
    }
}

void TKestrova::EnableResultCommands()
{
    FHasResult = true;
    // The commands that need a finished image: the report, zoom 1:1, undistort, view
    // selection, page setup and printing. Each joins this list when it is built; until then it
    // stays disabled.
    const QList<QAction*> built{Zoom111,     Nondforme1, Slectionner1,     Statistiques1,
                                Miseenpage1, Imprimer1,  Cycledescouleurs1};
    for (QAction* action : built)
        action->setEnabled(true);
}

void TKestrova::HasFinished()
{
    if (PrefBeep)
        QApplication::beep();
    if (PrefShowStatistics)
        ShowStatistics();
}

void TKestrova::Changed()
{
    BuildColorMap(FView.Palette, *FColorMap);
    const TChangePlan plan = PlanChange(PrefNormalize, PrefAutoCompute, FComputing);
    SettleLayout();
    if (plan.Equalize) {
        FView.Equalize(PaintBox->width(), PaintBox->height());
        MapView();
    }
    if (plan.StopComputation)
        StopComputing();
    else if (plan.StartComputation)
        Compute();
    FModified = true;
}

// ---- The worker's callbacks ---------------------------------------------------------------

void TKestrova::Synchronize(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TKestrova::Post(const std::function<void()>& call)
{
    // In the same queue as the waiting calls, so in their order.
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::QueuedConnection);
}

void TKestrova::ReportRows(int top, int bottom)
{
    // The part of the band inside the image (the scans may hand over a row or column past it).
    top = std::max(top, 0);
    bottom = std::min(bottom, FImage->Height());
    if (top < bottom)
        FController->ReportRows(top, bottom);
}

void TKestrova::DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count)
{
    if (FReplacing)
        return; // a computation stopping for a newer view draws nothing more
    DrawImageLine(FImage->Image(), &FIndices, y, colors, indices, count);
    ReportRows(y, y + 1);
}

void TKestrova::DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count)
{
    if (FReplacing)
        return;
    DrawImageBlockLine(FImage->Image(), &FIndices, y, step, colors, indices, count);
    ReportRows(y, y + std::max(step, 1));
}

void TKestrova::DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                          int stride)
{
    if (FReplacing)
        return;
    DrawImageBlock(FImage->Image(), &FIndices, x0, y0, x1, y1, block, indices, stride);
    ReportRows(y0, y1 + 1);
}

void TKestrova::DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed)
{
    if (FReplacing)
        return;
    DrawImageSquares(FImage->Image(), &FIndices, squares, count, computed);
    if (count > 0) {
        int top = squares[0].Top, bottom = squares[0].Bottom;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, squares[i].Top);
            bottom = std::max(bottom, squares[i].Bottom);
        }
        ReportRows(top, bottom);
    }
}

void TKestrova::DrawFractionLine(int y, const TColorFraction* fractions, int count)
{
    DrawPlaneFractionLine(FImage->Image(), &FIndices, y, fractions, count);
}

void TKestrova::DrawFractionBlockLine(int y, int step, const TColorFraction* fractions, int count)
{
    DrawPlaneFractionBlockLine(FImage->Image(), &FIndices, y, step, fractions, count);
}

void TKestrova::DrawFractionBlock(int x0, int y0, int x1, int y1, const TColorFraction* fractions, int stride)
{
    DrawPlaneFractionBlock(FImage->Image(), &FIndices, x0, y0, x1, y1, fractions, stride);
}

void TKestrova::RepaintDocument()
{
    PaintBox->update();
}

void TKestrova::ShowStatus(const QString& text)
{
    Status(text);
}

int TKestrova::SkipStep() const
{
    return FSkipStep;
}

std::int64_t TKestrova::PixelCount() const
{
    return std::int64_t(FImage->Image().width()) * std::int64_t(FImage->Image().height());
}

void TKestrova::PublishStatistics(const TCalcStatistics& statistics)
{
    FStatistics = statistics;
}

// The document's side of fluid exploring (TExplorer, below): the moved picture, the
// computation that replaces a running one, the pan computed from the picture before, and the
// exploring items of the "Zoom" menu.
#include "base/DateTime.h"
#include "base/Prefs.h"
#include "document/Computation.h"
#include "document/ComputationController.h"
#include "document/DeepView.h"
#include "document/DocumentHost.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/KeyTable.h"
#include "document/ViewGeometry.h"
#include "document/ViewPreview.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/PanReuse.h"
#include "engine/ViewMotion.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>

namespace {
bool SameFactors(const TPlaneMapping& a, const TPlaneMapping& b)
{
    return a.FXScale == b.FXScale && a.FXOffset == b.FXOffset && a.FYScale == b.FYScale &&
           a.FYOffset == b.FYOffset;
}
} // namespace

void TKestrova::ShowMovedPicture(const TPlaneMapping& to)
{
    ShowMovedPicture(FImage->Mapping(), to);
}

void TKestrova::ShowMovedPicture(const TPlaneMapping& from, const TPlaneMapping& to)
{
    if (SameFactors(from, to) || !CanMovePicture(from, to) || FImage->Width() <= 0 || FImage->Height() <= 0)
        return;
    // Drawn into the picture before the last one, which is kept for this when it is not too
    // large: no new memory is taken at each notch.
    QImage& picture = FImage->Image();
    MovePicture(FSparePicture, picture, from, to, FImage->Width(), FImage->Height(),
                Panel1->palette().color(QPalette::Window));
    picture.swap(FSparePicture);
    if (std::int64_t(FSparePicture.width()) * FSparePicture.height() > SparePicturePixels)
        FSparePicture = QImage();
    FImage->Mapping() = to;
    // The old indices no longer go with the picture, nor does a finished computation.
    FColorSource.Valid = false;
    FCompleted.reset();
    RepaintDocument();
}

void TKestrova::StartOrReplace(bool viewChanged)
{
    if (viewChanged)
        FModified = true;
    if (FInReplace) {
        // Came while the old computation ends: the loop below starts this view next; the
        // picture shows it already.
        FReplaceAgain = true;
        if (const std::optional<TPlaneMapping> moved = FView.MotionMapping(FImage->Width(), FImage->Height()))
            ShowMovedPicture(*moved);
        return;
    }
    if (!FComputing) {
        Compute();
        return;
    }
    FInReplace = true;
    do {
        FReplaceAgain = false;
        // The controller stops the running worker and hands its end over before the new one
        // starts; until then nothing more of it is drawn, and its end records nothing.
        FReplacing = FController->Running();
        FComputing = false; // so that Compute starts instead of stopping
        Compute();
    } while (FReplaceAgain);
    FReplacing = false;
    FInReplace = false;
}

void TKestrova::RecordView(bool now)
{
    if (!now && FExplorer->RunOpen()) {
        FExplorer->DeferRecord();
        return;
    }
    ViewHistory().AddView(MakeViewEntry(EndTime(), Image().Image(), ComputedView(),
                                        QSize(THistoryView::PreviewWidth, THistoryView::PreviewHeight)),
                          PrefHistorySize);
}

bool TKestrova::ComputePannedView(int dx, int dy, std::int64_t* computed)
{
    const TIntRect imageRect = FWindowResolution ? WindowImageRect() : FImageRect;
    const int w = FImage->Width(), h = FImage->Height();
    if (FComputing || !FCompleted || !FView.Motion() || PreciseWindow() || imageRect.Right != w ||
        imageRect.Bottom != h || FCompleted->Width != w || FCompleted->Height != h ||
        FCompleted->MaxIter != FView.MaxIter || !SameFactors(FCompleted->Mapping, FImage->Mapping()) ||
        FIndices.Width() != w || FIndices.Height() != h)
        return false;
    if (!PanKeepsPoints(FCompleted->Mapping, FView.Motion()->Mapping, w, h, dx, dy))
        return false;
    // A large move is computed by the worker, in the background, as any view.
    std::int64_t strips = 0;
    for (const QRect& r : PanStrips(w, h, dx, dy))
        strips += std::int64_t(r.width()) * r.height();
    if (strips * 4 > std::int64_t(w) * h)
        return false;
    TComputation c = BuildComputation(ComputationRequest(imageRect));
    if (c.Check.Advice != aaNone || c.Check.Arithmetic != FCompleted->Arithmetic)
        return false;
    c.SetArithmetic(c.Check.Arithmetic);
    std::optional<TPanResult> result = ComputePanned(*c.Job, FIndices, dx, dy);
    if (!result)
        return false;

    FView.Arithmetic = c.Check.Arithmetic;
    FView.SetWindow(c.Window);
    MapView();
    FImage->Image() = std::move(result->Image);
    FImage->Mapping() = c.Mapping;
    FIndices = std::move(result->Indices);
    FComputedView = {c.Window, FView.MaxIter, FView.Palette, nullptr};
    FStatistics = result->Statistics;
    FStatistics.EndTime = DateTime::Time();
    FColorSource = {true, FView.MaxIter, result->LowestBorderCount};
    FCompleted = TCompletedView{c.Mapping, w, h, FView.MaxIter, FView.Arithmetic};
    FHasResult = true;
    EnableResultCommands();
    RepaintDocument();
    Status(QStringLiteral("Terminé."));
    if (FStoreView)
        RecordView();
    FStoreView = true;
    FModified = true;
    if (FHost)
        FHost->UpdateButtons();
    if (computed)
        *computed = result->Computed;
    emit ComputationFinished();
    return true;
}

TIntRect TKestrova::WindowImageRect() const
{
    // On a screen of more device pixels than logical ones the picture is computed at device
    // pixels, so that it is drawn sharp.
    const qreal ratio = PaintBox->devicePixelRatioF();
    if (ratio <= 1)
        return FDrawRect;
    return {0, 0, int(std::lround(FDrawRect.Right * ratio)), int(std::lround(FDrawRect.Bottom * ratio))};
}

bool TKestrova::ExploringEvent(QEvent* event)
{
    return FExplorer && FExplorer->PaintBoxEvent(event);
}

QPoint TKestrova::PictureOffset() const
{
    return FExplorer && FExplorer->Panning() ? FExplorer->PanOffset() : QPoint();
}

void TKestrova::CreateExploringItems()
{
    FExplorer = new TExplorer(this);
    Zoom1->addSeparator();
    Zoomavant1 = Zoom1->addAction(QStringLiteral("Zoom avant"));
    Zoomarriere1 = Zoom1->addAction(QStringLiteral("Zoom arrière"));
    Zoom1->addSeparator();
    Verslagauche1 = Zoom1->addAction(QStringLiteral("Vers la gauche"));
    Versladroite1 = Zoom1->addAction(QStringLiteral("Vers la droite"));
    Verslehaut1 = Zoom1->addAction(QStringLiteral("Vers le haut"));
    Verslebas1 = Zoom1->addAction(QStringLiteral("Vers le bas"));
    connect(Zoomavant1, &QAction::triggered, this, [this] { FExplorer->ZoomCentre(1); });
    connect(Zoomarriere1, &QAction::triggered, this, [this] { FExplorer->ZoomCentre(-1); });
    connect(Verslagauche1, &QAction::triggered, this, [this] { FExplorer->Step(-1, 0); });
    connect(Versladroite1, &QAction::triggered, this, [this] { FExplorer->Step(1, 0); });
    connect(Verslehaut1, &QAction::triggered, this, [this] { FExplorer->Step(0, -1); });
    connect(Verslebas1, &QAction::triggered, this, [this] { FExplorer->Step(0, 1); });
    // The keys of every item of the document's menus (the accelerators they have stay).
    QList<QAction*> all;
    const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                all.append(a);
        }
    };
    for (QMenu* menu : {Fichier, Edition1, Calculer1, Vue1})
        collect(menu);
    AssignKeys(all);
}

// ---- The explorer ----------------------------------------------------------------------------

TExplorer::TExplorer(TKestrova* doc) : QObject(doc), FDoc(doc)
{
    FRunTimer.setSingleShot(true);
    FRunTimer.setInterval(RunPause);
    connect(&FRunTimer, &QTimer::timeout, this, [this] { RunEnded(); });
    FResizeTimer.setSingleShot(true);
    FResizeTimer.setInterval(ResizeSettle);
    connect(&FResizeTimer, &QTimer::timeout, this, [this] { ResizeSettled(); });
}

bool TExplorer::PaintBoxEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (PrefRecomputeOnResize)
            FResizeTimer.start();
        return false;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // A touchpad sends small steps: they add up to whole notches.
        FWheelRest += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        const int notches = FWheelRest / NotchUnits;
        FWheelRest -= notches * NotchUnits;
        if (notches != 0)
            WheelNotches(e->position(), notches);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            FRightPressClock.start();
            FRightPressAt = e->position();
            FRightPressGlobal = e->globalPosition().toPoint();
        }
        const bool pan = e->button() == Qt::MiddleButton ||
                         (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier));
        if (!pan || FDoc->Dragging())
            return false;
        FPanning = true;
        FPanStart = FPanNow = e->position().toPoint();
        FDoc->PaintBox->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!FPanning)
            return false;
        FPanNow = static_cast<QMouseEvent*>(event)->position().toPoint();
        FDoc->PaintBox->update();
        return false; // the position readout still follows
    }
    case QEvent::MouseButtonRelease: {
        if (!FPanning)
            return false;
        const QPoint moved = FPanNow - FPanStart;
        FPanning = false;
        FDoc->PaintBox->setCursor(Qt::CrossCursor);
        if (moved.isNull())
            FDoc->PaintBox->update();
        else
            PanBox(-moved.x(), -moved.y());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier))
            ZoomAt(e->position(), 2);
        else if (e->button() == Qt::RightButton)
            ZoomAt(e->position(), 0.5L);
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

bool TExplorer::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on the open context menu soon after the press that opened it, about where
    // that one was: the second click of a right double-click, which zooms out.
    // The window system may give the second press as a double-click.
    if (watched != FDoc->PopupMenu1 ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::RightButton || !FRightPressClock.isValid() ||
        FRightPressClock.elapsed() > QApplication::doubleClickInterval() ||
        (e->globalPosition().toPoint() - FRightPressGlobal).manhattanLength() >
            QApplication::startDragDistance())
        return false;
    FRightPressClock.invalidate();
    FDoc->PopupMenu1->close();
    ZoomAt(FRightPressAt, 0.5L);
    return true;
}

QPointF TExplorer::BoxToImage(QPointF boxPos) const
{
    // The picture fills the box: image pixel centres at (u + 0.5) * box / image; the pointer's
    // pixel (integer position p) has its centre at p + 0.5.
    const int bw = std::max(FDoc->PaintBox->width(), 1), bh = std::max(FDoc->PaintBox->height(), 1);
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const QPointF p(std::floor(boxPos.x()), std::floor(boxPos.y()));
    if (iw == bw && ih == bh)
        return p;
    return {(p.x() + 0.5) * iw / bw - 0.5, (p.y() + 0.5) * ih / bh - 0.5};
}

TPlaneMapping TExplorer::CurrentMapping() const
{
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const TPlaneWindow window = FDoc->FView.Window();
    if (const std::optional<TPlaneMapping> moved = FDoc->FView.MotionMapping(iw, ih))
        return *moved;
    if (FDoc->FImage->Window() == window)
        return FDoc->FImage->Mapping();
    // The view as a computation would map it (its 80-bit window).
    TPlaneMapping m;
    m.FWindow = EqualizeView(window, nullptr, FDoc->PaintBox->width(), FDoc->PaintBox->height()).Window;
    m.UpdateMapping(iw, ih);
    return m;
}

void TExplorer::ResizeSettled()
{
    const TIntRect target = FDoc->WindowImageRect();
    const int bw = target.Right, bh = target.Bottom;
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    if (!PrefRecomputeOnResize || !FDoc->HasResult() || !FDoc->WindowResolution() || FDoc->PreciseWindow() ||
        (bw == iw && bh == ih) || bw < 3 || bh < 3 || iw < 2 || ih < 2)
        return;
    // The same scale about the same centre, on the new size.
    const TPlaneMapping old = CurrentMapping();
    const Extended cx = MappedX(old, (iw - 1) / 2.0L), cy = MappedY(old, (ih - 1) / 2.0L);
    TPlaneMapping m = old;
    m.FXOffset = (bw - 1) / 2.0L - cx * m.FXScale;
    m.FYOffset = (bh - 1) / 2.0L - cy * m.FYScale;
    SetWindowFromFactors(m, bw, bh);
    FDoc->FView.SetMotion(m, bw, bh);
    FDoc->FView.SetWindow(m.FWindow);
    FDoc->MapView();
    FDoc->FStoreView = false; // the same view, only more or less of it
    FLastPanComputed = -1;
    // A window resized (by the user or by tiling the windows) changes no parameter of the
    // document, as a computation after a resize does not: nothing to save for it.
    FDoc->StartOrReplace(false);
}

void TExplorer::RunTick()
{
    FRunTimer.start();
}

void TExplorer::RunEnded()
{
    FRunAnchor.reset();
    FRunNotches = 0;
    if (FRecordPending && !FDoc->Computing()) {
        FRecordPending = false;
        FDoc->RecordView(true);
        if (FDoc->Host())
            FDoc->Host()->UpdateButtons();
    }
    FRecordPending = false;
}

void TExplorer::WheelNotches(QPointF boxPos, int notches)
{
    const int perDoubling = std::clamp(PrefWheelNotchesPerDoubling, 1, 20);
    const TPlaneMapping current = CurrentMapping();
    const Extended step = std::exp2(Extended(notches) / perDoubling);
    // A view held with every digit, or one the zoom takes deeper than the 80-bit numbers hold,
    // moves through its band form.
    if (FDoc->PreciseWindow() || Magnification(current.FXScale, current.FYScale) * step >= Float80Limit) {
        const Extended f = step;
        const QPointF p(std::floor(boxPos.x()), std::floor(boxPos.y()));
        const qreal bw = FDoc->PaintBox->width(), bh = FDoc->PaintBox->height();
        // The band whose point under the pointer stays where it is.
        DeepMove(
            QRectF(p.x() - p.x() / double(f), p.y() - p.y() / double(f), bw / double(f), bh / double(f)));
        return;
    }
    const QPointF point = BoxToImage(boxPos);
    if (!FRunAnchor || point != FRunPoint || !RunOpen()) {
        FRunAnchor = current;
        FRunPoint = point;
        FRunNotches = 0;
    }
    FRunNotches += notches;
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const TPlaneMapping anchor = *FRunAnchor;
    TPlaneMapping m = FRunNotches == 0 ? anchor
                                       : ZoomedAbout(anchor, iw, ih, point.x(), point.y(),
                                                     std::exp2(Extended(FRunNotches) / perDoubling));
    MoveTo(m, true);
    // MoveTo may have begun a new run; the anchor stays.
    FRunAnchor = anchor;
    FRunPoint = point;
}

void TExplorer::ZoomCentre(int notches)
{
    const QPointF centre((FDoc->PaintBox->width() - 1) / 2.0, (FDoc->PaintBox->height() - 1) / 2.0);
    WheelNotches(centre, notches);
}

void TExplorer::ZoomAt(QPointF boxPos, Extended factor)
{
    const TPlaneMapping current = CurrentMapping();
    if (FDoc->PreciseWindow() || Magnification(current.FXScale, current.FYScale) * factor >= Float80Limit) {
        const qreal bw = FDoc->PaintBox->width(), bh = FDoc->PaintBox->height();
        const double f = double(factor);
        // A band centred on the point.
        DeepMove(QRectF(boxPos.x() - bw / f / 2, boxPos.y() - bh / f / 2, bw / f, bh / f));
        return;
    }
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const QPointF p = BoxToImage(boxPos);
    // Zoomed about the point, then the point brought to the centre by whole pixels.
    TPlaneMapping m = ZoomedAbout(current, iw, ih, p.x(), p.y(), factor);
    m = PannedBy(m, iw, ih, int(std::lround(p.x() - (iw - 1) / 2.0)),
                 int(std::lround(p.y() - (ih - 1) / 2.0)));
    MoveTo(m, false);
}

void TExplorer::Step(int dx, int dy)
{
    PanBox(dx * std::max(1, FDoc->PaintBox->width() / 10), dy * std::max(1, FDoc->PaintBox->height() / 10));
    RunTick();
}

void TExplorer::PanBox(int dx, int dy)
{
    if (FDoc->PreciseWindow()) {
        DeepMove(QRectF(dx, dy, FDoc->PaintBox->width(), FDoc->PaintBox->height()));
        return;
    }
    const int bw = std::max(FDoc->PaintBox->width(), 1), bh = std::max(FDoc->PaintBox->height(), 1);
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const int ix = int(std::lround(double(dx) * iw / bw)), iy = int(std::lround(double(dy) * ih / bh));
    if (ix == 0 && iy == 0)
        return;
    MoveTo(PannedBy(CurrentMapping(), iw, ih, ix, iy), RunOpen(), ix, iy);
}

void TExplorer::DeepMove(QRectF band)
{
    const TIntRect r{int(std::lround(band.left())), int(std::lround(band.top())),
                     int(std::lround(band.right())), int(std::lround(band.bottom()))};
    std::optional<TPreciseWindow> precise =
        PreciseZoomWindow(PreciseOrExact(FDoc->FView.Window(), FDoc->FView.HeldPrecise()),
                          FDoc->PaintBox->width(), FDoc->PaintBox->height(), r);
    if (!precise)
        return;
    if (BeyondDepthLimit(*precise)) {
        FDoc->Status(DepthLimitMessage());
        return;
    }
    FDoc->SetPreciseWindow(std::make_shared<TPreciseWindow>(std::move(*precise)));
    FDoc->FView.ResetMotion();
    FDoc->FStoreView = true;
    FLastPanComputed = -1;
    FDoc->StartOrReplace();
}

void TExplorer::MoveTo(const TPlaneMapping& mapping, bool run, int dx, int dy)
{
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    if (!CanMovePicture(mapping, mapping) || !std::isfinite(mapping.FWindow.Left) ||
        !std::isfinite(mapping.FWindow.Right) || mapping.FWindow.Left == mapping.FWindow.Right ||
        mapping.FWindow.Top == mapping.FWindow.Bottom) {
        FDoc->Status(QStringLiteral("Vue impossible : les bornes de la fenêtre se confondent."));
        return;
    }
    FDoc->FView.SetMotion(mapping, iw, ih);
    FDoc->FView.SetOrdinaryWindow(mapping.FWindow);
    FDoc->MapView();
    FDoc->FStoreView = true;
    if (run)
        RunTick();
    FLastPanComputed = -1;
    if ((dx != 0 || dy != 0) && FDoc->ComputePannedView(dx, dy, &FLastPanComputed))
        return;
    FDoc->StartOrReplace();
}

/*
 * Turns wheel, drag, double-click and key gestures into a new view of the document and starts its
 * computation. A move ends in one of two places: MoveTo takes an image mapping within the 80-bit
 * numbers, and DeepMove takes a rectangle of paint-box pixels for a view held with every digit or
 * zoomed to Float80Limit and beyond. The run timer groups gestures that follow closely, so that a
 * deferred history record is made once, when it fires. The view itself lives in the document,
 * whose motion mapping, precise window and paint-box window have to change together.
 */
#include "document/Explorer.h"

#include "base/DateTime.h"
#include "base/Prefs.h"
#include "document/Computation.h"
#include "document/DeepView.h"
#include "document/DocumentHost.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/ViewPreview.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/PanReuse.h"
#include "engine/ViewMotion.h"
#include "ui/PaintBoxRanged.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

TExplorer::TExplorer(TKestrova* doc) : QObject(doc), FDoc(doc)
{
    // Single shot, so a run closes once; RunTick restarts the full pause. Ticks at 0, 500 and 1000
    // ms keep one run open until 1700 ms.
    FRunTimer.setSingleShot(true);
    FRunTimer.setInterval(RunPause);
    connect(&FRunTimer, &QTimer::timeout, this, [this] { RunEnded(); });
}

bool TExplorer::PaintBoxEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // A touchpad sends small steps: they add up to whole notches.
        FWheelRest += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        // The division truncates towards zero and the rest keeps its sign: steps of 50, 50 and 50
        // give one notch with 30 left over, and -150 gives -1 with -30 left.
        const int notches = FWheelRest / NotchUnits;
        FWheelRest -= notches * NotchUnits;
        if (notches != 0)
            WheelNotches(e->position(), notches);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool pan = e->button() == Qt::MiddleButton ||
                         (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier));
        // While the document is dragging, the press is left to it, so the two drags cannot run at
        // once.
        if (!pan || FDoc->Dragging())
            return false;
        FPanning = true;
        // Both points start equal, so PanOffset is zero until the pointer moves.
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
        // The picture follows the pointer, so the view moves the other way: a drag 30 pixels to
        // the right calls PanBox with dx = -30.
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

QPointF TExplorer::BoxToImage(QPointF boxPos) const
{
    // The picture fills the box: image pixel centres at (u + 0.5) * box / image; the pointer's
    // pixel (integer position p) has its centre at p + 0.5.
    const int bw = std::max(FDoc->PaintBox->width(), 1), bh = std::max(FDoc->PaintBox->height(), 1);
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const QPointF p(std::floor(boxPos.x()), std::floor(boxPos.y()));
    if (iw == bw && ih == bh)
        return p;
    // Example: a 200-pixel box showing a 400-pixel image maps position 10 to 10.5 * 2 - 0.5 =
    // 20.5, midway between image pixels 20 and 21.
    return {(p.x() + 0.5) * iw / bw - 0.5, (p.y() + 0.5) * ih / bh - 0.5};
}

// Tries the sources from the most exact down: the mapping kept from the last move, the image's own
// mapping, then one worked out afresh. The first two count only while their window equals the
// paint box's; the motion must also match the image size.
TPlaneMapping TExplorer::CurrentMapping() const
{
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const TPlaneWindow window = FDoc->PaintBox->Window();
    if (FDoc->FMotion && FDoc->FMotion->Mapping.FWindow == window && FDoc->FMotion->Width == iw &&
        FDoc->FMotion->Height == ih)
        return FDoc->FMotion->Mapping;
    if (FDoc->FImage->Window() == window)
        return FDoc->FImage->Mapping();
    // The view as a computation would map it.
    TPlaneWindow equalised = window;
    TPlaneMapping::EqualizeScales(equalised, FDoc->PaintBox->width(), FDoc->PaintBox->height());
    TPlaneMapping m;
    m.FWindow = equalised;
    // The scales are equalised on the box's shape, but the factors are per image pixel, hence the
    // image size here.
    m.UpdateMapping(iw, ih);
    return m;
}

void TExplorer::RunTick()
{
    FRunTimer.start();
}

void TExplorer::RunEnded()
{
    FRunAnchor.reset();
    FRunNotches = 0;
    // If a newer computation is under way, the view that was waiting has been replaced; its record
    // is dropped below and no entry is made.
    if (FRecordPending && !FDoc->Computing()) {
        FRecordPending = false;
        HistoryViewForm()->AddView(FDoc);
        if (FDoc->Host())
            FDoc->Host()->UpdateButtons();
    }
    FRecordPending = false;
}

void TExplorer::WheelNotches(QPointF boxPos, int notches)
{
    // The preference is held to 1..20, which also keeps the divisions below from dividing by zero.
    // With 4 notches per doubling, one notch zooms by 2^(1/4), about 1.19.
    const int perDoubling = std::clamp(PrefWheelNotchesPerDoubling, 1, 20);
    const TPlaneMapping current = CurrentMapping();
    const Extended step = std::exp2(Extended(notches) / perDoubling);
    // A view held with every digit, or one the zoom takes deeper than the 80-bit numbers hold,
    // moves through its band form.
    if (FDoc->PreciseWindow() || Magnification(current.FXScale, current.FYScale) * step >= Float80Limit) {
        const Extended f = step;
        // Example at a factor of 2 in a box 400 wide with the pointer at 100: the band runs from
        // 50 to 250, and the pointer stands a quarter of the way along both band and box.
        const QPointF p(std::floor(boxPos.x()), std::floor(boxPos.y()));
        const qreal bw = FDoc->PaintBox->width(), bh = FDoc->PaintBox->height();
        // The band whose point under the pointer stays where it is.
        DeepMove(
            QRectF(p.x() - p.x() / double(f), p.y() - p.y() / double(f), bw / double(f), bh / double(f)));
        return;
    }
    const QPointF point = BoxToImage(boxPos);
    // A new pointer position or a closed run starts again from the current view. Otherwise the
    // zoom is taken from the anchor, so rounding does not build up from notch to notch.
    if (!FRunAnchor || point != FRunPoint || !RunOpen()) {
        FRunAnchor = current;
        FRunPoint = point;
        FRunNotches = 0;
    }
    FRunNotches += notches;
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    const TPlaneMapping anchor = *FRunAnchor;
    // A net count of zero hands back the anchor untouched instead of a recomputed near copy.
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
    // Pixel positions count from 0, so the middle of 401 pixels is 200; for 400 it is 199.5, which
    // WheelNotches floors to 199. The fixed point lets repeated keys share one anchor.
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
    // Whole pixels leave the point within half a pixel of the centre: in an image 400 wide, a
    // point at 300 is 100.5 from the centre, is panned by 101 and lands at 199.
    m = PannedBy(m, iw, ih, int(std::lround(p.x() - (iw - 1) / 2.0)),
                 int(std::lround(p.y() - (ih - 1) / 2.0)));
    MoveTo(m, false);
}

void TExplorer::Step(int dx, int dy)
{
    // The floor of 1 keeps a step from vanishing in a box narrower or lower than 10 pixels.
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
    // Box pixels become image pixels: 40 in a 400-pixel box is 80 in an 800-pixel image. A move
    // that rounds to nothing on both axes computes nothing.
    const int ix = int(std::lround(double(dx) * iw / bw)), iy = int(std::lround(double(dy) * ih / bh));
    if (ix == 0 && iy == 0)
        return;
    // Prolongs a run that is already open but does not open one; Step does that itself afterwards.
    MoveTo(PannedBy(CurrentMapping(), iw, ih, ix, iy), RunOpen(), ix, iy);
}

void TExplorer::DeepMove(QRectF band)
{
    const TIntRect r{int(std::lround(band.left())), int(std::lround(band.top())),
                     int(std::lround(band.right())), int(std::lround(band.bottom()))};
    // The band is read against the current window with every digit. A band of the box's own size
    // only pans, a smaller one zooms in and a larger one zooms out.
    std::optional<TPreciseWindow> precise =
        PreciseZoomWindow(PreciseOrExact(FDoc->PaintBox->Window(), FDoc->FPrecise), FDoc->PaintBox->width(),
                          FDoc->PaintBox->height(), r);
    if (!precise)
        return;
    if (BeyondDepthLimit(*precise)) {
        FDoc->Status(DepthLimitMessage());
        return;
    }
    FDoc->SetPreciseWindow(std::make_shared<TPreciseWindow>(std::move(*precise)));
    // The motion mapping describes an 80-bit view and must not outlive the change to a deep one.
    FDoc->FMotion.reset();
    FDoc->FStoreView = true;
    FLastPanComputed = -1;
    FDoc->StartOrReplace();
}

void TExplorer::MoveTo(const TPlaneMapping& mapping, bool run, int dx, int dy)
{
    const int iw = FDoc->FImage->Width(), ih = FDoc->FImage->Height();
    // Checked before anything is changed, so a refused move leaves the current view in place.
    if (!CanMovePicture(mapping, mapping) || !std::isfinite(mapping.FWindow.Left) ||
        !std::isfinite(mapping.FWindow.Right) || mapping.FWindow.Left == mapping.FWindow.Right ||
        mapping.FWindow.Top == mapping.FWindow.Bottom) {
        FDoc->Status(QStringLiteral("Vue impossible : les bornes de la fenêtre se confondent."));
        return;
    }
    // Kept with the image size so that CurrentMapping finds this exact mapping again for the next
    // gesture, instead of deriving one from the window's bounds.
    FDoc->FMotion = TKestrova::TMotionView{mapping, iw, ih};
    FDoc->PaintBox->SetWindow(mapping.FWindow);
    FDoc->FPrecise.reset();
    FDoc->FStoreView = true;
    if (run)
        RunTick();
    // Set first, because only a pan that reuses old pixels replaces it; when ComputePannedView
    // declines, the whole view is computed.
    FLastPanComputed = -1;
    if ((dx != 0 || dy != 0) && FDoc->ComputePannedView(dx, dy, &FLastPanComputed))
        return;
    FDoc->StartOrReplace();
}

#pragma once
// Fluid exploring of a document's view, beside the zoom band: the wheel zooms about the point
// under the pointer, a middle-button drag (or Shift and the left button) pans the picture, a
// double-click zooms in 2x about the point (the right button: out), and the document's keys
// zoom about the centre and pan by a tenth of the view. Every new view shows at once the old
// picture moved and scaled to it, then its rows as they are computed; a pan by whole pixels
// computes only the strips that come into view.
//
// The history rule: each view reached this way is recorded like any other view when its
// computation completes or the user stops it; one replaced by a newer view before it ended is
// not. A run of wheel notches or of exploring keys, each less than RunPause after the one
// before, makes one entry: the view the run ends on. The wheel's notches of one run zoom about
// the pointer from the view the run started on (2^(n / notches per doubling) for n notches net),
// so rolling back as many notches gives that view again exactly.
#include "engine/EngineTypes.h"
#include "engine/PlaneMapping.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QTimer>
#include <optional>

class QEvent;
class TKestrova;

class TExplorer : public QObject {
public:
    // Notches or keys further apart than this end a run (milliseconds).
    static constexpr int RunPause = 700;
    // One wheel notch in the units of QWheelEvent::angleDelta.
    static constexpr int NotchUnits = 120;

    explicit TExplorer(TKestrova* doc);

    // An event on the paint box; true when it was an exploring gesture, taken here.
    bool PaintBoxEvent(QEvent* event);

    // The wheel: notches (positive: in) about a point of the paint box.
    void WheelNotches(QPointF boxPos, int notches);
    // "Zoom avant" / "Zoom arrière": one notch about the centre of the view.
    void ZoomCentre(int notches);
    // A double-click: zoom by factor about a point of the paint box.
    void ZoomAt(QPointF boxPos, Extended factor);
    // "Vers la gauche" ...: the view moves by a tenth of its width or height (dx, dy: -1, 0, 1).
    void Step(int dx, int dy);
    // The view moves by (dx, dy) paint-box pixels: what was at (x + dx, y + dy) comes to (x, y).
    void PanBox(int dx, int dy);

    // While a pan drag runs: where the picture is drawn, relative to its place.
    bool Panning() const { return FPanning; }
    QPoint PanOffset() const { return FPanNow - FPanStart; }

    // A run is open (a notch or key came less than RunPause ago).
    bool RunOpen() const { return FRunTimer.isActive(); }
    // The document's computation of a run's view ended while the run was open: it is recorded
    // when the run closes.
    void DeferRecord() { FRecordPending = true; }

    // The pixels computed by the last pan that reused the old ones (-1: the last view was
    // computed whole).
    std::int64_t LastPanComputed() const { return FLastPanComputed; }

private:
    // The image mapping of the current view, and the image's size.
    TPlaneMapping CurrentMapping() const;
    QPointF BoxToImage(QPointF boxPos) const;
    // Takes the new image mapping as the document's view and computes it.
    void MoveTo(const TPlaneMapping& mapping, bool run, int dx = 0, int dy = 0);
    // A view held with every digit moves through its band form (a rectangle of paint-box pixels).
    void DeepMove(QRectF band);
    void RunTick();
    void RunEnded();

    TKestrova* FDoc;
    QTimer FRunTimer;
    bool FRecordPending = false;
    // The wheel run: the view it started on, the image point it zooms about, the notches so far.
    std::optional<TPlaneMapping> FRunAnchor;
    QPointF FRunPoint;
    int FRunNotches = 0;
    int FWheelRest = 0; // angle units short of a whole notch
    bool FPanning = false;
    QPoint FPanStart, FPanNow;
    std::int64_t FLastPanComputed = -1;
};

#pragma once
// "Cycle des couleurs": the colours of a finished image move along the escape counts, one count
// a step at a steady pace, recoloured from the image's colour indices without computing. At
// every step the document's palette (its Cycle), its colour map and its image agree, so the
// image shown at any moment, and after stopping, is the one a computation with that cycle draws.
// Any key, any click outside the menus and any command stops it; the cycle's own command and
// key toggle it.
#include "base/Color.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <memory>

class QAction;
class QImage;
class TIndexPlane;
class TColorDocument;

// Recolours image (already the plane's size, Format_RGB32) in place from the plane through map
// (a plane with fractions: blended as a computation at that limit blends them).
void RecolorInto(QImage& image, const TIndexPlane& plane, const TColor* map, int maxIter = ColorMapSize);

class TColorCycler : public QObject {
    Q_OBJECT
public:
    // Steps a second, and counts moved per step.
    static constexpr int StepsPerSecond = 30;

    TColorCycler(TColorDocument& doc, QAction* command);
    ~TColorCycler() override;

    // Whether the document has an image to cycle: a finished computation of its limit whose
    // indices cover the image, and no computation running.
    bool CanCycle() const;
    // Starts cycling (nothing, with a beep, when the document cannot cycle); stops when running.
    void Toggle();
    void Start();
    void Stop();
    bool Running() const { return FTimer.isActive(); }
    // One step forward (what the timer does); false, after stopping, when the document can no
    // longer cycle.
    bool Step();

signals:
    void Stopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document's map and image at cycle c from the map without a cycle.
    void Show(int cycle);

    TColorDocument& FDoc;
    QAction* FCommand;
    QTimer FTimer;
    std::unique_ptr<TColorMap> FBase;    // the palette's map without its cycle
    std::unique_ptr<TColorMap> FShifted; // scratch: the map at the current cycle, shifted
    QList<QMetaObject::Connection> FCommandWatch;
    bool FStopping = false;
};

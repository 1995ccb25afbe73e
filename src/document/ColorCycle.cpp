/*
 * Animates a finished image by turning its colour map one count per timer tick and repainting the
 * pixels from their stored indices. Start keeps a map built without any cycle, and Step advances
 * the palette's cycle and has Show derive the document's map, a shifted copy and the image from
 * it. While it runs, a filter on the whole application and connections to the window's actions
 * watch for anything that should end it; Stop takes both away.
 */
#include "document/ColorCycle.h"

#include "document/ColorDocument.h"
#include "document/ColorPreview.h"
#include "engine/BitmapRanged.h"
#include "engine/ColorShift.h"
#include "palette/ColorBars.h"
#include "palette/ColorMapRules.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

void RecolorInto(QImage& image, const TIndexPlane& plane, const TColor* map, int maxIter)
{
    // The loops follow the plane's size, not the image's, so a smaller image, or one with fewer
    // than 4 bytes a pixel, would be written past its end.
    for (int y = 0; y < plane.Height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const TColorIndex* indices = plane.Row(y);
        if (plane.HasFractions()) {
            const TColorFraction* fractions = plane.FractionRow(y);
            for (int x = 0; x < plane.Width(); ++x)
                row[x] = ColorToRgb32(BlendedColor(map, indices[x], fractions[x], maxIter - 1));
            continue;
        }
        for (int x = 0; x < plane.Width(); ++x)
            row[x] = ColorToRgb32(map[indices[x]]);
    }
}

TColorCycler::TColorCycler(TColorDocument& doc, QAction* command)
    : QObject(&doc.DocumentWidget()), FDoc(doc), FCommand(command), FBase(std::make_unique<TColorMap>()),
      FShifted(std::make_unique<TColorMap>())
{
    FTimer.setTimerType(Qt::PreciseTimer);
    // The integer division gives 33 ms, slightly more than 30 steps a second.
    FTimer.setInterval(1000 / StepsPerSecond);
    connect(&FTimer, &QTimer::timeout, this, [this] { Step(); });
}

TColorCycler::~TColorCycler()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TColorCycler::CanCycle() const
{
    // These tests guard what RecolorInto relies on, the same size and 32-bit pixels, and that
    // indices, palette and document share one limit.
    const TColorSource& source = FDoc.ColorSource();
    const QImage& image = FDoc.Image().Image();
    return !FDoc.Computing() && source.Valid && source.MaxIter == FDoc.MaxIter() &&
           FDoc.Palette().MaxIter == FDoc.MaxIter() && FDoc.Indices().Width() == image.width() &&
           FDoc.Indices().Height() == image.height() && !image.isNull() &&
           image.format() == QImage::Format_RGB32;
}

void TColorCycler::Toggle()
{
    if (Running())
        Stop();
    else
        Start();
}

void TColorCycler::Start()
{
    if (Running())
        return;
    if (!CanCycle()) {
        QApplication::beep();
        return;
    }
    // The cycle is cleared in a copy, so the document's palette keeps its own and the animation
    // goes on from there.
    TColorBarsData plain = FDoc.Palette();
    plain.Cycle = 0;
    BuildColorMap(plain, *FBase);
    // Every command of the window stops the cycle (the cycle's own toggles it); keys and clicks
    // outside the menus too.
    if (QWidget* top = FDoc.DocumentWidget().window()) {
        // Only actions that exist now are watched. The connections are kept so that Stop can drop
        // them; otherwise each start would add another set.
        for (QAction* action : top->findChildren<QAction*>()) {
            if (action != FCommand)
                FCommandWatch << connect(action, &QAction::triggered, this, &TColorCycler::Stop);
        }
    }
    qApp->installEventFilter(this);
    if (FCommand) {
        FCommand->setCheckable(true);
        // setChecked does not emit triggered, so this cannot toggle the cycle off again.
        FCommand->setChecked(true);
    }
    FDoc.SetModified(true);
    FTimer.start();
    FDoc.Status(QStringLiteral("Cycle des couleurs : une touche ou un clic l'arrête."));
}

void TColorCycler::Stop()
{
    if (!Running() || FStopping)
        return;
    FStopping = true;
    FTimer.stop();
    qApp->removeEventFilter(this);
    for (const QMetaObject::Connection& c : FCommandWatch)
        disconnect(c);
    FCommandWatch.clear();
    if (FCommand)
        FCommand->setChecked(false);
    FDoc.Status(QString());
    FStopping = false;
    // Emitted last, when the filter and connections are gone and the flag is cleared, so a slot
    // may start the cycle again.
    emit Stopped();
}

bool TColorCycler::Step()
{
    // Checked at each tick, because a computation may have started or the limit changed since the
    // last one.
    if (!CanCycle()) {
        Stop();
        return false;
    }
    Show(NormalCycle(std::int64_t(FDoc.Palette().Cycle) + 1, FDoc.MaxIter()));
    return true;
}

void TColorCycler::Show(int cycle)
{
    // The document's own map at that cycle, then the image as the computation colours it: the
    // map shifted by the computation's colour shift, at each pixel's index.
    FDoc.Palette().Cycle = cycle;
    TColorMap& map = FDoc.ColorMap();
    // Each step turns the base map by the whole cycle, not the previous map by one, so nothing
    // accumulates.
    map = *FBase;
    CycleColorMap(map, cycle, FDoc.MaxIter());
    const TColorSource& source = FDoc.ColorSource();
    *FShifted = map;
    // Only the scratch copy is shifted; the document's map stays as its palette defines it.
    ShiftColorMap(*FShifted, ColorShiftOf(source.LowestBorderCount, FDoc.ColorShift()), source.MaxIter);
    RecolorInto(FDoc.Image().Image(), FDoc.Indices(), FShifted->data(), source.MaxIter);
    FDoc.RepaintDocument();
}

bool TColorCycler::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before a shortcut fires, so command keys are seen here too, before
    // their action runs.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || key->key() == Qt::Key_unknown)
            break;
        // Modifier keys alone are not commands.
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
            key->key() == Qt::Key_Meta || key->key() == Qt::Key_AltGr)
            break;
        const bool own = FCommand && !FCommand->shortcut().isEmpty() &&
                         QKeySequence(key->keyCombination()) == FCommand->shortcut();
        Stop();
        // The cycle's own key only stops it: taken here, it does not reach its command, which
        // would start the cycle again.
        if (own)
            event->accept();
        // Any other key returns false and goes on to do its usual work after stopping the cycle.
        return own;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Opening a menu is not a command yet: its items stop the cycle when chosen.
        QObject* o = watched;
        bool inMenu = false;
        for (; o; o = o->parent()) {
            if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) {
                inMenu = true;
                break;
            }
        }
        // The application filter also sees the click on the native window object, which has no
        // menu among its parents; counting it would stop the cycle even for a click in a menu.
        if (!inMenu && watched->isWidgetType())
            Stop();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

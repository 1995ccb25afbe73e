// Where the frame itself goes on the screen, and the commands that place its document windows.
#include "app/FrameGeometry.h"
#include "app/MdiWindows.h"
#include "app/PreferencesFile.h"
#include "app/QuorbitMDIFrame.h"
#include "base/Prefs.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <algorithm>
#include <optional>

namespace {
// Room the window manager's decorations take around the frame before they can be measured.
const QMargins AssumedDecorations(4, 30, 4, 8);
} // namespace

QRect TQuorbitMDIFrame::ScreenFreeArea() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TQuorbitMDIFrame::CascadeStep() const
{
    return MdiWindows::CascadeStep(ClientArea);
}

QSize TQuorbitMDIFrame::StartClientAreaSize() const
{
    // A new document whole, and room for a few more cascading below it; at least 600 x 400.
    // (A preferred size beyond any widget's is held to that size first: the sum must not
    // overflow for a hand-edited quorbit.ini.)
    const int room = 3 * CascadeStep();
    return QSize(std::clamp(PrefWindowWidth, 1, QWIDGETSIZE_MAX) + room,
                 std::clamp(PrefWindowHeight, 1, QWIDGETSIZE_MAX) + room)
        .expandedTo(QSize(600, 400));
}

void TQuorbitMDIFrame::PlaceFrame()
{
    const QRect usable = ScreenFreeArea().marginsRemoved(AssumedDecorations);
    if (const std::optional<TFrameGeometry> saved = ReadFrameGeometry(PreferencesFileName())) {
        // Where the last run left it, brought back onto the screen if it no longer fits there.
        setGeometry(FitInside(saved->Normal, usable));
        if (saved->Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Around the client area: the menu bar, the toolbars and the status bar above and below,
    // the area's own frame on every side.
    const int areaFrame = 2 * ClientArea->frameWidth();
    const int chromeHeight = sizeHint().height() - ClientArea->sizeHint().height() + areaFrame;
    const QSize wanted = StartClientAreaSize() + QSize(areaFrame, chromeHeight);
    QRect r(QPoint(0, 0), wanted.boundedTo(usable.size()).expandedTo(minimumSizeHint()));
    r.moveCenter(usable.center());
    setGeometry(FitInside(r, usable));
}

void TQuorbitMDIFrame::FitFrameToScreen()
{
    // The decorations are known now: the whole frame, title bar included, stays on the screen.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect free = ScreenFreeArea();
    const QRect outer = frameGeometry();
    if (free.contains(outer))
        return;
    const QMargins decorations(geometry().left() - outer.left(), geometry().top() - outer.top(),
                               outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
    setGeometry(FitInside(geometry(), free.marginsRemoved(decorations)));
}

bool TQuorbitMDIFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !FFittedToScreen) {
        FFittedToScreen = true;
        FitFrameToScreen();
    }
    return QMainWindow::event(event);
}

void TQuorbitMDIFrame::Mos1Click()
{
    MdiWindows::Tile(ClientArea);
}

void TQuorbitMDIFrame::Cascade1Click()
{
    MdiWindows::Cascade(ClientArea);
}

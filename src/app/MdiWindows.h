#pragma once
// The frame's document windows in their client area: the step of a cascade, the place of a
// new window, "Mosaïque" and "Cascade", and the list of windows at the end of "Fenêtres". The
// arithmetic of the places is in app/MdiPlacement.h; this file moves the windows.
#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace MdiWindows {
// The offset between two windows of a cascade: a title bar's height and the frame under it.
int CascadeStep(const QMdiArea* area);
// Puts a window that is not shown yet at the next free step of the cascade and remembers that
// place as its normal one (a maximised window goes back there when restored).
void PlaceNewWindow(QMdiArea* area, QMdiSubWindow* window);
// "Mosaïque": the windows that are not minimised in horizontal strips, each as wide as the area.
void Tile(QMdiArea* area);
// "Cascade": every window that is not minimised, back at its normal size, the active one on top.
void Cascade(QMdiArea* area);
// The window's own menu (its "Fermer" takes the desktop's close keys, Ctrl+W on most) gives up
// the keys of the frame's commands: a key held by two commands of one window does nothing.
void LeaveKeysToFrame(QMdiSubWindow* window, const QList<QAction*>& frameCommands);
} // namespace MdiWindows

// The numbered list of the area's windows at the end of a menu, behind a separator shown while
// the list is not empty; the current window is checked and a click activates its window.
class TWindowListMenu : public QObject {
public:
    // The separator goes at the menu's end now; the list follows it.
    TWindowListMenu(QMenu* menu, QObject* parent);
    // Rebuilds the list from the area's windows in creation order.
    void Update(QMdiArea* area);
    QList<QAction*> Actions() const { return FActions; }

private:
    QMenu* FMenu;
    QAction* FSeparator;
    QActionGroup* FGroup;
    QList<QAction*> FActions;
};

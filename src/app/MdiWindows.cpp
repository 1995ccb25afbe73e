/*
 * Applies the cascade's arithmetic to real sub-windows, tiles them and lists them in a menu.
 * PlaceNewWindow and Cascade store the position they give in a property of the sub-window;
 * NormalPlaces reads it back for maximised windows, so a new window takes account of the places
 * those return to. Tile and Cascade restore maximised windows before setting geometries.
 * TWindowListMenu rebuilds its whole list on each Update.
 */
#include "app/MdiWindows.h"

#include "app/MdiPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

namespace {
// The name under which a sub-window keeps its normal place while it is maximised.
const char* const NormalPlaceProperty = "QuorbitNormalPlace";

// The normal top lefts of the visible windows other than `except`.
QList<QPoint> NormalPlaces(const QMdiArea* area, const QMdiSubWindow* except)
{
    QList<QPoint> places;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub == except || !sub->isVisible() || sub->isMinimized())
            continue;
        // A maximised window's own place is the one it goes back to.
        const QVariant kept = sub->property(NormalPlaceProperty);
        // While maximised, pos() tells where the enlarged window lies, not the step it holds; it
        // serves only when no place was stored.
        places.append(sub->isMaximized() && kept.isValid() ? kept.toPoint() : sub->pos());
    }
    return places;
}
} // namespace

namespace MdiWindows {

int CascadeStep(const QMdiArea* area)
{
    // A title bar and the frame under it: each window of a cascade shows its whole title.
    QStyleOptionTitleBar option;
    option.initFrom(area);
    const QStyle* style = area->style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, &option, area) +
           style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, area);
}

void PlaceNewWindow(QMdiArea* area, QMdiSubWindow* window)
{
    // The window itself is left out of the taken places, since its present position would
    // otherwise count as a held step.
    const QPoint place = NewWindowPosition(area->viewport()->size(), window->size(), CascadeStep(area),
                                           NormalPlaces(area, window));
    window->move(place);
    window->setProperty(NormalPlaceProperty, place);
}

void Tile(QMdiArea* area)
{
    // Horizontal strips: each window as wide as the area, one above the other.
    QList<QMdiSubWindow*> strips;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            strips.append(sub);
    }
    if (strips.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    const int n = int(strips.size());
    const int h = std::max(1, room.height() / n);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = strips[i];
        if (sub->isMaximized())
            sub->showNormal();
        // The last strip takes what the division leaves: 100 pixels for 3 windows give 33, 33 and
        // 34. A window's minimum height wins over its share, so strips in a low area can overlap.
        const int height = (i == n - 1) ? room.height() - i * h : h;
        sub->setGeometry(0, i * h, room.width(), std::max(height, sub->minimumHeight()));
    }
}

void Cascade(QMdiArea* area)
{
    QMdiSubWindow* active = area->activeSubWindow();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        // Restored before the sizes are read below, so that the cascade works from the normal size
        // and not the maximised one.
        if (sub->isMaximized())
            sub->showNormal();
        windows.append(sub);
    }
    // The end of the list gets the last step and the last raise, which puts the active window on
    // top. When it was skipped above, removeOne returns false and it stays out.
    if (active && windows.removeOne(active))
        windows.append(active);
    QList<QSize> sizes;
    for (QMdiSubWindow* sub : windows)
        sizes.append(sub->size());
    const QList<QRect> places = CascadeGeometries(area->viewport()->size(), sizes, CascadeStep(area));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(places[i]);
        windows[i]->setProperty(NormalPlaceProperty, places[i].topLeft());
        windows[i]->raise();
    }
    if (active)
        area->setActiveSubWindow(active);
}

void LeaveKeysToFrame(QMdiSubWindow* window, const QList<QAction*>& frameCommands)
{
    QMenu* menu = window->systemMenu();
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        const auto held = [&](const QKeySequence& key) {
            return std::any_of(frameCommands.begin(), frameCommands.end(),
                               [&](const QAction* command) { return command->shortcuts().contains(key); });
        };
        // Only the clashing keys go: an action with Ctrl+W and Ctrl+F4 keeps Ctrl+F4 when the
        // frame holds just Ctrl+W.
        if (keys.removeIf(held) > 0)
            action->setShortcuts(keys);
    }
}

} // namespace MdiWindows

TWindowListMenu::TWindowListMenu(QMenu* menu, QObject* parent)
    : QObject(parent), FMenu(menu), FSeparator(menu->addSeparator()), FGroup(new QActionGroup(this))
{
    FSeparator->setVisible(false);
    FGroup->setExclusive(true);
}

void TWindowListMenu::Update(QMdiArea* area)
{
    for (QAction* a : FActions) {
        FMenu->removeAction(a);
        FGroup->removeAction(a);
        a->deleteLater(); // the action may be the one being triggered right now
    }
    FActions.clear();
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
    FSeparator->setVisible(!subs.isEmpty());
    QMdiSubWindow* current = area->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // A single & would mark a mnemonic, so the title "A&B" is passed as "A&&B" to show as it
        // is.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The digits 1 to 9 serve as mnemonics; the tenth window gets a plain "10", as "&10" would
        // share the key 1 with the first.
        const QString text =
            n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title) : QStringLiteral("%1 %2").arg(n).arg(title);
        auto* action = new QAction(text, FMenu);
        action->setCheckable(true);
        action->setChecked(sub == current);
        FGroup->addAction(action);
        // Guarded pointers become null when their object is destroyed, so an entry whose window
        // has gone since the last Update does nothing.
        QPointer<QMdiSubWindow> target(sub);
        QPointer<QMdiArea> client(area);
        connect(action, &QAction::triggered, this, [client, target] {
            if (!client || !target)
                return;
            if (target->isMinimized())
                target->showNormal();
            client->setActiveSubWindow(target);
        });
        FMenu->addAction(action);
        FActions.append(action);
    }
}

/*
 * Keeps the lists of docks and toolbars belonging to one form and turns the form's window events
 * into signals. An event filter on the form catches show, hide, state and activation changes;
 * FollowForm compares the result with FShowing and reports only real changes. The lists hold plain
 * pointers and own nothing, so docks and bars have to be taken out before they go.
 */
#include "toolbars/FloatBarParent.h"

#include "toolbars/DockSite.h"

#include <QApplication>
#include <QEvent>

namespace {
bool Minimized(const QWidget* w)
{
    return w->windowState() & Qt::WindowMinimized;
}

// Whether w lies inside form, across window boundaries (a floating bar's parent chain ends at
// its form).
bool BelongsTo(const QWidget* w, const QWidget* form)
{
    for (; w; w = w->parentWidget()) {
        if (w == form)
            return true;
    }
    return false;
}
} // namespace

TFloatBarParent* TFloatBarParent::Of(QWidget* form)
{
    // The existing child is the only record of an earlier call, so it must stay a direct child of
    // the form.
    if (auto* existing = form->findChild<TFloatBarParent*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TFloatBarParent(form);
}

TFloatBarParent::TFloatBarParent(QWidget* form) : QWidget(form), FForm(form)
{
    setObjectName(QStringLiteral("FloatBarParent"));
    setGeometry(0, 0, 0, 0);
    hide();
    // Starting from the form's present state keeps the first event from signalling a change that
    // did not happen.
    FShowing = ShowsFloatingBars();
    form->installEventFilter(this);
}

TFloatBarParent::~TFloatBarParent()
{
    FForm->removeEventFilter(this);
    // Each dock drops its pointer, so a dock destroyed later skips RemoveDock on this object.
    for (TDockSite* dock : std::as_const(FDocks))
        dock->ForgetFloatParent();
    emit Leaving();
}

QList<TDockSite*> TFloatBarParent::Docks() const
{
    return FDocks;
}

QList<TXToolBar*> TFloatBarParent::Bars() const
{
    return FBars;
}

void TFloatBarParent::AddDock(TDockSite* dock)
{
    if (!FDocks.contains(dock))
        FDocks.append(dock);
}

void TFloatBarParent::RemoveDock(TDockSite* dock)
{
    FDocks.removeAll(dock);
}

void TFloatBarParent::AddBar(TXToolBar* bar)
{
    if (!FBars.contains(bar))
        FBars.append(bar);
}

void TFloatBarParent::RemoveBar(TXToolBar* bar)
{
    FBars.removeAll(bar);
}

TDockSite* TFloatBarParent::DockAt(QPoint formPoint) const
{
    for (TDockSite* dock : FDocks) {
        // Zones reach beyond their docks and can overlap; the dock added first then wins. An empty
        // dock still counts unless it is hidden.
        if (!dock->isHidden() && dock->DockRect().contains(formPoint))
            return dock;
    }
    return nullptr;
}

bool TFloatBarParent::FormActive() const
{
    // Null while no window of the application is active. A floating bar's window counts as the
    // form through its parent chain.
    const QWidget* active = QApplication::activeWindow();
    return active && BelongsTo(active, FForm);
}

bool TFloatBarParent::ShowsFloatingBars() const
{
    // Qt still reports a minimised window as visible, so both tests are needed.
    return FForm->isVisible() && !Minimized(FForm);
}

void TFloatBarParent::FollowForm()
{
    const bool showing = ShowsFloatingBars();
    // Several events can come from one change; for example, a state change while the form is
    // hidden leaves showing false and emits nothing.
    if (showing == FShowing)
        return;
    FShowing = showing;
    emit ShowsFloatingBarsChanged(showing);
}

bool TFloatBarParent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FForm) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            FollowForm();
            break;
        case QEvent::ActivationChange:
            emit FormActivationChanged();
            break;
        default:
            break;
        }
    }
    // The form's events are only observed here, and the base class lets them go on to the form.
    return QWidget::eventFilter(watched, event);
}

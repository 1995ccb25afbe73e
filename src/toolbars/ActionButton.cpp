/*
 * Keeps a tool button's enabled state in step with a replaceable action and forwards clicks to it;
 * the link is a child of the button and dies with it.
 */
#include "toolbars/ActionButton.h"

#include <QAction>
#include <QToolButton>

TActionButtonLink::TActionButtonLink(QToolButton* button, QAction* action) : QObject(button), FButton(button)
{
    connect(button, &QToolButton::clicked, this, [this] {
        if (FAction)
            FAction->trigger();
    });
    SetAction(action);
}

void TActionButtonLink::SetAction(QAction* action)
{
    if (action && action == FAction)
        return; // already followed
    disconnect(FChanged);
    FAction = action;
    if (action) {
        FChanged = connect(action, &QAction::changed, this, &TActionButtonLink::Follow);
        // FAction is already null when destroyed arrives, so Follow disables the button.
        // UniqueConnection avoids duplicates when an action returns, as in A, B, A.
        connect(action, &QObject::destroyed, this, &TActionButtonLink::Follow, Qt::UniqueConnection);
    }
    Follow();
}

void TActionButtonLink::Follow()
{
    const bool enabled = FAction && FAction->isEnabled();
    if (FButton->isEnabled() != enabled)
        FButton->setEnabled(enabled);
}

TActionButtonLink* BindButton(QToolButton* button, QAction* action)
{
    return new TActionButtonLink(button, action);
}

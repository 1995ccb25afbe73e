#pragma once
// A toolbar button that runs an action: the button is enabled exactly when the action is, and a
// click triggers the action. The button keeps its own glyph and hint (a menu item and a button
// of one command show different words), and the action is not added to the button, so its
// shortcut stays where its menu is. The action can change (a document's command follows the
// active document); without one the button is disabled.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QAction;
class QToolButton;

class TActionButtonLink : public QObject {
public:
    TActionButtonLink(QToolButton* button, QAction* action = nullptr);
    void SetAction(QAction* action);
    QAction* Action() const { return FAction; }

private:
    void Follow();

    QToolButton* FButton;
    QPointer<QAction> FAction;
    QMetaObject::Connection FChanged;
};

// Binds the button to the action for the button's life.
TActionButtonLink* BindButton(QToolButton* button, QAction* action);

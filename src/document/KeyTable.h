#pragma once
// The keys of the commands a user explores with, in one table: each row names an action by its
// caption (as the menu shows it, without its '&') and gives it its keys. The frame and the
// document hand their actions to AssignKeys once their menus exist, so the keys live here and
// not in the menu code, and a menu shows each action's keys as usual.
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;

struct TKeyBinding {
    QString Caption;
    QList<QKeySequence> Keys;
};

// The table, in menu order.
const QList<TKeyBinding>& KeyTable();

// The caption an action is looked up by: its text without the mnemonic '&' (a doubled "&&"
// stays one '&') and without a shortcut part after a tab.
QString KeyCaption(const QAction& action);

// Gives each action whose caption is in the table the table's keys after the shortcuts it
// already has (an accelerator that exists stays first, and so stays the one the menu shows).
// A key that another of the actions already holds is left to it. Returns the captions of the
// table that none of the actions has.
QStringList AssignKeys(const QList<QAction*>& actions);

// The key table: actions found by their captions get their keys after the accelerators they
// already have, and no key is taken from another action.
#include "document/KeyTable.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(KeyTable, AssignsByCaptionKeepsExistingKeysAndTakesNoneFromOthers)
{
    QMenu menu;
    QAction* quit = menu.addAction(QStringLiteral("Quitter"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    QAction* close = menu.addAction(QStringLiteral("&Fermer"));
    QAction* back = menu.addAction(QStringLiteral("Vue pr\u00E9c\u00E9dente\tAlt+Gauche"));
    QAction* start = menu.addAction(QStringLiteral("Lancer/arr\u00EAter le calcul"));
    // Another command already holds Ctrl+S: the table does not take it away.
    QAction* other = menu.addAction(QStringLiteral("Autre chose"));
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* save = menu.addAction(QStringLiteral("Enregistrer les param\u00E8tres sous..."));
    QAction* left = menu.addAction(QStringLiteral("Vers la gauche"));

    const QStringList missing = AssignKeys(menu.actions());

    EXPECT_EQ(quit->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4)); // the menu still shows Alt+F4
    EXPECT_EQ(close->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_W)});
    EXPECT_EQ(back->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Left),
                                                      QKeySequence(Qt::CTRL | Qt::Key_Z)}));
    EXPECT_EQ(start->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Space)});
    EXPECT_TRUE(save->shortcuts().isEmpty());
    EXPECT_EQ(other->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_S)});
    EXPECT_EQ(left->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Left)});
    EXPECT_TRUE(missing.contains(QStringLiteral("Imprimer...")));
    EXPECT_FALSE(missing.contains(QStringLiteral("Quitter")));

    // A second pass adds nothing twice.
    AssignKeys(menu.actions());
    EXPECT_EQ(quit->shortcuts().size(), 2);
}

TEST(KeyTable, NoKeyIsGivenTwiceInTheTable)
{
    QList<QKeySequence> seen;
    for (const TKeyBinding& b : KeyTable())
        for (const QKeySequence& k : b.Keys) {
            EXPECT_FALSE(seen.contains(k)) << k.toString().toStdString();
            seen.append(k);
        }
}

} // namespace

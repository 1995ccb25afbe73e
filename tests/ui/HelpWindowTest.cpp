// The help window opened from a modal dialog: it answers at once (clicks reach it while the
// dialog waits), opens over the dialog at the dialog's topic, and stays when the dialog closes.
// Mouse events go through the window system layer, where a modal dialog blocks other windows.
#define QTEST_QPA_MOUSE_HANDLING
#include "common/TestEnvironment.h"
#include "ui/Help.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QPushButton* ButtonCalled(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(HelpWindow, OpenedFromAModalDialogAnswersAtOnceOverTheDialog)
{
    QMainWindow main;
    main.setGeometry(100, 100, 600, 450);
    main.show();
    QDialog dialog(&main);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(300, 200);
    dialog.move(main.geometry().center() - QPoint(150, 100));
    dialog.show();
    Settle();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    ShowHelp(2);
    Settle();
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Context(), 2);
    EXPECT_EQ(help->Owner(), &dialog);
    // Over the dialog, inside the screen, not in its corner.
    EXPECT_TRUE(help->frameGeometry().contains(dialog.frameGeometry().center()));
    EXPECT_TRUE(help->screen()->availableGeometry().contains(help->frameGeometry()));

    // A click on "Sommaire" reaches the window while the dialog waits.
    QPushButton* contents = ButtonCalled(help, QStringLiteral("&Sommaire"));
    ASSERT_NE(contents, nullptr);
    QTest::mouseClick(contents, Qt::LeftButton);
    Settle();
    EXPECT_EQ(help->Context(), 1);

    // The dialog closes: the window stays where it is and passes to the main window.
    const QRect where = help->geometry();
    dialog.hide();
    Settle();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Owner(), &main);
    EXPECT_EQ(help->geometry(), where);

    // "Fermer" closes it.
    QPushButton* close = ButtonCalled(help, QStringLiteral("&Fermer"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(help->isVisible());

    // Opened again without a dialog: it belongs to the main window and opens over it.
    ShowHelp(1);
    Settle();
    EXPECT_EQ(help->Owner(), &main);
    EXPECT_TRUE(help->frameGeometry().contains(main.frameGeometry().center()));
    help->close();
}

} // namespace

// Escape closes the help window, from the page as from its buttons; it opens again on the next
// topic asked.
TEST(HelpWindow, EscapeClosesIt)
{
    ShowHelp(1);
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(help->Browser()),
                            static_cast<QWidget*>(help->findChildren<QPushButton*>().first())}) {
        help->show();
        ASSERT_TRUE(help->isVisible());
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
    }
    ShowHelp(1);
    EXPECT_TRUE(help->isVisible());
    help->close();
}

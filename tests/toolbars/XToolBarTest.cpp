// The dock and toolbar widgets on the offscreen platform: a window with the frame's three
// docks and toolbars, driven by mouse events as a user would (press on the bar, drag, drop,
// double-click, close, resize by an edge).
#include "toolbars/XToolBar.h"

#include "toolbars/Docks.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void Send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press on the bar at `from` (bar coordinates), move in steps to the global point, release.
void Drag(QWidget* bar, QPoint from, QPoint globalTo)
{
    Send(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPoint start = bar->mapToGlobal(from);
    for (int i = 1; i <= 4; ++i) {
        const QPoint g = start + (globalTo - start) * i / 4;
        Send(bar, QEvent::MouseMove, bar->mapFromGlobal(g), Qt::LeftButton);
    }
    Send(bar, QEvent::MouseButtonRelease, bar->mapFromGlobal(globalTo), Qt::NoButton);
    Settle();
}

void DoubleClick(QWidget* bar, QPoint at)
{
    Send(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Send(bar, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Settle();
}

class ToolbarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDockControl::SetControlHeight(26);
        TDockControl::SetControlWidth(25);
        TDockControl::SetSpacing(2);
        form = std::make_unique<QMainWindow>();
        form->setGeometry(100, 100, 640, 480);
        top = new TDocks(form.get(), dpTop);
        top->SetBoundLines(true, false, false, false);
        left = new TDocks(form.get(), dpLeft);
        right = new TDocks(form.get(), dpRight);
        auto* central = new QWidget(form.get());
        auto* grid = new QGridLayout(central);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        grid->addWidget(top, 0, 0, 1, 3);
        grid->addWidget(left, 1, 0);
        grid->addWidget(new QWidget(central), 1, 1);
        grid->addWidget(right, 1, 2);
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(1, 1);
        form->setCentralWidget(central);
        bar = new TXToolBar(QStringLiteral("Outils"), form.get());
        for (int i = 0; i < 4; ++i)
            bar->AddButton(QStringLiteral("b%1").arg(i), QStringLiteral("hint"), QIcon());
        nav = new TXToolBar(QStringLiteral("Outils navigation"), form.get());
        for (int i = 0; i < 3; ++i)
            nav->AddButton(QStringLiteral("n%1").arg(i), QStringLiteral("hint"), QIcon());
        top->InsertBar(bar, {0, 0});
        top->InsertBar(nav, {106, 0});
        form->show();
        Settle();
    }
    void TearDown() override { form.reset(); }

    // A point on the bar that is not a button (the bottom margin).
    static QPoint Margin(TXToolBar* b) { return QPoint(1, b->height() - 2); }
    QPoint FormPoint(QPoint p) const { return form->mapToGlobal(p); }

    std::unique_ptr<QMainWindow> form;
    TDocks *top = nullptr, *left = nullptr, *right = nullptr;
    TXToolBar *bar = nullptr, *nav = nullptr;
};

TEST(ToolbarOwnership, DocksAndBarsMustBelongToAWindow)
{
    QWidget window;
    auto* child = new QWidget(&window);
    try {
        TDocks dock(child);
        ADD_FAILURE() << "a dock owned by a plain control";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "TDocks must be owned by a form");
    }
    try {
        TXToolBar toolbar(QStringLiteral("x"), child);
        ADD_FAILURE() << "a toolbar owned by a plain control";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), " XXToolBar must be owned by a form");
    }
    EXPECT_NO_THROW(TDocks dock(&window));
}

TEST_F(ToolbarWindow, DockedSideBySideInTheTopDock)
{
    EXPECT_EQ(top->height(), 32);
    EXPECT_EQ(left->width(), 0);
    EXPECT_EQ(right->width(), 0);
    EXPECT_EQ(bar->DockedTo(), top);
    EXPECT_EQ(bar->geometry(), QRect(2, 2, 104, 30));
    EXPECT_EQ(nav->geometry(), QRect(108, 2, 79, 30));
    QList<QToolButton*> buttons = bar->Buttons();
    EXPECT_EQ(buttons[0]->geometry(), QRect(2, 2, 25, 25));
    EXPECT_EQ(buttons[3]->geometry(), QRect(77, 2, 25, 25));
    EXPECT_EQ(top->Bars(), (QList<TXToolBar*>{bar, nav}));
    // Never changed between docked and floating: a double-click does nothing.
    DoubleClick(bar, Margin(bar));
    EXPECT_EQ(bar->DockedTo(), top);
    EXPECT_EQ(bar->LastDock(), top);
}

TEST_F(ToolbarWindow, DragToTheLeftDockFloatAndDoubleClickBack)
{
    QSignalSpy vertical(bar, &TXToolBar::VerticalDock);
    QSignalSpy leftFilled(left, &TDocks::VisibleChanged);
    // Dropped near the left edge, below the top dock: docked there, in one column.
    Drag(bar, Margin(bar), FormPoint(left->mapTo(form.get(), QPoint(5, 100))));
    EXPECT_EQ(bar->DockedTo(), left);
    EXPECT_EQ(bar->size(), QSize(29, 108));
    EXPECT_EQ(left->width(), 29);
    EXPECT_EQ(bar->Buttons()[1]->pos(), QPoint(2, 28));
    EXPECT_EQ(top->Bars(), QList<TXToolBar*>{nav});
    ASSERT_EQ(vertical.count(), 1);
    EXPECT_TRUE(vertical[0][1].toBool());
    ASSERT_EQ(leftFilled.count(), 1);
    EXPECT_TRUE(leftFilled[0][0].toBool());
    // Docked to docked: where a double-click sends it is unchanged.
    EXPECT_EQ(bar->LastDock(), top);

    // Dragged to the middle of the window: it floats at the drop point in its widest shape.
    const QPoint middle = FormPoint(QPoint(320, 240));
    Drag(bar, Margin(bar), middle);
    ASSERT_TRUE(bar->Floating());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->size(), QSize(110, 51));
    // The outline was held at (half its width, 8) once it left the dock.
    EXPECT_EQ(bar->pos(), middle - QPoint(55, 8));
    EXPECT_EQ(bar->Buttons()[0]->pos(), QPoint(3 + 2, 19 + 2));
    EXPECT_EQ(left->width(), 0);
    EXPECT_EQ(bar->LastDock(), left);
    EXPECT_EQ(vertical.count(), 2);

    // Double-click: back to the left dock; again: floating where it was.
    const QPoint floatPos = bar->pos();
    DoubleClick(bar, QPoint(30, 10)); // on the caption
    EXPECT_EQ(bar->DockedTo(), left);
    EXPECT_FALSE(bar->isWindow());
    EXPECT_EQ(left->width(), 29);
    EXPECT_EQ(bar->LastDock(), nullptr);
    DoubleClick(bar, Margin(bar));
    ASSERT_TRUE(bar->Floating());
    EXPECT_EQ(bar->pos(), floatPos);

    // Dragged by its caption over the top dock: docks beside the other bar.
    Drag(bar, QPoint(30, 10), FormPoint(top->mapTo(form.get(), QPoint(300, 10))));
    EXPECT_EQ(bar->DockedTo(), top);
    EXPECT_EQ(top->RowCount(), 1);
    EXPECT_EQ(bar->y(), 2);
    EXPECT_EQ(bar->size(), QSize(104, 30));
}

// Dragged from its row of the top dock to the left dock, then double-clicked: back in its own
// row at its old place, not on a new row; floated and double-clicked back, the same.
TEST_F(ToolbarWindow, DoubleClickBackReturnsToTheOldPlaceInTheRow)
{
    const QRect home = bar->geometry();
    Drag(bar, Margin(bar), FormPoint(left->mapTo(form.get(), QPoint(5, 100))));
    ASSERT_EQ(bar->DockedTo(), left);
    ASSERT_EQ(bar->LastDock(), top);
    DoubleClick(bar, Margin(bar));
    EXPECT_EQ(bar->DockedTo(), top);
    EXPECT_EQ(top->RowCount(), 1);
    EXPECT_EQ(bar->geometry(), home);
    EXPECT_EQ(top->Bars(), (QList<TXToolBar*>{bar, nav}));

    // Floated from the second place of the row, then back by a double-click.
    const QRect navHome = nav->geometry();
    Drag(nav, Margin(nav), FormPoint(QPoint(320, 240)));
    ASSERT_TRUE(nav->Floating());
    DoubleClick(nav, QPoint(30, 10));
    EXPECT_EQ(nav->DockedTo(), top);
    EXPECT_EQ(top->RowCount(), 1);
    EXPECT_EQ(nav->geometry(), navHome);
}

TEST_F(ToolbarWindow, DragWithinTheDockMovesAlongTheRowOrOpensARow)
{
    // One pixel is no drag.
    Send(nav, QEvent::MouseButtonPress, Margin(nav), Qt::LeftButton);
    Send(nav, QEvent::MouseMove, Margin(nav) + QPoint(1, 1), Qt::LeftButton);
    Send(nav, QEvent::MouseButtonRelease, Margin(nav) + QPoint(1, 1), Qt::NoButton);
    Settle();
    EXPECT_EQ(nav->geometry(), QRect(108, 2, 79, 30));
    // Along the row: the offset is where its left edge was dropped.
    Drag(nav, Margin(nav), nav->mapToGlobal(Margin(nav)) + QPoint(150, 0));
    EXPECT_EQ(nav->DockedTo(), top);
    EXPECT_EQ(nav->DockOffset(), 108 + 150);
    EXPECT_EQ(top->RowCount(), 1);
    // Half a row lower: a second row, and the dock grows by BH + 2.
    Drag(nav, Margin(nav), nav->mapToGlobal(Margin(nav)) + QPoint(0, 16));
    EXPECT_EQ(top->RowCount(), 2);
    EXPECT_EQ(top->height(), 64);
    EXPECT_EQ(nav->y(), 34);
}

TEST_F(ToolbarWindow, ClosingAFloatingBarHidesItAndShowingFloatsItAgain)
{
    bar->SetDockedTo(nullptr);
    Settle();
    ASSERT_TRUE(bar->Floating());
    QSignalSpy visible(bar, &TXToolBar::VisibleChanged);
    const QPoint close = bar->CloseButtonRect().center();
    Send(bar, QEvent::MouseButtonPress, close, Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->BarVisible());
    EXPECT_EQ(visible.count(), 1);
    bar->setVisible(true);
    EXPECT_TRUE(bar->Floating());
    EXPECT_TRUE(bar->isVisible());

    // A docked bar that is hidden leaves its row; shown, it comes back where it was.
    nav->hide();
    EXPECT_EQ(top->height(), 0);
    EXPECT_TRUE(top->Bars().isEmpty());
    nav->show();
    EXPECT_EQ(top->height(), 32);
    EXPECT_EQ(nav->geometry(), QRect(108, 2, 79, 30));
}

TEST_F(ToolbarWindow, FloatingWindowsFollowTheirWindow)
{
    bar->SetDockedTo(nullptr);
    Settle();
    ASSERT_TRUE(bar->isVisible());
    form->hide();
    Settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->BarVisible());
    form->show();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    form->showMinimized();
    Settle();
    EXPECT_FALSE(bar->isVisible());
    // A window manager minimises a tool window with its window; shown again still marked so,
    // it would take its window down again.
    bar->setWindowState(Qt::WindowMinimized);
    form->showNormal();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->windowState() & Qt::WindowMinimized);
}

TEST_F(ToolbarWindow, ResizingByAnEdgeStepsThroughTheShapes)
{
    bar->SetDockedTo(nullptr);
    Settle();
    ASSERT_EQ(bar->size(), QSize(110, 51));
    const QPoint topLeft = bar->pos();
    // The bottom edge pulled down: two per line, then one column.
    const QPoint edge(50, 50);
    Send(bar, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    Send(bar, QEvent::MouseMove, QPoint(50, 80), Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, QPoint(50, 80), Qt::NoButton);
    Settle();
    EXPECT_EQ(bar->size(), QSize(60, 77));
    EXPECT_EQ(bar->pos(), topLeft);
    EXPECT_EQ(bar->SizeIndex(), 1);
    EXPECT_EQ(bar->Buttons()[2]->pos(), QPoint(3 + 2, 19 + 28));
    Send(bar, QEvent::MouseButtonPress, QPoint(30, 76), Qt::LeftButton);
    Send(bar, QEvent::MouseMove, QPoint(30, 200), Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, QPoint(30, 200), Qt::NoButton);
    Settle();
    EXPECT_EQ(bar->size(), QSize(35, 129));
    // The left edge pulled left: wider again, anchored at the right edge.
    const int rightEdge = bar->x() + bar->width();
    Send(bar, QEvent::MouseButtonPress, QPoint(0, 60), Qt::LeftButton);
    Send(bar, QEvent::MouseMove, QPoint(-100, 60), Qt::LeftButton);
    Send(bar, QEvent::MouseButtonRelease, QPoint(-100, 60), Qt::NoButton);
    Settle();
    EXPECT_EQ(bar->size(), QSize(110, 51));
    EXPECT_EQ(bar->x() + bar->width(), rightEdge);
    EXPECT_EQ(bar->FloatGeometry(), bar->geometry());
}

} // namespace

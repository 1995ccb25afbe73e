/*
 * Checks that dragging a child panel moves its parent, first as plain arithmetic and then with
 * real mouse events. The table feeds CatchPanelMove with mouse, parent and grab positions. The
 * widget test presses, moves and releases on a TCatchPanel and reads the parent's position after
 * each step. The same sizes and grab point serve both, so the results can be compared.
 */
#include "ui/CatchPanel.h"

#include "common/TestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CatchPanelMove, FollowsTheMouseWithinItsLimits)
{
    // A 40 x 30 parent inside a 200 x 100 area, grabbed at (5, 5).
    const QSize parent(40, 30), area(200, 100);
    // The new position is ParentPos + Mouse - grab, so (50, 20) + (500, 500) - (5, 5) gives (545,
    // 515). With HasAParent it is then held between 1 and area - 1 - parent size on each axis.
    const struct {
        QPoint Mouse, ParentPos;
        bool HasAParent;
        QPoint Expected;
    } cases[] = {
        {{15, 25}, {50, 20}, true, {60, 40}},        // moved by (10, 20)
        {{-100, -100}, {50, 20}, true, {1, 1}},      // below 1: 1
        {{5, 5}, {0, 0}, true, {1, 1}},              // 0 is below 1 too
        {{500, 500}, {50, 20}, true, {159, 69}},     // past the far edges: 200-1-40, 100-1-30
        {{5, 5}, {159, 69}, true, {159, 69}},        // on the bound
        {{-100, -100}, {50, 20}, false, {-55, -85}}, // without limits it leaves the area
        {{500, 500}, {50, 20}, false, {545, 515}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CatchPanelMove(c.Mouse, c.ParentPos, {5, 5}, c.HasAParent, parent, area), c.Expected)
            << c.Mouse.x() << "," << c.Mouse.y() << " " << c.HasAParent;
}

TEST(CatchPanel, LeftButtonDragMovesTheParent)
{
    QWidget area;
    area.resize(200, 100);
    // Declared after its parent, as the panel is after this one: locals die in reverse order, so
    // no parent deletes a child that lives on the stack.
    QWidget parent(&area);
    parent.setGeometry(50, 20, 40, 30);
    TCatchPanel panel(&parent);
    panel.setGeometry(0, 0, 40, 30);
    EXPECT_TRUE(panel.HasAParent()); // the declared default
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    // The right button does not drag.
    QTest::mousePress(&panel, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(&panel, QPoint(25, 25));
    EXPECT_EQ(parent.pos(), QPoint(50, 20));
    QTest::mouseRelease(&panel, Qt::RightButton, {}, QPoint(25, 25));

    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(panel.Dragging());
    QTest::mouseMove(&panel, QPoint(15, 25));
    EXPECT_EQ(parent.pos(), QPoint(60, 40));
    // Mouse positions are relative to the panel, which has travelled with its parent to (60, 40).
    QTest::mouseMove(&panel, QPoint(500, 500));
    EXPECT_EQ(parent.pos(), QPoint(159, 69));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_FALSE(panel.Dragging());
    QTest::mouseMove(&panel, QPoint(0, 0));
    EXPECT_EQ(parent.pos(), QPoint(159, 69));

    panel.SetHasAParent(false);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&panel, QPoint(-300, 4));
    // From (159, 69) the mouse moved by (-305, -1), and no limit holds it back.
    EXPECT_EQ(parent.pos(), QPoint(-146, 68));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(-300, 4));
}

} // namespace

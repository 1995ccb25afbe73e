// What the mouse does to a toolbar, without any window: which press starts what, when a drag
// begins, the outline and the drop point it gives, the sizing of a floating bar by its edges and
// what each release ends.
#include "toolbars/BarDrag.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The frame's metrics (BW = 29, BH = 30) and the floating shapes of its four-button bars.
const TDockMetrics Frame{2, 25, 26};
const std::vector<QSize> Shapes{{35, 129}, {60, 77}, {110, 51}};
// A floating bar in its widest shape, with its close button where the bar draws it.
const QSize Floating(110, 51);
const QRect CloseButton(93, 5, 12, 12);
// The same bar docked in a horizontal dock.
const QSize Docked(104, 30);

TEST(BarDrag, APressStartsWhatLiesUnderTheMouse)
{
    struct Case {
        const char* what;
        QPoint pos;
        bool floating;
        TBarDrag::TState state;
    };
    const Case cases[] = {
        {"the close button of a floating bar", {98, 10}, true, TBarDrag::Closing},
        {"the left edge of a floating bar", {1, 25}, true, TBarDrag::Sizing},
        {"the bottom edge of a floating bar", {50, 50}, true, TBarDrag::Sizing},
        {"the caption of a floating bar", {50, 10}, true, TBarDrag::Pressed},
        {"inside a floating bar", {50, 30}, true, TBarDrag::Pressed},
        {"a docked bar has no edges", {1, 25}, false, TBarDrag::Pressed},
        {"nor a close button", {98, 10}, false, TBarDrag::Pressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBarDrag drag;
        EXPECT_EQ(drag.Press(c.pos, c.floating ? Floating : Docked, c.floating, CloseButton, 2), c.state);
        EXPECT_EQ(drag.State(), c.state);
        EXPECT_EQ(drag.ClosePressed(), c.state == TBarDrag::Closing);
    }
}

TEST(BarDrag, ADockedBarDragsBeyondOnePixelAFloatingOneAtOnce)
{
    TBarDrag docked;
    docked.Press({10, 10}, Docked, false, QRect(), 0);
    EXPECT_FALSE(docked.MoveToDrag({11, 11}, false));
    EXPECT_FALSE(docked.MoveToDrag({9, 9}, false));
    EXPECT_EQ(docked.State(), TBarDrag::Pressed);
    EXPECT_TRUE(docked.MoveToDrag({12, 10}, false));
    EXPECT_EQ(docked.State(), TBarDrag::Dragging);
    // Once dragging, a move back to the press keeps dragging.
    EXPECT_TRUE(docked.MoveToDrag({10, 10}, false));

    TBarDrag floating;
    floating.Press({50, 30}, Floating, true, CloseButton, 2);
    EXPECT_TRUE(floating.MoveToDrag({50, 30}, true));

    // Nothing drags without a press on the bar, nor from its close button or edges.
    TBarDrag idle;
    EXPECT_FALSE(idle.MoveToDrag({40, 40}, false));
    TBarDrag closing;
    closing.Press({98, 10}, Floating, true, CloseButton, 2);
    EXPECT_FALSE(closing.MoveToDrag({40, 40}, true));
    EXPECT_EQ(closing.State(), TBarDrag::Closing);
}

TEST(BarDrag, TheOutlineTakesTheTargetsShapeAndTheDropFollowsIt)
{
    TBarDrag drag;
    drag.Press({10, 10}, Docked, false, QRect(), 0);
    ASSERT_TRUE(drag.MoveToDrag({20, 10}, false));
    // Until a target is known the outline is the bar, held where it was pressed.
    EXPECT_EQ(drag.DragOutline({100, 100}), QRect(90, 90, 104, 30));
    // Over a vertical dock: one column, held at (8, half its length).
    drag.Retarget(dkVertical, Floating, 104, 108, Frame);
    EXPECT_EQ(drag.DragOutline({300, 300}), QRect(292, 246, 29, 108));
    // Afloat: the floating shape, held at (half its width, 8).
    drag.Retarget(dkFloating, Floating, 104, 108, Frame);
    EXPECT_EQ(drag.DragOutline({300, 300}), QRect(245, 292, 110, 51));
    EXPECT_EQ(drag.Release({0, 0}, QRect()), TBarDrag::rDropped);
    EXPECT_EQ(drag.State(), TBarDrag::Idle);
    EXPECT_EQ(drag.DropAt({300, 300}), QPoint(245, 292));
}

TEST(BarDrag, SizingStepsBetweenShapesAnchoredAtTheOppositeEdge)
{
    struct Case {
        const char* what;
        QPoint press;
        QPoint move;
        int choice;
        QRect outline;
    };
    const Case cases[] = {
        // The right edge stays at 110.
        {"left edge to a width of 63", {1, 25}, {50, 25}, 1, QRect(50, 0, 60, 77)},
        {"left edge past every shape", {1, 25}, {100, 25}, 0, QRect(75, 0, 35, 129)},
        {"right edge to a width of 63", {109, 25}, {60, 25}, 1, QRect(0, 0, 60, 77)},
        // The bottom edge stays at 51.
        {"top edge to a height of 134", {50, 1}, {50, -80}, 0, QRect(0, -78, 35, 129)},
        {"bottom edge to a height of 80", {50, 50}, {50, 77}, 1, QRect(0, 0, 60, 77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBarDrag drag;
        ASSERT_EQ(drag.Press(c.press, Floating, true, CloseButton, 2), TBarDrag::Sizing);
        EXPECT_EQ(drag.SizeOutline(), QRect(QPoint(0, 0), Floating));
        EXPECT_TRUE(drag.SizeTo(c.move, Shapes));
        EXPECT_EQ(drag.SizeChoice(), c.choice);
        EXPECT_EQ(drag.SizeOutline(), c.outline);
        // A move that keeps the shape changes nothing.
        EXPECT_FALSE(drag.SizeTo(c.move + QPoint(1, 1), Shapes));
        EXPECT_EQ(drag.SizeOutline(), c.outline);
        EXPECT_EQ(drag.Release(c.move, CloseButton), TBarDrag::rSized);
        EXPECT_EQ(drag.State(), TBarDrag::Idle);
        EXPECT_EQ(drag.SizingEdge(), feNone);
        EXPECT_EQ(drag.SizeChoice(), c.choice);
    }
    // A move to the shape in use is no change.
    TBarDrag drag;
    drag.Press({109, 25}, Floating, true, CloseButton, 2);
    EXPECT_FALSE(drag.SizeTo({200, 25}, Shapes));
}

TEST(BarDrag, WhatEachReleaseEnds)
{
    struct Case {
        const char* what;
        QPoint press;
        bool floating;
        QPoint move; // none when it equals the press
        QPoint release;
        TBarDrag::TRelease result;
    };
    const Case cases[] = {
        {"the close button, released over it", {98, 10}, true, {98, 10}, {99, 11}, TBarDrag::rClose},
        {"the close button, released away from it", {98, 10}, true, {98, 10}, {50, 30}, TBarDrag::rNothing},
        {"a click on a docked bar", {10, 10}, false, {11, 10}, {11, 10}, TBarDrag::rNothing},
        {"a drag of a docked bar", {10, 10}, false, {30, 10}, {30, 10}, TBarDrag::rDropped},
        {"an edge, even without a move", {1, 25}, true, {1, 25}, {1, 25}, TBarDrag::rSized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBarDrag drag;
        drag.Press(c.press, c.floating ? Floating : Docked, c.floating, CloseButton, 2);
        drag.MoveToDrag(c.move, c.floating);
        EXPECT_EQ(drag.Release(c.release, CloseButton), c.result);
        EXPECT_EQ(drag.State(), TBarDrag::Idle);
        EXPECT_FALSE(drag.ClosePressed());
        // A second release ends nothing.
        EXPECT_EQ(drag.Release(c.release, CloseButton), TBarDrag::rNothing);
    }
}

TEST(BarDrag, ABrokenOffDragResumesAtTheNextMoveAndAResetEndsAll)
{
    TBarDrag drag;
    drag.Press({10, 10}, Docked, false, QRect(), 0);
    ASSERT_TRUE(drag.MoveToDrag({20, 10}, false));
    drag.Cancel();
    EXPECT_EQ(drag.State(), TBarDrag::Pressed);
    EXPECT_EQ(drag.Release({20, 10}, QRect()), TBarDrag::rNothing);

    drag.Press({10, 10}, Docked, false, QRect(), 0);
    ASSERT_TRUE(drag.MoveToDrag({20, 10}, false));
    drag.Cancel();
    EXPECT_TRUE(drag.MoveToDrag({30, 10}, false));
    drag.Reset();
    EXPECT_EQ(drag.State(), TBarDrag::Idle);
    EXPECT_FALSE(drag.MoveToDrag({40, 10}, false));
    EXPECT_EQ(drag.Release({40, 10}, QRect()), TBarDrag::rNothing);

    // Breaking off touches only a drag: sizing goes on to its release.
    drag.Press({1, 25}, Floating, true, CloseButton, 2);
    drag.Cancel();
    EXPECT_EQ(drag.State(), TBarDrag::Sizing);
    drag.Reset();
    EXPECT_EQ(drag.SizingEdge(), feNone);
}

} // namespace

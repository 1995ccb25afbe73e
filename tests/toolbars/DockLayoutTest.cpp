// The toolbar and dock arithmetic without any window: groups and shapes of a toolbar, rows,
// offsets and sizes of a dock, drop zones, drag outlines and the steps of a floating resize.
#include "toolbars/DockLayout.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// The frame's metrics: S = 2, CW = 25, CH = 26, hence BW = 29 and BH = 30.
const TDockMetrics Frame{2, 25, 26};

// n buttons of 25 x 25 touching each other, as the frame's toolbars are designed.
std::vector<QRect> Buttons(int n)
{
    std::vector<QRect> controls;
    for (int i = 0; i < n; ++i)
        controls.push_back(QRect(i * 25, 0, 25, 25));
    return controls;
}

TBarShapes ShapesOf(const std::vector<QRect>& controls, const TDockMetrics& m = Frame)
{
    return ComputeSizes(controls, BuildGroups(controls), m);
}

TEST(DockMetrics, DerivedWidthsFollowEverySetting)
{
    const TDockMetrics defaults;
    EXPECT_EQ(defaults.BarWidth(), 28);
    EXPECT_EQ(defaults.BarHeight(), 28);
    EXPECT_EQ(Frame.BarWidth(), 29);
    EXPECT_EQ(Frame.BarHeight(), 30);
}

TEST(ToolbarShapes, FourButtonsOfTheFrame)
{
    const TBarShapes s = ShapesOf(Buttons(4));
    EXPECT_EQ(s.HorzLength, 104);
    EXPECT_EQ(s.VertLength, 108);
    EXPECT_EQ(s.Sizes, (std::vector<QSize>{{35, 129}, {60, 77}, {110, 51}}));
    // Three buttons are 79 long, as "Outils navigation".
    EXPECT_EQ(ShapesOf(Buttons(3)).HorzLength, 79);
    // Without controls: one shape, a cell with the window's frame.
    const TBarShapes empty = ShapesOf({});
    EXPECT_EQ(empty.Sizes, (std::vector<QSize>{{29 + 6, 30 + 21}}));
}

TEST(ToolbarShapes, GroupsAreRunsOfTouchingControls)
{
    struct Case {
        const char* what;
        std::vector<QRect> controls;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"side by side", {{0, 0, 25, 25}, {25, 0, 25, 25}}, {2}},
        {"a gap between", {{0, 0, 25, 25}, {30, 0, 25, 25}}, {1, 1}},
        {"one above the other, touching", {{0, 0, 25, 25}, {0, 25, 25, 25}}, {2}},
        {"one above the other, apart", {{0, 0, 25, 25}, {0, 30, 25, 25}}, {1, 1}},
        {"two runs", {{0, 0, 25, 25}, {25, 0, 25, 25}, {60, 0, 25, 25}}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> counts;
        for (const TControlGroup& g : BuildGroups(c.controls))
            counts.push_back(g.Count);
        EXPECT_EQ(counts, c.counts);
    }
    // A gap of S between groups, docked in one row: 2 + 50 + 2 + 25 + 2.
    const std::vector<QRect> twoRuns{{0, 0, 25, 25}, {25, 0, 25, 25}, {60, 0, 25, 25}};
    std::vector<QPoint> places;
    const QSize size = MeasureControls(twoRuns, BuildGroups(twoRuns), 200, Frame, &places);
    EXPECT_EQ(places, (std::vector<QPoint>{{2, 2}, {27, 2}, {54, 2}}));
    EXPECT_EQ(size, QSize(81, 30));
    EXPECT_EQ(ShapesOf(twoRuns).HorzLength, 81);
    // Sorted by top, then left, whatever order they were added in.
    EXPECT_EQ(ControlOrder({{25, 0, 25, 25}, {0, 0, 25, 25}, {0, 25, 25, 25}}), (std::vector<int>{1, 0, 2}));
}

TEST(ToolbarShapes, NarrowLimitsWrapInsideAGroup)
{
    const std::vector<QRect> four = Buttons(4);
    std::vector<QPoint> places;
    // Docked vertically (L = BW): one column, CH apart.
    EXPECT_EQ(MeasureControls(four, BuildGroups(four), 29, Frame, &places), QSize(29, 108));
    EXPECT_EQ(places, (std::vector<QPoint>{{2, 2}, {2, 28}, {2, 54}, {2, 80}}));
    // Two per line.
    EXPECT_EQ(MeasureControls(four, BuildGroups(four), 54, Frame, &places), QSize(54, 56));
    EXPECT_EQ(places, (std::vector<QPoint>{{2, 2}, {27, 2}, {2, 28}, {27, 28}}));
}

TEST(ToolbarShapes, ResizingAFloatingBarStepsBetweenItsShapesOnly)
{
    const std::vector<QSize> sizes = ShapesOf(Buttons(4)).Sizes;
    std::set<int> seen;
    for (int v = -50; v <= 400; ++v) {
        seen.insert(LayoutForHeight(sizes, v));
        seen.insert(LayoutForWidth(sizes, v));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // Dragging the top or bottom edge: the tallest shape that fits the height, else the flattest.
    EXPECT_EQ(LayoutForHeight(sizes, 129), 0);
    EXPECT_EQ(LayoutForHeight(sizes, 128), 1);
    EXPECT_EQ(LayoutForHeight(sizes, 77), 1);
    EXPECT_EQ(LayoutForHeight(sizes, 60), 2);
    EXPECT_EQ(LayoutForHeight(sizes, 10), 2);
    // Dragging the left or right edge: the widest shape that fits the width, else the narrowest.
    EXPECT_EQ(LayoutForWidth(sizes, 500), 2);
    EXPECT_EQ(LayoutForWidth(sizes, 109), 1);
    EXPECT_EQ(LayoutForWidth(sizes, 60), 1);
    EXPECT_EQ(LayoutForWidth(sizes, 59), 0);
    EXPECT_EQ(LayoutForWidth(sizes, 5), 0);
}

TEST(ToolbarShapes, EdgesOfAFloatingWindow)
{
    const QSize w(110, 51);
    struct Case {
        QPoint p;
        TFloatEdge edge;
    };
    const Case cases[] = {
        {{0, 25}, feLeft},    {{2, 0}, feLeft},  {{4, 50}, feLeft},  {{109, 25}, feRight},
        {{106, 0}, feRight},  {{50, 0}, feTop},  {{50, 2}, feTop},   {{50, 50}, feBottom},
        {{50, 48}, feBottom}, {{50, 3}, feNone}, {{50, 10}, feNone}, {{3, 25}, feNone},
        {{106, 25}, feNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatEdgeAt(w, c.p), c.edge) << c.p.x() << "," << c.p.y();
}

TEST(ToolbarShapes, DragOutlineFollowsTheTarget)
{
    const TDragOutline floating = DragOutlineFor(dkFloating, QSize(110, 51), 104, 108, Frame);
    EXPECT_EQ(floating.Size, QSize(110, 51));
    EXPECT_EQ(floating.Grab, QPoint(55, 8));
    const TDragOutline horizontal = DragOutlineFor(dkHorizontal, QSize(110, 51), 104, 108, Frame);
    EXPECT_EQ(horizontal.Size, QSize(104, 30));
    EXPECT_EQ(horizontal.Grab, QPoint(52, 8));
    const TDragOutline vertical = DragOutlineFor(dkVertical, QSize(110, 51), 104, 108, Frame);
    EXPECT_EQ(vertical.Size, QSize(29, 108));
    EXPECT_EQ(vertical.Grab, QPoint(8, 54));
}

// ---- Docks ---------------------------------------------------------------------------------------

struct Bar : TDockedBar {
    explicit Bar(int horz = 104, int vert = 108)
    {
        HorzLength = horz;
        VertLength = vert;
    }
};

// A top dock of the frame: 600 wide, bound line at the top.
TDockLayout TopDock(int width = 600)
{
    TDockLayout dock(dpTop, &Frame);
    dock.SetBoundLines(true, false, false, false);
    dock.SetDockLength(width);
    return dock;
}

TEST(DockRows, TheFramesRowOfThreeBars)
{
    TDockLayout dock = TopDock();
    Bar file, nav(79), tools;
    dock.InsertBar(&file, {0, 0});
    dock.InsertBar(&nav, {106, 0});
    dock.InsertBar(&tools, {187, 0});
    ASSERT_EQ(dock.Rows().size(), 1u);
    EXPECT_EQ(dock.Extent(), 32); // 30 + 2 + 2 - 2
    EXPECT_EQ(file.Bounds, QRect(2, 2, 104, 30));
    EXPECT_EQ(nav.Bounds, QRect(108, 2, 79, 30));
    EXPECT_EQ(tools.Bounds, QRect(189, 2, 104, 30));
    // The etched marks: the bound line, and one after each bar (none before: they touch).
    const std::vector<QLine> lines = dock.EtchLines(QSize(600, 32));
    EXPECT_EQ(lines, (std::vector<QLine>{QLine(0, 0, 599, 0), QLine(106, 1, 106, 32), QLine(187, 1, 187, 32),
                                         QLine(293, 1, 293, 32)}));
}

TEST(DockRows, WhereADroppedBarLands)
{
    // Tops relative to the first row (which starts at the top margin, 2).
    struct Case {
        const char* what;
        int top;
        size_t rows;
        int row;
    };
    const Case cases[] = {
        {"3 pixels below the row's top joins it", 2 + 3, 1, 0},
        {"a quarter row below still joins it", 2 + 7, 1, 0},
        {"half a row lower opens a row below", 2 + 15, 2, 1},
        {"far below opens a new last row", 2 + 80, 2, 1},
        {"half a row higher opens a new first row", 2 - 15, 2, 0},
        {"a quarter row higher joins the row", 2 - 7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDockLayout dock = TopDock();
        Bar first, dropped;
        dock.InsertBar(&first, {0, 0});
        dock.InsertBar(&dropped, {300, c.top});
        ASSERT_EQ(dock.Rows().size(), c.rows);
        EXPECT_EQ(dropped.DockRow, c.row);
        EXPECT_EQ(dock.Extent(), 32 + int(c.rows - 1) * 32); // each row adds BH + 2
        EXPECT_EQ(dropped.Bounds.top(), 2 + c.row * 32);
    }
    // Between two rows: a new row in the middle, and the rows below are renumbered.
    TDockLayout dock = TopDock();
    Bar a, b, c;
    dock.InsertBar(&a, {0, 0});
    dock.InsertBar(&b, {0, 2 + 32});
    dock.InsertBar(&c, {200, 2 + 32 - 15});
    ASSERT_EQ(dock.Rows().size(), 3u);
    EXPECT_EQ((std::vector<int>{a.DockRow, c.DockRow, b.DockRow}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b.Bounds.top(), 2 + 64);
}

TEST(DockRows, OffsetsAlongARow)
{
    // Two bars dropped at the same offset stand one after the other, 2 pixels apart.
    TDockLayout dock = TopDock();
    Bar a, b;
    dock.InsertBar(&a, {50, 0});
    dock.InsertBar(&b, {50, 0});
    EXPECT_EQ(a.Bounds.left(), 52);
    EXPECT_EQ(b.DockOffset, 50 + 104 + 2);
    EXPECT_EQ(b.Bounds.left(), a.Bounds.right() + 1 + 2);

    // A bar sticking out on the right is pulled back inside...
    TDockLayout narrow = TopDock(300);
    Bar c;
    narrow.InsertBar(&c, {280, 0});
    EXPECT_EQ(c.DockOffset, 300 - 104 - 2);
    EXPECT_EQ(c.Bounds.right(), 300 - 1);
    // ...unless the bars before it already fill the row: then the row runs past the edge.
    Bar d, e;
    narrow.InsertBar(&d, {0, 0});
    narrow.InsertBar(&e, {0, 0});
    EXPECT_EQ(narrow.Rows().size(), 1u);
    EXPECT_EQ(d.DockOffset, 0);
    EXPECT_EQ(e.DockOffset, 106);
    EXPECT_EQ(c.DockOffset, 212);
    EXPECT_GT(c.Bounds.right(), 299);

    // While the dock has no real length, nothing is pulled back.
    TDockLayout unknown(dpTop, &Frame);
    Bar f;
    unknown.InsertBar(&f, {5000, 0});
    EXPECT_EQ(f.DockOffset, 5000);
}

TEST(DockRows, RemovingAndMovingBars)
{
    TDockLayout dock = TopDock();
    Bar only;
    dock.InsertBar(&only, {0, 0});
    // Dragging the only bar out shrinks the dock to 0; its drop zone stays 40 deep.
    dock.RemoveBar(&only);
    EXPECT_TRUE(dock.Empty());
    EXPECT_EQ(dock.Extent(), 0);
    const QRect zone = dock.DropZone(QRect(0, 20, 600, 0));
    EXPECT_EQ(zone.height(), 40);
    EXPECT_EQ(zone, QRect(-10, 0, 620, 40));

    // Moving along the row, to a new row, and back: the emptied row goes.
    Bar a, b;
    dock.InsertBar(&a, {0, 0});
    dock.InsertBar(&b, {200, 0});
    dock.MoveBar(&b, {300, 2});
    EXPECT_EQ(b.DockOffset, 300);
    EXPECT_EQ(dock.Rows().size(), 1u);
    dock.MoveBar(&b, {10, 2 + 32});
    EXPECT_EQ(dock.Rows().size(), 2u);
    EXPECT_EQ(b.DockRow, 1);
    EXPECT_EQ(dock.Extent(), 64);
    // The only bar of the first row, dropped below the last row: the first row goes.
    dock.MoveBar(&a, {0, 2 + 70});
    ASSERT_EQ(dock.Rows().size(), 2u);
    EXPECT_EQ(b.DockRow, 0);
    EXPECT_EQ(a.DockRow, 1);
    EXPECT_EQ(a.Bounds.top(), 2 + 32);
    dock.MoveBar(&a, {150, 2});
    EXPECT_EQ(dock.Rows().size(), 1u);
    EXPECT_EQ(dock.Extent(), 32);
}

TEST(DockRows, VerticalDocksWorkInColumns)
{
    TDockLayout left(dpLeft, &Frame);
    left.SetDockLength(400);
    EXPECT_EQ(left.Extent(), 0);
    // An empty side dock still takes a bar dropped within 20 pixels of it.
    EXPECT_EQ(left.DropZone(QRect(0, 32, 0, 400)), QRect(-20, 22, 40, 420));
    Bar a, b;
    left.InsertBar(&a, {0, 10});
    EXPECT_EQ(left.Extent(), 29); // one column of BW
    EXPECT_EQ(a.Bounds, QRect(0, 12, 29, 108));
    // Half a column to the right: a second column.
    left.InsertBar(&b, {15, 0});
    EXPECT_EQ(left.Rows().size(), 2u);
    EXPECT_EQ(b.Bounds, QRect(31, 2, 29, 108));
    EXPECT_EQ(left.Extent(), 60);
    // Pulled back inside at the bottom.
    left.MoveBar(&a, {0, 380});
    EXPECT_EQ(a.Bounds.bottom(), 399);
}

} // namespace

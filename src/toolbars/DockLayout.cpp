/*
 * Does the geometry of toolbars and docks without touching a widget. For a bar, the controls are
 * ordered and grouped, then ComputeSizes tries MeasureControls at growing widths and lists the
 * floating shapes that the LayoutFor functions choose from. For a dock, TDockLayout holds rows of
 * bar pointers: inserting, moving or removing a bar changes the rows, then ArrangeBars corrects
 * the offsets and writes each bar's Bounds. Extent and EtchLines read that result, so they belong
 * after it.
 */
#include "toolbars/DockLayout.h"

#include <algorithm>
#include <numeric>

TDockMetrics& SharedDockMetrics()
{
    // Built on the first call and returned by reference, so changes reach every later reader.
    static TDockMetrics metrics;
    return metrics;
}

// ---- A toolbar's controls ---------------------------------------------------------------------

std::vector<int> ControlOrder(const std::vector<QRect>& controls)
{
    std::vector<int> order(controls.size());
    std::iota(order.begin(), order.end(), 0);
    // Reading order: by top, then by left. The sort is stable, so controls at the same place keep
    // their order in the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (controls[a].top() != controls[b].top())
            return controls[a].top() < controls[b].top();
        return controls[a].left() < controls[b].left();
    });
    return order;
}

// Compares each control only with the one before it, so the list should already be in reading
// order. A control joins when it touches or overlaps the previous one on the same line, or lies at
// or left of it without a vertical gap. After a control at left 0 and 20 wide, one at left 20
// joins and one at left 28 on that line starts a new group.
std::vector<TControlGroup> BuildGroups(const std::vector<QRect>& controls)
{
    std::vector<TControlGroup> groups;
    for (int i = 0; i < int(controls.size()); ++i) {
        const QRect& c = controls[i];
        bool joins = false;
        if (i > 0) {
            const QRect& prev = controls[i - 1];
            const int prevRight = prev.left() + prev.width();
            const int prevBottom = prev.top() + prev.height();
            joins = (c.top() == prev.top() && prevRight >= c.left()) ||
                    (c.left() <= prev.left() && prevBottom >= c.top());
        }
        // The first control never joins, so a group exists before back() is used.
        if (!joins)
            groups.push_back({0, i, 0});
        groups.back().Total += c.width();
        ++groups.back().Count;
    }
    return groups;
}

// Flows the groups into lines no wider than limit, margins included, and returns the size used.
// With spacing 4, height 22 and two groups of two 20-wide buttons, limit 100 gives one line of 92
// x 30 (4 + 40 + 4 + 40 + 4 wide); limit 80 puts the second group on its own line, giving 48 x 56.
QSize MeasureControls(const std::vector<QRect>& controls, const std::vector<TControlGroup>& groups, int limit,
                      const TDockMetrics& m, std::vector<QPoint>* places)
{
    const int s = m.Spacing, ch = m.ControlHeight;
    if (places)
        places->assign(controls.size(), QPoint());
    int x = 0, y = s, maxX = 0;
    bool join = true;
    for (const TControlGroup& g : groups) {
        // The test x > s keeps the first group on the first line even when it is too wide; it is
        // then broken up control by control below.
        if (join && !(x + g.Total + 2 * s > limit && x > s)) {
            x += s; // the group continues the line
        } else {
            x = s;
            y += ch + s;
        }
        join = true;
        for (int i = g.Start; i < g.Start + g.Count; ++i) {
            const int w = controls[i].width();
            if (x + w + s > limit) { // wraps inside the group
                x = s;
                y += ch;
                // A group that was broken up is not continued by the next one, which starts a new
                // line.
                join = false;
            }
            if (places)
                (*places)[i] = QPoint(x, y);
            x += w;
            maxX = std::max(maxX, x);
        }
    }
    return QSize(maxX + s, y + s + ch);
}

// Lists the shapes from the narrowest limit to the single line, with strictly falling heights;
// LayoutForHeight and LayoutForWidth rely on that order.
TBarShapes ComputeSizes(const std::vector<QRect>& controls, const std::vector<TControlGroup>& groups,
                        const TDockMetrics& m)
{
    const int s = m.Spacing;
    TBarShapes shapes;
    if (controls.empty()) {
        shapes.Sizes.push_back(QSize(m.BarWidth(), m.BarHeight()) + FloatExtra);
    } else {
        int maxW = 0, sumW = 0;
        for (const QRect& c : controls) {
            maxW = std::max(maxW, c.width());
            sumW += c.width();
        }
        // The smallest limit at which the widest control still fits between its margins. For four
        // 20-wide controls in two groups with spacing 4, limits run from 28 to 80 + 8 + 4 = 92,
        // where everything fits on one line.
        const int first = maxW + 2 * s;
        shapes.Sizes.push_back(MeasureControls(controls, groups, first, m) + FloatExtra);
        const int last = sumW + s * int(groups.size()) + s;
        for (int limit = first + 1; limit <= last; ++limit) {
            const QSize size = MeasureControls(controls, groups, limit, m) + FloatExtra;
            // A wider limit counts only when it lowers the bar by more than 2 pixels, so widths
            // that merely reshuffle the lines add no shape.
            if (size.height() < shapes.Sizes.back().height() - 2)
                shapes.Sizes.push_back(size);
        }
    }
    // A vertical bar has one control per line: with the same four controls and a height of 22, 4 +
    // 88 + 8 = 100.
    shapes.VertLength = s + int(controls.size()) * m.ControlHeight + s * int(groups.size());
    shapes.HorzLength = shapes.Sizes.back().width() - FloatExtra.width();
    return shapes;
}

int LayoutForHeight(const std::vector<QSize>& sizes, int h)
{
    for (int i = 0; i < int(sizes.size()); ++i) {
        if (sizes[i].height() <= h)
            return i;
    }
    // Nothing is low enough, so the last and lowest shape is used. An empty list would give -1, so
    // callers need at least one shape.
    return int(sizes.size()) - 1;
}

int LayoutForWidth(const std::vector<QSize>& sizes, int w)
{
    // Searches from the end to get the lowest shape that fits the width; if none fits, the first
    // shape is used.
    for (int i = int(sizes.size()) - 1; i >= 0; --i) {
        if (sizes[i].width() <= w)
            return i;
    }
    return 0;
}

TFloatEdge FloatEdgeAt(QSize window, QPoint p)
{
    const int w = window.width(), h = window.height();
    const bool onFrame =
        p.x() < FloatFrame || p.x() >= w - FloatFrame || p.y() < FloatFrame || p.y() >= h - FloatFrame;
    if (!onFrame)
        return feNone;
    // Near a corner the side edges win: (3, 0) lies on the top edge but gives feLeft.
    constexpr int reach = 5;
    if (p.x() < reach)
        return feLeft;
    if (p.x() >= w - reach)
        return feRight;
    if (p.y() < reach)
        return feTop;
    return feBottom;
}

// The mouse holds the outline at the middle of its length, 8 pixels in from the edge: a horizontal
// bar 200 long is held at (100, 8).
TDragOutline DragOutlineFor(TDropKind kind, QSize floatSize, int horzLength, int vertLength,
                            const TDockMetrics& m)
{
    switch (kind) {
    case dkHorizontal:
        return {QSize(horzLength, m.BarHeight()), QPoint(horzLength / 2, 8)};
    case dkVertical:
        return {QSize(m.BarWidth(), vertLength), QPoint(8, vertLength / 2)};
    case dkFloating:
        break;
    }
    return {floatSize, QPoint(floatSize.width() / 2, 8)};
}

// ---- A dock's rows -------------------------------------------------------------------------------

TDockLayout::TDockLayout(TDockPos position, const TDockMetrics* metrics)
    : FPosition(position), FMetrics(metrics)
{
}

// The margins also serve as the flags for the lines: BoundLine and EtchLines test them for
// non-zero.
void TDockLayout::SetBoundLines(bool top, bool bottom, bool left, bool right)
{
    FTopMargin = top ? 2 : 0;
    FBottomMargin = bottom ? 2 : 0;
    FLeftMargin = left ? 2 : 0;
    FRightMargin = right ? 2 : 0;
}

bool TDockLayout::BoundLine(TDockPos edge) const
{
    switch (edge) {
    case dpTop:
        return FTopMargin != 0;
    case dpBottom:
        return FBottomMargin != 0;
    case dpLeft:
        return FLeftMargin != 0;
    case dpRight:
        return FRightMargin != 0;
    }
    return false;
}

bool TDockLayout::Contains(const TDockedBar* bar) const
{
    for (const auto& row : FRows) {
        if (std::find(row.begin(), row.end(), bar) != row.end())
            return true;
    }
    return false;
}

// DockRow must equal the index of the bar's row, so this has to follow every insertion or removal
// that shifts rows.
void TDockLayout::Renumber()
{
    for (int r = 0; r < int(FRows.size()); ++r) {
        for (TDockedBar* bar : FRows[r])
            bar->DockRow = r;
    }
}

void TDockLayout::SortRow(std::vector<TDockedBar*>& row)
{
    std::stable_sort(row.begin(), row.end(),
                     [](const TDockedBar* a, const TDockedBar* b) { return a->DockOffset < b->DockOffset; });
}

// Finds the row for a drop position, opening one when the position lies between rows. With depth
// 30 and no margin, -7..7 gives k = 1, the existing row 0; 8..22 gives k = 2, a new row at index
// 1; 23..37 gives k = 3, row 1 if it exists. The caller must put a bar in the returned row, since
// a new one is empty.
int TDockLayout::FindRow(QPoint p)
{
    const int depth = Depth();
    const int margin = Vertical() ? FLeftMargin : FTopMargin;
    const int k = ((Across(p) - margin) * 2 + (3 * depth) / 2) / depth;
    const int i = k / 2;
    if (i < 0) { // far above the first row (out of any drop zone): a new first row
        FRows.insert(FRows.begin(), std::vector<TDockedBar*>());
        Renumber();
        return 0;
    }
    if (i >= int(FRows.size())) {
        // Appending shifts no other row, so no renumbering is needed.
        FRows.emplace_back();
        return int(FRows.size()) - 1;
    }
    if (k % 2 == 0) {
        FRows.insert(FRows.begin() + i, std::vector<TDockedBar*>());
        Renumber();
    }
    return i;
}

void TDockLayout::InsertBar(TDockedBar* bar, QPoint p)
{
    if (Contains(bar)) {
        MoveBar(bar, p);
        return;
    }
    const int r = FindRow(p);
    bar->DockRow = r;
    bar->DockOffset = Along(p);
    FRows[r].push_back(bar);
    SortRow(FRows[r]);
    ArrangeBars();
}

void TDockLayout::RemoveBar(TDockedBar* bar)
{
    for (auto row = FRows.begin(); row != FRows.end(); ++row) {
        auto it = std::find(row->begin(), row->end(), bar);
        if (it == row->end())
            continue;
        row->erase(it);
        if (row->empty()) {
            // Erasing invalidates the iterator, which is why the loop is left right after the
            // rearrangement.
            FRows.erase(row);
            Renumber();
        }
        ArrangeBars();
        return;
    }
}

void TDockLayout::MoveBar(TDockedBar* bar, QPoint p)
{
    if (!Contains(bar)) {
        InsertBar(bar, p);
        return;
    }
    int r = FindRow(p); // may open a row, which renumbers the bar's own
    if (r != bar->DockRow) {
        const int old = bar->DockRow;
        // Taken only after FindRow, which may insert a row and so invalidate references into
        // FRows.
        auto& oldRow = FRows[old];
        oldRow.erase(std::find(oldRow.begin(), oldRow.end(), bar));
        if (oldRow.empty()) {
            FRows.erase(FRows.begin() + old);
            // Removing an earlier row shifts the target down by one: a lone bar in row 0 dropped
            // into row 2 ends up in row 1.
            if (old < r)
                --r;
        }
        Renumber();
        FRows[r].push_back(bar);
        bar->DockRow = r;
    }
    bar->DockOffset = Along(p);
    SortRow(FRows[r]);
    ArrangeBars();
}

// Takes effect at the next ArrangeBars; a negative length means no limit at the far end.
void TDockLayout::SetDockLength(int length)
{
    FLength = length;
}

// Pushes each bar back from the far end, then clear of the bar before it, and writes the corrected
// offset back. With length 300, no margins and two 100-long bars at offsets 0 and 50, the second
// moves to 102 and its Bounds start at 104.
void TDockLayout::ArrangeBars()
{
    const bool vertical = Vertical();
    const int depth = Depth();
    const int nearStart = vertical ? FTopMargin : FLeftMargin;
    const int farEnd = vertical ? FBottomMargin : FRightMargin;
    const int across = vertical ? FLeftMargin : FTopMargin;
    for (int r = 0; r < int(FRows.size()); ++r) {
        int prev = nearStart - 2;
        for (TDockedBar* bar : FRows[r]) {
            const int len = Length(bar);
            if (FLength >= 0 && bar->DockOffset > FLength - len - farEnd - 2)
                bar->DockOffset = FLength - len - farEnd - 2;
            // Applied last, so in a dock that is too short the bars run past the far end instead
            // of overlapping.
            if (bar->DockOffset < prev)
                bar->DockOffset = prev;
            const int rowPos = across + r * (depth + 2);
            bar->Bounds = vertical ? QRect(rowPos, bar->DockOffset + 2, depth, len)
                                   : QRect(bar->DockOffset + 2, rowPos, len, depth);
            prev = bar->DockOffset + len + 2;
        }
    }
}

int TDockLayout::Extent() const
{
    if (FRows.empty())
        return 0;
    const int margins = Vertical() ? FLeftMargin + FRightMargin : FTopMargin + FBottomMargin;
    // Rows are 2 pixels apart with no gap after the last: two rows of depth 30 without margins
    // take 2 x 32 - 2 = 62.
    return int(FRows.size()) * (Depth() + 2) + margins - 2;
}

QRect TDockLayout::DropZone(const QRect& dockInForm) const
{
    // The zone reaches 20 pixels beyond the dock across its rows and 10 along them, so an empty
    // dock with no depth can still be hit.
    return Vertical() ? dockInForm.adjusted(-20, -10, 20, 10) : dockInForm.adjusted(-10, -20, 10, 20);
}

std::vector<QLine> TDockLayout::EtchLines(QSize client) const
{
    const int w = client.width(), h = client.height();
    std::vector<QLine> lines;
    if (FTopMargin)
        lines.emplace_back(0, 0, w - 1, 0);
    if (FLeftMargin)
        lines.emplace_back(0, 0, 0, h - 1);
    if (FBottomMargin)
        lines.emplace_back(0, h - 2, w - 1, h - 2);
    if (FRightMargin)
        lines.emplace_back(w - 2, 0, w - 2, h - 1);
    const bool vertical = Vertical();
    const int depth = Depth();
    const int across = vertical ? FLeftMargin : FTopMargin;
    const int along = vertical ? h : w;
    // A line across the dock at a given position, or a segment along the dock's depth.
    auto between = [&](int pos) { return vertical ? QLine(pos, 0, pos, h - 1) : QLine(0, pos, w - 1, pos); };
    auto mark = [&](int pos, int rowPos) {
        return vertical ? QLine(rowPos - 1, pos, rowPos + depth, pos)
                        : QLine(pos, rowPos - 1, pos, rowPos + depth);
    };
    for (int r = 0; r < int(FRows.size()); ++r) {
        const int rowPos = across + r * (depth + 2);
        if (r > 0)
            lines.push_back(between(rowPos - 2));
        int x = (vertical ? FTopMargin : FLeftMargin) + 2;
        for (const TDockedBar* bar : FRows[r]) {
            const int len = Length(bar);
            // Bars packed together share the mark drawn after the first one, because the next
            // offset equals that position; a separate mark appears only when there is a real gap.
            if (x < bar->DockOffset)
                lines.push_back(mark(bar->DockOffset, rowPos));
            // No closing mark for a bar at the far end: with 300 available and a length of 100, it
            // is drawn up to offset 193.
            if (bar->DockOffset + len + 6 < along)
                lines.push_back(mark(bar->DockOffset + len + 2, rowPos));
            x = bar->DockOffset + len + 4;
        }
    }
    return lines;
}

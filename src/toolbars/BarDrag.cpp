/*
 * Tracks one mouse gesture on a toolbar as a small state machine, from Press through moves to
 * Release. While dragging, FAnchor and FOutlineSize define an outline that follows the mouse;
 * while sizing, FSizeOutline and FSizeChoice hold the shape picked from a list. Release always
 * returns to Idle and tells the caller what to carry out.
 */
#include "toolbars/BarDrag.h"

#include <cstdlib>

TBarDrag::TState TBarDrag::Press(QPoint pos, QSize barSize, bool floating, const QRect& closeButton,
                                 int sizeIndex)
{
    if (floating) {
        if (closeButton.contains(pos)) {
            FState = Closing;
            return FState;
        }
        // The close button is tested first, so it wins where it overlaps an edge.
        const TFloatEdge edge = FloatEdgeAt(barSize, pos);
        if (edge != feNone) {
            FState = Sizing;
            FEdge = edge;
            FSizeOutline = QRect(QPoint(0, 0), barSize);
            FSizeChoice = sizeIndex;
            return FState;
        }
    }
    FState = Pressed;
    FAnchor = pos;
    FOutlineSize = barSize;
    return FState;
}

bool TBarDrag::MoveToDrag(QPoint pos, bool floating)
{
    if (FState == Pressed) {
        const QPoint d = pos - FAnchor;
        if (floating || std::abs(d.x()) > 1 || std::abs(d.y()) > 1)
            FState = Dragging;
    }
    return FState == Dragging;
}

void TBarDrag::Retarget(TDropKind kind, QSize floatSize, int horzLength, int vertLength,
                        const TDockMetrics& m)
{
    const TDragOutline o = DragOutlineFor(kind, floatSize, horzLength, vertLength, m);
    FOutlineSize = o.Size;
    FAnchor = o.Grab;
}

bool TBarDrag::SizeTo(QPoint pos, const std::vector<QSize>& sizes)
{
    if (FState != Sizing)
        return false;
    // Computed from top and height because QRect::bottom() is one less than this.
    const int bottom = FSizeOutline.top() + FSizeOutline.height();
    const int right = FSizeOutline.left() + FSizeOutline.width();
    int choice = FSizeChoice;
    switch (FEdge) {
    case feTop:
        choice = LayoutForHeight(sizes, bottom - pos.y() + 3);
        break;
    case feBottom:
        choice = LayoutForHeight(sizes, pos.y() + 3);
        break;
    case feLeft:
        // The 3 added pixels let a shape be taken slightly before the mouse reaches its edge. With
        // right = 120 and the mouse at x = -40, widths up to 163 qualify; a shape 160 wide then
        // gets its left at 120 - 160 = -40.
        choice = LayoutForWidth(sizes, right - pos.x() + 3);
        break;
    case feRight:
        choice = LayoutForWidth(sizes, pos.x() + 3);
        break;
    case feNone:
        break;
    }
    if (choice == FSizeChoice)
        return false;
    FSizeChoice = choice;
    const QSize s = sizes[choice];
    // Anchored at the opposite edge.
    const int left = FEdge == feLeft ? right - s.width() : FSizeOutline.left();
    const int top = FEdge == feTop ? bottom - s.height() : FSizeOutline.top();
    FSizeOutline = QRect(QPoint(left, top), s);
    return true;
}

TBarDrag::TRelease TBarDrag::Release(QPoint pos, const QRect& closeButton)
{
    const TState state = FState;
    FState = Idle;
    switch (state) {
    case Closing:
        return closeButton.contains(pos) ? rClose : rNothing;
    case Sizing:
        FEdge = feNone;
        // SizeChoice() and SizeOutline() keep their values, so the caller can still read the
        // chosen shape.
        return rSized;
    case Dragging:
        return rDropped;
    case Pressed:
    case Idle:
        break;
    }
    return rNothing;
}

// Only a drag is broken off; sizing and closing carry on.
void TBarDrag::Cancel()
{
    if (FState == Dragging)
        FState = Pressed;
}

void TBarDrag::Reset()
{
    FState = Idle;
    FEdge = feNone;
}

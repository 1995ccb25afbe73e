#pragma once
// What the mouse does to a toolbar, without any widget: a press on the close button of a
// floating bar, on an edge of its frame (sizing the floating window from one shape to the next)
// or on the bar itself (dragging an outline to a dock or to the open screen), the moves that
// follow and the release that ends them. The toolbar widget feeds it its mouse events in its own
// coordinates, draws the outline it computes and carries out what the release asks for.
//
//   Idle ──press on the close button──> Closing ──release──> Idle (over the button: close)
//   Idle ──press on an edge─────────────> Sizing ──release──> Idle (the chosen shape is taken)
//   Idle ──press on the bar─────────────> Pressed ──move beyond the threshold──> Dragging
//   Pressed ──release──> Idle (a click: nothing happens)
//   Dragging ──release──> Idle (dropped: over the target dock, or afloat)
//   Dragging ──Cancel──> Pressed (the outline goes; a further move starts dragging again)
//   any ──Reset──> Idle
#include "toolbars/DockLayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class TBarDrag {
public:
    enum TState { Idle, Closing, Sizing, Pressed, Dragging };
    // What a release of the button ended.
    enum TRelease { rNothing, rClose, rSized, rDropped };

    TState State() const { return FState; }
    // The close button of a floating bar is drawn pressed.
    bool ClosePressed() const { return FState == Closing; }

    // A press of the left button at pos (bar coordinates) on a bar of the given size. A floating
    // bar is sized by its frame's edges and closed by its close button (closeButton); sizeIndex
    // is the floating shape in use. Returns the new state.
    TState Press(QPoint pos, QSize barSize, bool floating, const QRect& closeButton, int sizeIndex);

    // A move while Pressed: afloat, the drag starts at the first move; docked, when the mouse
    // is more than one pixel away from the anchor (the press) on either axis. True while Dragging.
    bool MoveToDrag(QPoint pos, bool floating);
    // The target under the mouse changed while dragging: the outline takes its shape and the
    // mouse holds it where DragOutlineFor says.
    void Retarget(TDropKind kind, QSize floatSize, int horzLength, int vertLength, const TDockMetrics& m);
    // The outline while dragging, for the mouse at global (screen coordinates); its frame is 1
    // pixel thick over a dock and 3 afloat.
    QRect DragOutline(QPoint global) const { return QRect(global - FAnchor, FOutlineSize); }
    // The top-left corner of the dropped bar, for a release at global.
    QPoint DropAt(QPoint global) const { return global - FAnchor; }

    // A move while Sizing (pos in bar coordinates) chooses the shape for the dragged edge, from
    // the floating shapes; true when the choice changed (SizeOutline() is then new).
    bool SizeTo(QPoint pos, const std::vector<QSize>& sizes);
    // The outline while sizing (bar coordinates), anchored at the edge opposite the dragged one,
    // and the shape it shows.
    QRect SizeOutline() const { return FSizeOutline; }
    int SizeChoice() const { return FSizeChoice; }
    TFloatEdge SizingEdge() const { return FEdge; }

    // A release of the left button at pos (bar coordinates): what it ends (a close only when
    // released over the close button, a drop only after dragging). The state is Idle after it.
    TRelease Release(QPoint pos, const QRect& closeButton);

    // The drag is broken off (the bar changes place or hides): the outline goes.
    void Cancel();
    // Back to Idle, whatever was under way.
    void Reset();

private:
    TState FState = Idle;
    TFloatEdge FEdge = feNone;
    QPoint FAnchor; // where the bar was pressed; while dragging, where the outline is held from its top-left
                    // corner
    QSize FOutlineSize; // the outline's size while dragging
    QRect FSizeOutline; // the outline while sizing, bar coordinates
    int FSizeChoice = 0;
};

/*
 * Lets a panel act as a handle that drags its parent widget. The Qt events go to MouseDown,
 * MouseMove and MouseUp, which keep the grab point, and CatchPanelMove computes the new place.
 */
#include "ui/CatchPanel.h"

#include <QMouseEvent>

QPoint CatchPanelMove(QPoint mouse, QPoint parentPos, QPoint grab, bool hasAParent, QSize parentSize,
                      QSize grandParentSize)
{
    // The panel travels with its parent, so the mouse is measured afresh after each move. A parent
    // at x = 50, grabbed at 10 with the mouse at 13, goes to 53.
    int left = mouse.x() + parentPos.x() - grab.x();
    int top = mouse.y() + parentPos.y() - grab.y();
    if (hasAParent) {
        auto limit = [](int value, int bound) {
            if (value < 1)
                return 1;
            return value > bound ? bound : value;
        };
        // A parent 100 wide in a space of 300 gets at most left = 199, one pixel short of the
        // right edge.
        left = limit(left, grandParentSize.width() - 1 - parentSize.width());
        top = limit(top, grandParentSize.height() - 1 - parentSize.height());
    }
    return QPoint(left, top);
}

TCatchPanel::TCatchPanel(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::SizeAllCursor);
}

void TCatchPanel::MouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton)
        return;
    FDragging = true;
    FGrabX = pos.x();
    FGrabY = pos.y();
}

void TCatchPanel::MouseMove(QPoint pos)
{
    QWidget* target = parentWidget();
    if (!FDragging || !target)
        return;
    const QWidget* outer = target->parentWidget();
    const QPoint to = CatchPanelMove(pos, target->pos(), QPoint(FGrabX, FGrabY), FHasAParent, target->size(),
                                     outer ? outer->size() : QSize());
    target->move(to);
}

void TCatchPanel::MouseUp()
{
    FDragging = false;
}

void TCatchPanel::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    MouseDown(event->button(), event->position().toPoint());
    // The base handler ignores the event; accepting it afterwards keeps it from going on to the
    // parent.
    event->accept();
}

void TCatchPanel::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    MouseMove(event->position().toPoint());
    event->accept();
}

void TCatchPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    MouseUp();
    event->accept();
}

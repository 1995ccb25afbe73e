#pragma once
// A panel that moves its parent widget with the mouse: press the left button on it and drag.
// With HasAParent the parent stays inside its own parent (one pixel from the left and top
// edges at least, and not past the right and bottom edges); without, it goes anywhere.
#include <QFrame>
#include <QPoint>
#include <QSize>

// Where the parent goes for a mouse at `mouse` (in the panel's coordinates) when the drag
// grabbed the panel at `grab` and the parent stands at `parentPos`.
QPoint CatchPanelMove(QPoint mouse, QPoint parentPos, QPoint grab, bool hasAParent, QSize parentSize,
                      QSize grandParentSize);

class TCatchPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool HasAParent READ HasAParent WRITE SetHasAParent)
public:
    explicit TCatchPanel(QWidget* parent = nullptr);

    bool HasAParent() const { return FHasAParent; }
    void SetHasAParent(bool on) { FHasAParent = on; }
    bool Dragging() const { return FDragging; }

    // The handling of the mouse, public so that a control over the panel can hand its own
    // events on (positions in the panel's coordinates).
    void MouseDown(Qt::MouseButton button, QPoint pos);
    void MouseMove(QPoint pos);
    void MouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FHasAParent = true;
    bool FDragging = false;
    int FGrabX = 0, FGrabY = 0;
};

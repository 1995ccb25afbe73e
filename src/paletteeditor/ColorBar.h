#pragma once
// One colour cursor on the palette editor's cursor strip: a small panel in the cursor's colour
// that stands for an iteration count and drags itself along its parent with the left button.
// The editor hears each press, move and release before the cursor moves, so its handlers see
// the place of the previous move; the release handler sees the final place.
#include "base/Color.h"

#include <QFrame>

class TColorBar : public QFrame {
    Q_OBJECT
public:
    explicit TColorBar(QWidget* parent = nullptr);

    // The iteration count the cursor stands for.
    int Position = 0;

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    // The selected cursor carries a visible mark.
    bool Selected() const { return FSelected; }
    void SetSelected(bool selected);

    bool Dragging() const { return FDragging; }

signals:
    void MouseDown(TColorBar* bar, QMouseEvent* event);
    void MouseMove(TColorBar* bar, QMouseEvent* event);
    void MouseUp(TColorBar* bar, QMouseEvent* event);
    // A right click: the editor shows its cursor menu for this cursor.
    void PopupRequested(TColorBar* bar, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TColor FColor = 0;
    bool FSelected = false;
    bool FDragging = false;
    int FDownX = 0, FDownY = 0;
};

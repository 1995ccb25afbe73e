#pragma once
// A drawing surface that carries a window of the plane and its pixel mapping, sized by the
// widget itself. Its owner gives it the window to map (a document's view lives in the
// document; the box only maps it and paints). It draws nothing of its own: its owner paints it through
// OnPaint (or a subclass overrides paintEvent). Mouse events go to the signals below, with positions in the
// box's own coordinates, when something is connected to them; otherwise they pass on to the
// parent as usual.
#include "engine/PlaneMapping.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QMouseEvent;
class QPainter;

class TPaintBoxRanged : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBoxRanged(QWidget* parent = nullptr);

    // The four factors from the bounds and the current width() x height(), then the window.
    void SetWindow(Extended left, Extended top, Extended right, Extended bottom);
    void SetWindow(const TPlaneWindow& window);
    // SetWindow with the stored window: after a resize or after the mapping was written.
    void UpdateMapping();

    Extended PixelToPlaneX(std::uint16_t px) const { return FMapping.PixelToPlaneX(px); }
    Extended PixelToPlaneY(std::uint16_t py) const { return FMapping.PixelToPlaneY(py); }
    std::int32_t PlaneToPixelX(Extended x) const { return FMapping.PlaneToPixelX(x); }

    // Rewrites window to equal scales for this box's size; the box itself is not changed.
    void EqualizeScales(TPlaneWindow& window) const;
    // EqualizeScales on the stored window, then UpdateMapping.
    void EqualizeWindow();

    const TPlaneWindow& Window() const { return FMapping.FWindow; }
    const TPlaneMapping& Mapping() const { return FMapping; }
    TPlaneMapping& Mapping() { return FMapping; }

    // Called from paintEvent with a painter on the box.
    std::function<void(QPainter&)> OnPaint;

signals:
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPlaneMapping FMapping;
};

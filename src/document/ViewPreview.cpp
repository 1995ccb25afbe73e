#include "document/ViewPreview.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace {
bool Usable(const TPlaneMapping& m)
{
    return std::isfinite(m.FXScale) && std::isfinite(m.FYScale) && std::isfinite(m.FXOffset) &&
           std::isfinite(m.FYOffset) && m.FXScale != 0 && m.FYScale != 0;
}
} // namespace

bool CanMovePicture(const TPlaneMapping& from, const TPlaneMapping& to)
{
    return Usable(from) && Usable(to);
}

QImage MovedPicture(const QImage& old, const TPlaneMapping& from, const TPlaneMapping& to, int width,
                    int height, const QColor& blank)
{
    QImage moved(width, height, QImage::Format_RGB32);
    moved.fill(blank);
    if (old.isNull() || !CanMovePicture(from, to))
        return moved;
    // A plane point q is at old pixel q * S0 + O0 and at new pixel q * S1 + O1, so a new pixel
    // is old * a + b with a = S1 / S0 and b = O1 - O0 * a. Pixel centres sit half a pixel into
    // the painter's unit squares.
    const long double ax = to.FXScale / from.FXScale, ay = to.FYScale / from.FYScale;
    const long double bx = to.FXOffset - from.FXOffset * ax, by = to.FYOffset - from.FYOffset * ay;
    const QTransform t(double(ax), 0, 0, double(ay), double(bx + 0.5L - 0.5L * ax),
                       double(by + 0.5L - 0.5L * ay));
    QPainter painter(&moved);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ax > 1 || ay > 1);
    painter.setTransform(t);
    painter.drawImage(QPointF(0, 0), old);
    return moved;
}

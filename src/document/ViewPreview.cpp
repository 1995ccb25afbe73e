#include "document/ViewPreview.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
bool Usable(const TPlaneMapping& m)
{
    return std::isfinite(m.FXScale) && std::isfinite(m.FYScale) && std::isfinite(m.FXOffset) &&
           std::isfinite(m.FYOffset) && m.FXScale != 0 && m.FYScale != 0;
}

// The pixels of a width x height image lying wholly inside `area` (an empty rectangle when
// none).
QRect WholePixelsInside(const QRectF& area, int width, int height)
{
    const double left = std::ceil(area.left()), top = std::ceil(area.top());
    const double right = std::floor(area.right()), bottom = std::floor(area.bottom());
    if (!(left < right && top < bottom))
        return {};
    const auto clamp = [](double v, int most) { return int(std::clamp(v, 0.0, double(most))); };
    const int x0 = clamp(left, width), y0 = clamp(top, height);
    const int x1 = clamp(right, width), y1 = clamp(bottom, height);
    return x0 < x1 && y0 < y1 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}
} // namespace

bool CanMovePicture(const TPlaneMapping& from, const TPlaneMapping& to)
{
    return Usable(from) && Usable(to);
}

QImage MovedPicture(const QImage& old, const TPlaneMapping& from, const TPlaneMapping& to, int width,
                    int height, const QColor& blank)
{
    QImage moved;
    MovePicture(moved, old, from, to, width, height, blank);
    return moved;
}

void MovePicture(QImage& target, const QImage& old, const TPlaneMapping& from, const TPlaneMapping& to,
                 int width, int height, const QColor& blank)
{
    // (a shared target would be copied by the first write: it is made anew instead)
    if (target.width() != width || target.height() != height || target.format() != QImage::Format_RGB32 ||
        !target.isDetached())
        target = QImage(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return;
    if (old.isNull() || !CanMovePicture(from, to)) {
        target.fill(blank);
        return;
    }
    // A plane point q is at old pixel q * S0 + O0 and at new pixel q * S1 + O1, so a new pixel
    // is old * a + b with a = S1 / S0 and b = O1 - O0 * a. Pixel centres sit half a pixel into
    // the painter's unit squares.
    const long double ax = to.FXScale / from.FXScale, ay = to.FYScale / from.FYScale;
    const long double bx = to.FXOffset - from.FXOffset * ax, by = to.FYOffset - from.FYOffset * ay;
    const QTransform t(double(ax), 0, 0, double(ay), double(bx + 0.5L - 0.5L * ax),
                       double(by + 0.5L - 0.5L * ay));
    QPainter painter(&target);
    // Only the pixels the old picture does not cover wholly are made blank first: the others
    // are all drawn over (the old picture is opaque).
    const QRect covered =
        old.hasAlphaChannel() ? QRect() : WholePixelsInside(t.mapRect(QRectF(old.rect())), width, height);
    const QRegion blankArea = QRegion(target.rect()).subtracted(QRegion(covered));
    for (const QRect& r : blankArea)
        painter.fillRect(r, blank);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ax > 1 || ay > 1);
    painter.setTransform(t);
    painter.drawImage(QPointF(0, 0), old);
}

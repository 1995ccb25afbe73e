/*
 * Computes page preview and print geometry from sizes alone, keeping no state. LayoutPage's
 * PreviewRatio links the two sides: PreviewScale multiplies by it to draw the miniature, and
 * PrintOffset divides by it to return to printer pixels.
 */
#include "document/PrintLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

int RoundHalfEven(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The negated comparison below also
    // catches NaN, which gives INT_MIN.
    const double r = std::nearbyint(value);
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    if (!(r < double(INT_MAX)))
        return INT_MAX;
    return int(r);
}

TPagePreview LayoutPage(QSize boundPanel, QSize page)
{
    TPagePreview p;
    if (page.width() <= 0 || page.height() <= 0)
        return p;
    p.RatioX = double(boundPanel.width() - 10) / page.width();
    p.RatioY = double(boundPanel.height() - 10) / page.height();
    // A 2000 x 4000 page in a 210 x 210 panel has ratios 0.1 and 0.05; the smaller gives a 100 x
    // 200 miniature at (55, 5).
    p.PreviewRatio = p.RatioX >= p.RatioY ? p.RatioY : p.RatioX;
    const int w = RoundHalfEven(page.width() * p.PreviewRatio);
    const int h = RoundHalfEven(page.height() * p.PreviewRatio);
    p.PagePanel = QRect(CenteredOffset(boundPanel.width(), w), CenteredOffset(boundPanel.height(), h), w, h);
    return p;
}

double PreviewScale(int scalePercent, double previewRatio)
{
    return scalePercent * previewRatio * 0.01;
}

QSize PreviewImageSize(QSize image, double previewScale)
{
    return QSize(std::max(1, RoundHalfEven(image.width() * previewScale - 1)),
                 std::max(1, RoundHalfEven(image.height() * previewScale - 1)));
}

int MaximumScale(QSize page, QSize image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 100;
    const double sx = double(page.width()) / image.width();
    const double sy = double(page.height()) / image.height();
    // A 500 x 500 image on a 1000 x 2000 page has ratios 2 and 4, hence 190 %.
    return int(std::trunc(95 * std::min(sx, sy)));
}

int CenteredOffset(int outer, int inner)
{
    return (outer - inner) / 2;
}

QPoint PrintOffset(QPoint miniaturePosition, double previewRatio)
{
    // LayoutPage leaves the ratio at 0 for an empty page; the origin is returned instead of
    // dividing by it.
    if (previewRatio <= 0)
        return QPoint();
    return QPoint(RoundHalfEven(miniaturePosition.x() / previewRatio),
                  RoundHalfEven(miniaturePosition.y() / previewRatio));
}

QRect PrintTargetRect(QSize image, double printScale, QPoint offset)
{
    return QRect(
        offset, QSize(RoundHalfEven(image.width() * printScale), RoundHalfEven(image.height() * printScale)));
}

QString PrintJobTitle(QSize image)
{
    return QStringLiteral("Quorbit: Bitmap %1*%2.").arg(image.width()).arg(image.height());
}

#include "app/MdiPlacement.h"

#include <algorithm>

namespace {
bool FitsAt(const QSize& area, const QSize& window, int offset)
{
    return offset + window.width() <= area.width() && offset + window.height() <= area.height();
}
} // namespace

QPoint NewWindowPosition(const QSize& area, const QSize& window, int step, const QList<QPoint>& taken)
{
    step = std::max(step, 1);
    for (int offset = 0; FitsAt(area, window, offset); offset += step) {
        const QPoint place(offset, offset);
        if (!taken.contains(place))
            return place;
    }
    return QPoint(0, 0);
}

QList<QRect> CascadeGeometries(const QSize& area, const QList<QSize>& windows, int step)
{
    step = std::max(step, 1);
    QList<QRect> places;
    int offset = 0;
    for (const QSize& own : windows) {
        const QSize size = own.boundedTo(area).expandedTo(QSize(1, 1));
        if (offset > 0 && !FitsAt(area, size, offset))
            offset = 0;
        places.append(QRect(QPoint(offset, offset), size));
        offset += step;
    }
    return places;
}

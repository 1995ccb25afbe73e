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
    // The steps where the window fits whole (the top left always counts), and the first of
    // those that the fewest windows hold: a free one, else the cascade goes round again.
    QPoint best(0, 0);
    qsizetype fewest = taken.count(best);
    for (int offset = step; fewest > 0 && FitsAt(area, window, offset); offset += step) {
        const QPoint place(offset, offset);
        const qsizetype holding = taken.count(place);
        if (holding < fewest) {
            best = place;
            fewest = holding;
        }
    }
    return best;
}

QList<QRect> CascadeGeometries(const QSize& area, const QList<QSize>& windows, int step)
{
    step = std::max(step, 1);
    QList<QRect> places;
    int offset = 0;
    for (const QSize& own : windows) {
        const QSize whole = own.boundedTo(area).expandedTo(QSize(1, 1));
        QSize size = whole;
        if (offset > 0 && !FitsAt(area, whole, offset)) {
            // Shrunk to the room left at this step, as long as it keeps half the area (or its
            // own size, when smaller) on each axis; else the cascade starts again.
            const QSize room(area.width() - offset, area.height() - offset);
            const QSize least = whole.boundedTo(QSize(area.width() / 2, area.height() / 2));
            size = whole.boundedTo(room);
            if (size.width() < least.width() || size.height() < least.height()) {
                offset = 0;
                size = whole;
            }
        }
        places.append(QRect(QPoint(offset, offset), size));
        offset += step;
    }
    return places;
}

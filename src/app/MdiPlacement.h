#pragma once
// Where the frame puts its document windows, as arithmetic on rectangles of the client area
// (its top left at 0, 0). New windows cascade from the top left: each one a step further down
// the diagonal (a step is a title bar's height), starting again at the top left when the next
// would not fit whole. "Cascade" stacks every window that way at its own size, bounded by the
// area.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The top left of a new window of this outer size: the first point k * (step, step), k = 0, 1,
// ..., that no window already holds (the top lefts of the others, at their normal places) and
// that keeps the new one inside the area; the top left when there is none.
QPoint NewWindowPosition(const QSize& area, const QSize& window, int step, const QList<QPoint>& taken);

// The places of windows of these sizes cascaded in this order (the last one on top): each at
// its own size bounded by the area, one step further down than the one before, back to the top
// left when it would leave the area.
QList<QRect> CascadeGeometries(const QSize& area, const QList<QSize>& windows, int step);

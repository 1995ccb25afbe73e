#pragma once
// Where the frame puts its document windows, as arithmetic on rectangles of the client area
// (its top left at 0, 0). New windows cascade from the top left: each one a step further down
// the diagonal (a step is a title bar's height), going round again from the top left when the
// next would not fit whole. "Cascade" stacks every window that way at its own size, or the largest
// that fits.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The top left of a new window of this outer size: among the points k * (step, step), k = 0,
// 1, ..., where it fits whole inside the area (the top left always counts), the first that the
// fewest other windows hold (`taken`: their top lefts at their normal places). So new windows
// fill the free steps of the cascade, then go round it again.
QPoint NewWindowPosition(const QSize& area, const QSize& window, int step, const QList<QPoint>& taken);

// The places of windows of these sizes cascaded in this order (the last one on top): each one
// step further down than the one before, at its own size or, where that would leave the area,
// the largest that fits there; back to the top left when what fits would be less than half the
// area (or than its own size) on an axis.
QList<QRect> CascadeGeometries(const QSize& area, const QList<QSize>& windows, int step);

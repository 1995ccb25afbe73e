#pragma once
// The instant picture of a new view: the old picture moved and scaled to where its plane points
// fall in the new view, the rest blank, shown at once while the new view's rows are computed
// over it.
#include "engine/PlaneMapping.h"

#include <QColor>
#include <QImage>

// The picture `old` (computed through `from`) as the mapping `to` shows it on an image of
// width x height: every pixel takes the colour of the old pixel nearest to its plane point
// (smoothly interpolated when zooming in), `blank` where the old picture has none.
QImage MovedPicture(const QImage& old, const TPlaneMapping& from, const TPlaneMapping& to, int width,
                    int height, const QColor& blank);

// The same picture drawn into `target`, whose pixels are all overwritten: a target of that size
// and format (RGB32) not shared with another image is reused as it is, with no new memory;
// otherwise it is made anew. `target` must not be `old`.
void MovePicture(QImage& target, const QImage& old, const TPlaneMapping& from, const TPlaneMapping& to,
                 int width, int height, const QColor& blank);

// True when both mappings have usable factors (finite, non-zero scales): a picture can be moved
// from one to the other.
bool CanMovePicture(const TPlaneMapping& from, const TPlaneMapping& to);

#pragma once
// Moving a view as an explorer does: zooming about a point of the image and panning it by
// whole pixels. Both work on the image's mapping factors themselves, so that what must stay
// in place stays there to the last bit: the plane point under the pointer after a zoom, the
// plane point of every pixel that a pan only moves.
//
// The window of a moved mapping is the one its factors give (column 0 and Width-1, row 0 and
// Height-1 mapped back), not the other way round: computing the factors again from those
// bounds would round them.
#include "engine/PlaneMapping.h"

// The plane point of an image column or row, as the scans map them (engine/PixelEvaluator.h).
Extended MappedX(const TPlaneMapping& mapping, Extended x);
Extended MappedY(const TPlaneMapping& mapping, Extended y);

// FWindow := the bounds the four factors give on a width x height image.
void SetWindowFromFactors(TPlaneMapping& mapping, int width, int height);

// The mapping zoomed by factor (above 1: in, below 1: out) about the image point (x, y), in
// pixels, maybe between pixels: both scales are multiplied by factor, and the offsets are
// chosen so that (x, y) maps to the same plane point as before, bit for bit (when the first
// choice rounds off, the offset and the scale move by the few last bits that give it back).
TPlaneMapping ZoomedAbout(const TPlaneMapping& mapping, int width, int height, Extended x, Extended y,
                          Extended factor);

// The mapping moved by whole pixels: pixel (x, y) of the new image shows what pixel
// (x + dx, y + dy) of the old one showed. The scales are kept and the offsets shifted.
TPlaneMapping PannedBy(const TPlaneMapping& mapping, int width, int height, int dx, int dy);

// True when every column and row that a pan by (dx, dy) keeps on a width x height image maps to
// exactly the point it had: the pixels it keeps can be copied instead of computed. (An offset
// that needs more digits once shifted rounds, and then the points move by a last bit.)
bool PanKeepsPoints(const TPlaneMapping& before, const TPlaneMapping& after, int width, int height, int dx,
                    int dy);

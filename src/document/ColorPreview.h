#pragma once
// Showing a palette on a finished image without computing it again. The image keeps, beside
// each pixel, its colour index (engine/IndexPlane.h); a computation colours a pixel with its
// shifted colour map at that index. Colouring the indices with another palette's map, shifted
// as a computation of the same view would shift it, gives the image that computation would
// draw.
#include "base/Color.h"
#include "engine/IndexPlane.h"

#include <QImage>

// What a document keeps of its last computation for that.
struct TColorSource {
    bool Valid = false;        // a computation has drawn the image and its indices
    int MaxIter = 0;           // its iteration limit
    int LowestBorderCount = 0; // the lowest count on its border (the shift before its limit)
};

// The image of the indices with map, shifted for a computation at source.MaxIter whose colour
// shift limit is shiftLimit.
QImage ColorPreviewImage(const TIndexPlane& indices, const TColorMap& map, int shiftLimit,
                         const TColorSource& source);

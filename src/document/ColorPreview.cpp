/*
 * Recolours a finished image from its stored indices through a shifted copy of the map, so the
 * caller's map stays unchanged.
 */
#include "document/ColorPreview.h"

#include "engine/ColorShift.h"

#include <memory>

QImage ColorPreviewImage(const TIndexPlane& indices, const TColorMap& map, int shiftLimit,
                         const TColorSource& source)
{
    auto shifted = std::make_unique<TColorMap>(map);
    ShiftColorMap(*shifted, ColorShiftOf(source.LowestBorderCount, shiftLimit), source.MaxIter);
    return RecolorImage(indices, shifted->data(), source.MaxIter);
}

/*
 * Clamps a border count to a usable shift, then moves colour map entries up by it in place.
 */
#include "engine/ColorShift.h"

#include <algorithm>

int ColorShiftOf(int borderMinimum, int shiftLimit)
{
    return std::clamp(borderMinimum, 0, std::max(shiftLimit, 0));
}

void ShiftColorMap(TColorMap& map, int shift, int maxIter)
{
    const int last = std::min(maxIter, ColorMapSize) - 1;
    shift = std::clamp(shift, 0, ColorMapSize);
    // Descending, so each source is read before it is overwritten: shift 2, maxIter 5 copies 2 to
    // 4, 1 to 3, 0 to 2.
    for (int i = last; i >= shift; --i)
        map[std::size_t(i)] = map[std::size_t(i - shift)];
    for (int i = 0; i < std::min(shift, ColorMapSize); ++i)
        map[std::size_t(i)] = 0;
}

#pragma once
// A palette made of the given cursors (the other slots free) for the palette and file tests.
#include "palette/ColorBars.h"

#include <cstdint>
#include <vector>

namespace testenv {
inline TColorBarsData Palette(const std::vector<TColorBarRec>& bars, std::int32_t maxIter = 0)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    for (std::size_t i = 0; i < bars.size(); ++i)
        data.Bars[i] = bars[i];
    data.MaxIter = maxIter;
    return data;
}
} // namespace testenv

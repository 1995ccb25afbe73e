/*
 * Applies a palette's repeat and colour cycle, in place, to a map already filled from its cursors.
 * ApplyColorMapOptions repeats first, so the cycle also moves the repeated entries below the
 * limit.
 */
#include "palette/ColorMapRules.h"

#include <algorithm>

void RepeatColorMap(TColorMap& map, int lowest, int highest)
{
    lowest = std::max(lowest, 0);
    highest = std::min(highest, ColorMapSize - 1);
    if (highest < lowest)
        return;
    const int period = highest - lowest + 1;
    // Reads stay within lowest..highest and writes start above it, so no source entry is
    // overwritten. For 10..14 the period is 5 and entry 15 takes entry 10.
    for (int k = highest + 1; k < ColorMapSize; ++k)
        map[std::size_t(k)] = map[std::size_t(lowest + (k - lowest) % period)];
}

void RepeatColorMapOverCursors(TColorMap& map, const TColorBarRec* cursors, int count)
{
    if (count < 2)
        return;
    int lowest = cursors[0].Position, highest = cursors[0].Position;
    for (int i = 1; i < count; ++i) {
        lowest = std::min(lowest, cursors[i].Position);
        highest = std::max(highest, cursors[i].Position);
    }
    RepeatColorMap(map, lowest, highest);
}

int CyclePeriod(int maxIter)
{
    return std::max(std::min(maxIter, ColorMapSize) - 1, 1);
}

int NormalCycle(std::int64_t cycle, int maxIter)
{
    const std::int64_t period = CyclePeriod(maxIter);
    std::int64_t c = cycle % period;
    // The remainder keeps the sign of a negative cycle: at limit 5 the period is 4, so -1 stays -1
    // and becomes 3 here.
    if (c < 0)
        c += period;
    return int(c);
}

void CycleColorMap(TColorMap& map, std::int64_t cycle, int maxIter)
{
    const int period = CyclePeriod(maxIter);
    const int c = NormalCycle(cycle, maxIter);
    if (c == 0 || period < 2)
        return;
    std::rotate(map.begin() + 1, map.begin() + 1 + c, map.begin() + 1 + period);
}

void ApplyColorMapOptions(const TColorBarsData& data, TColorMap& map)
{
    if (data.Repeat)
        RepeatColorMapOverCursors(map, data.Bars.data(), ColorBarCount(data));
    if (data.Cycle != 0)
        CycleColorMap(map, data.Cycle, data.MaxIter);
}

#pragma once
// The palette's options on top of the cursors' colour map: repeating it beyond the highest
// cursor ("Répéter la palette") and moving it round by a colour cycle. Both leave the map as it
// is when off (Repeat false, Cycle 0), so a palette without them colours exactly as before.
#include "base/Color.h"
#include "palette/ColorBarsData.h"

// Entries above highest take the entries lowest..highest over and over: entry k := entry
// lowest + (k - lowest) mod (highest - lowest + 1). Nothing when highest < lowest or when the
// range lies outside the map (it is held to 0..65535 first).
void RepeatColorMap(TColorMap& map, int lowest, int highest);
// The same with the lowest and highest positions of the cursors (nothing with fewer than two).
void RepeatColorMapOverCursors(TColorMap& map, const TColorBarRec* cursors, int count);

// The number of distinct cycles at a limit: the counts 1..maxIter-1 an escaped point can take
// (at least 1).
int CyclePeriod(int maxIter);
// A cycle held to 0..CyclePeriod(maxIter)-1 (a negative cycle counts backwards).
int NormalCycle(std::int64_t cycle, int maxIter);
// Moves entries 1..maxIter-1 of the map round by cycle: entry k := old entry
// 1 + (k - 1 + cycle) mod (maxIter - 1). Entry 0 (the inside of the set) and the entries from
// maxIter on stay.
void CycleColorMap(TColorMap& map, std::int64_t cycle, int maxIter);

// The options of data on a map just filled from its cursors: repeat (when data.Repeat), then
// the cycle data.Cycle at the limit data.MaxIter.
void ApplyColorMapOptions(const TColorBarsData& data, TColorMap& map);

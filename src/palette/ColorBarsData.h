#pragma once
// The palette record: its cursors (an iteration count and a colour each) and its options. The
// colour map's builders (palette/ColorBars.h) and its rules (palette/ColorMapRules.h) both work
// on it.
#include "base/Color.h"

#include <array>
#include <cstdint>

constexpr int MaxColorBars = 100;

struct TColorBarRec {
    std::int32_t Position = -1; // iteration count; -1 marks a free slot
    TColor Color = 0;
    bool operator==(const TColorBarRec&) const = default;
};

// A palette: the cursors are the slots before the first free one (all 100 when none is free).
struct TColorBarsData {
    std::array<TColorBarRec, MaxColorBars> Bars{};
    std::int32_t MaxIter = 0; // iteration limit the palette was laid out for
    // "Répéter la palette": counts above the highest cursor repeat the map from the lowest
    // cursor to the highest one, over and over, instead of staying black.
    bool Repeat = false;
    // The colour cycle: the colours of counts 1..MaxIter-1 moved that many counts down, the
    // higher ones coming round again from the top (see palette/ColorMapRules.h).
    std::int32_t Cycle = 0;
    bool operator==(const TColorBarsData&) const = default;
};

// Number of cursors: slots before the first Position of -1, at most 100.
inline int ColorBarCount(const TColorBarsData& data)
{
    int n = 0;
    while (n < MaxColorBars && data.Bars[n].Position != -1)
        ++n;
    return n;
}

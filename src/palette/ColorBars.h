#pragma once
// The palette record, the colour helpers and the builders of the colour map.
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

struct TRGB {
    std::uint8_t R = 0, G = 0, B = 0;
};

TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
TColor ColorFromReals(double r, double g, double b);
TRGB SplitColor(TColor color);
TColor InterpolateColor(TColor c1, TColor c2, int span, int offset);

// Number of cursors: slots before the first Position of -1, at most 100.
int ColorBarCount(const TColorBarsData& data);

void ResetColorBarsData(TColorBarsData& data);
// Builds the 65536-entry map from the cursors in their stored order (descending pairs skipped),
// then repeats it beyond the highest cursor when data.Repeat and moves it by data.Cycle.
void BuildColorMap(const TColorBarsData& data, TColorMap& map);
TColorMap BuildColorMap(const TColorBarsData& data);
// One segment of the map: entries from's position..to's position (both included, only those
// within 0..65535) interpolated from from's colour to to's; nothing when to stands below from.
void FillColorMapPair(const TColorBarRec& from, const TColorBarRec& to, TColorMap& map);
// Adapts the cursor positions to a new iteration limit (see the palette documentation).
void FitColorBarsData(TColorBarsData& data, int maxIter, bool adapt);
// Asks whether to stretch the palette to the new limit; returns mrYes or mrNo.
int AskFitPalette();

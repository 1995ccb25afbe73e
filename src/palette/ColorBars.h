#pragma once
// The palette record, the colour helpers and the builders of the colour map.
#include "base/Color.h"
#include "palette/ColorBarsData.h"

#include <array>
#include <cstdint>

struct TRGB {
    std::uint8_t R = 0, G = 0, B = 0;
};

TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
TColor ColorFromReals(double r, double g, double b);
TRGB SplitColor(TColor color);
TColor InterpolateColor(TColor c1, TColor c2, int span, int offset);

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

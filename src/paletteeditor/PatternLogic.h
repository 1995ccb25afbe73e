#pragma once
// What the palette editor computes without a window: the strip's count/pixel scale, the
// editor's sorting colour-map builder, the record/cursor-list conversions, the random colours
// and palettes, the colour label texts and the colour chart.
#include "base/Color.h"
#include "engine/PlaneMapping.h"
#include "palette/ColorBars.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <random>
#include <vector>

// ---- The strip scale --------------------------------------------------------------------------
// The map strip's plane window runs from 0 at its first column to maxIter at its last one.
// Counts and pixels are converted through that mapping: count at pixel x = Round(plane x),
// pixel of count p = Trunc(mapped p).
TPlaneMapping StripMapping(int stripWidth, int stripHeight, int maxIter);
int StripCountAtPixel(const TPlaneMapping& mapping, int x);
int StripPixelOfCount(const TPlaneMapping& mapping, int count);

// Width of the strip's panel at a scale value: Round(1.2^scale x boxWidth).
int ScaledStripWidth(int scale, int boxWidth);
// The scale value that gives about one pixel per iteration: Round(ln(maxIter / boxWidth) / ln 1.2).
int OneToOneScale(int maxIter, int boxWidth);

// ---- Cursors ----------------------------------------------------------------------------------
// The cursors of a record: the slots before the first free one.
std::vector<TColorBarRec> CursorsOfRecord(const TColorBarsData& data);
// A record of at most the first 100 cursors of a list, in list order, with the given limit.
TColorBarsData RecordOfCursors(const std::vector<TColorBarRec>& cursors, int maxIter);

// The editor's builder: the order that sorts the cursors by ascending position (cursors of
// equal position keep their order), and the map filled from consecutive pairs of that order
// exactly as BuildColorMap fills it. Returns the sorting permutation: result[k] is the index
// in cursors of the k-th cursor by position.
std::vector<int> InterpolateCursors(const std::vector<TColorBarRec>& cursors, TColorMap& map);

// ---- Random colours and palettes ---------------------------------------------------------------
using TPatternRandom = std::mt19937;
// A generator seeded from the clock (the editor reseeds before each random colour and palette).
TPatternRandom ClockSeededRandom();
// Random(n): an integer 0..n-1 with equal chances (n >= 1).
int RandomBelow(TPatternRandom& random, int n);
// A colour of three channels each drawn uniformly in 0..255, red first, then green, then blue;
// composed with RGBColor (palette byte set).
TColor RandomColor(TPatternRandom& random);
// The random palette of n cursors for an editor working at maxIter: cursor 0 at count 0, the
// last (when n >= 2) at maxIter, the others at Random(maxIter); each cursor's colour is drawn
// before its position. n <= 0 gives no cursor.
std::vector<TColorBarRec> RandomPalette(int n, int maxIter, TPatternRandom& random);

// ---- Colour labels -----------------------------------------------------------------------------
// The text under the colour field: with showIndex the colour's name ("clRed") when it is one of
// the sixteen named colours, else "$" and eight upper-case hexadecimal digits; else with
// showRGB "(r g b)"; else empty.
QString ColorLabelText(TColor color, bool showIndex, bool showRGB);

// ---- The colour chart --------------------------------------------------------------------------
// A width x height chart: hue from left to right through red, yellow, green, cyan, blue, magenta
// and back to red; from top to bottom each column goes from white through its fully saturated
// hue (at the middle row) to black.
QImage MakeColorChart(int width = 142, int height = 85);

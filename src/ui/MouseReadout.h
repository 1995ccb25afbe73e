#pragma once
// The mouse readout "x=<number>  y=<number>" as the frame's first panel shows it. A deep view's
// readout (as many decimals as its pixels need: hundreds at 1e-100) is abbreviated to the width
// of an ordinary one: each number longer than maxChars with more than 20 decimals keeps its sign, its integer
// part and its first HeadDecimals decimals, then "…" and its last TailDigits digits. Those last digits are
// the ones that matter from pixel to pixel: they end two decimals beyond the pixel spacing and reach back
// past the first digit in which the pixels of the view differ; the digits left out are the ones every pixel
// of the view shares. Any other text is returned as it is.
#include <QString>

namespace MouseReadout {
inline constexpr int HeadDecimals = 4;
inline constexpr int TailDigits = 13;
QString Abbreviated(const QString& readout, int maxChars = 21);
} // namespace MouseReadout

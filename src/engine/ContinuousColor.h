#pragma once
// Continuous colouring: the fractional escape count of an escaped point and its colour between
// two entries of the colour map, so that the picture shows no bands.
//
// A point that escapes at count n (|z_n| >= 2 > |z_n-1|) gets the normalised count
// nu = n + k - log2(log2 |z_n+k|), from k more iterations that leave n as it is; nu moves on
// continuously from one count to the next and lies within about one count of n. The index
// plane keeps n (the colour index, unchanged) and n - nu in 1/64 steps: the colour is the map
// read at nu, between two neighbouring entries, so an image can be coloured again without
// computing.
#include "base/Color.h"
#include "engine/EngineTypes.h"
#include "engine/ExtendedRounding.h"

#include <algorithm>
#include <cstdint>

// n - nu as 128 + 64 (n - nu), held to 0..255 (n - nu in [-2, 2)); 128 is the count itself.
using TColorFraction = std::uint8_t;
constexpr int ColorFractionSteps = 64;
constexpr TColorFraction ColorFractionZero = 128;

// How a document colours its escaped points.
enum TColouring : std::uint8_t { coBands = 0, coContinuous = 1 };

// The iterations past the escape that make the fraction stable.
constexpr int ContinuationIterations = 4;

// The fraction of a point c that escaped with the iterate (x, y), continued in 80-bit floating
// point; ColorFractionZero when the iterate is not a number or infinite, or has not escaped
// (the caller's arithmetic and this one disagree). past: (x, y) is already that many iterations
// past the escaped one (0 or 1), which the continuation takes into account.
TColorFraction EscapeFraction(Extended x, Extended y, Extended cx, Extended cy, int past = 0);

// The fractions of many points at once, each the one EscapeFraction gives: out[i] =
// EscapeFraction(x[i], y[i], c, past[i]) with c = (cx[i], cy[i]), or c rounded to double
// when roundC; past[i] = FractionSkipped gives ColorFractionZero (a point that did not
// escape). The continuation and the logarithms run over blocks of points in double, which the
// compiler turns into vector code; the few points outside a double's comfort go one by one.
constexpr std::uint8_t FractionSkipped = 0xFF;
void EscapeFractions(int count, const Extended* x, const Extended* y, const Extended* cx, const Extended* cy,
                     const std::uint8_t* past, bool roundC, TColorFraction* out);

// The fractions of points a fixed-point arithmetic iterated, each c = (cx[i], cy[i]) inside
// (-8, 8) on both axes: (x[i], y[i]) the iterate that escaped, with frac bits after the point,
// and counts[i] the point's count, maxIter or more for a point inside (ColorFractionZero).
// out[i] is the fraction EscapeFraction gives for that iterate taken in floating point (where
// it is exact) and c, with past 0, computed without the 80-bit unit.
void FixedEscapeFractions(int count, const std::int32_t* x, const std::int32_t* y, int frac,
                          const Extended* cx, const Extended* cy, const int* counts, int maxIter,
                          TColorFraction* out);
void FixedEscapeFractions(int count, const std::int16_t* x, const std::int16_t* y, int frac,
                          const Extended* cx, const Extended* cy, const int* counts, int maxIter,
                          TColorFraction* out);

// The fractional count's colour: the map read at nu = index - (fraction - 128) / 64, between
// its entries floor(nu) and floor(nu) + 1, on each of red, green and blue; nu is held to
// 1..top, the entries of escaped counts (top: the limit - 1). Index 0 (inside) and the count
// itself (ColorFractionZero) take the entry of the index. Written without branches: from one
// point to the next the cases come in no order a processor could predict.
inline TColor BlendedColor(const TColor* map, TColorIndex index, TColorFraction fraction, int top)
{
    const int at = std::min(
        std::max(int(index) * ColorFractionSteps - (int(fraction) - ColorFractionZero), ColorFractionSteps),
        std::max(top, 1) * ColorFractionSteps);
    const int i = at / ColorFractionSteps, t = at % ColorFractionSteps;
    // (The next entry is read only when it takes a part.)
    const TColor a = map[i], b = map[i + (t != 0)];
    // Each channel rounded to (ca * (64 - t) + cb * t + 32) / 64. Red and blue are blended
    // together, 16 bits apart (a channel's sum stays below 2^14), green on its own. The cases
    // are picked with masks (a compiler makes branches of conditional expressions).
    static_assert(ColorFractionSteps == 64);
    const std::uint32_t wa = std::uint32_t(ColorFractionSteps - t), wb = std::uint32_t(t);
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb + 0x200020u) >> 6;
    const std::uint32_t green = ((a & 0xFF00u) * wa + (b & 0xFF00u) * wb + 0x2000u) >> 6;
    const std::uint32_t between = 0u - std::uint32_t(t != 0);
    const TColor blended = (a & ~between) | (((redBlue & 0xFF00FFu) | (green & 0xFF00u)) & between);
    const std::uint32_t own = 0u - std::uint32_t((index == 0) | (fraction == ColorFractionZero));
    return (map[index] & own) | (blended & ~own);
}

// The colours of points from their counts and fractions: out[i] = BlendedColor(map, index,
// fractions[i], maxIter - 1), index the count's colour index (0 for the limit, maxIter).
void BlendedCountColors(const TColor* map, const int* counts, const TColorFraction* fractions, int count,
                        int maxIter, TColor* out);

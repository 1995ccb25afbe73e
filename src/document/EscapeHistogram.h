#pragma once
// The distribution of escape counts of a finished image, taken from its colour indices (one per
// pixel of the image: the same W x H points as the report's figures), the share of pixels at
// the iteration limit, and the limit this image suggests.
//
// The suggested limit is the smallest limit L that leaves the image's points as they are but
// for a small share: with a limit L every point that escaped at a count of L or more would
// count as inside, so L is the smallest limit at which those points are at most
// SuggestedLimitShare of the image. It is never above the limit used; nothing says whether a
// higher limit would show more (the points at the limit may escape later).
#include "engine/IndexPlane.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TEscapeHistogram {
    static constexpr double SuggestedLimitShare = 0.001; // 0.1 % of the pixels

    int MaxIter = 0;                  // the limit of the computation
    std::vector<std::int64_t> Counts; // Counts[n]: pixels that escaped at count n (1..MaxIter-1)
    std::int64_t Inside = 0;          // pixels at the limit (inside the set)
    std::int64_t Pixels = 0;          // all pixels

    // The pixels that escaped, and the lowest and highest count met (0 when none escaped).
    std::int64_t Escaped() const { return Pixels - Inside; }
    int LowestCount() const;
    int HighestCount() const;
    // The share of the pixels at the limit, in percent (0 without pixels).
    double InsidePercent() const;
    // The suggested limit (see above); 1 when no pixel escaped.
    int SuggestedLimit() const;
};

// The histogram of an image's indices computed at maxIter (index 0: inside; n: escaped at n).
TEscapeHistogram MakeEscapeHistogram(const TIndexPlane& indices, int maxIter);

// The escaped pixels gathered into `columns` columns of equal width over the counts
// 1..MaxIter-1 (column c holds the counts from 1 + c * span / columns on); fewer columns when
// there are fewer counts. Every escaped pixel is in one column.
std::vector<std::int64_t> HistogramColumns(const TEscapeHistogram& histogram, int columns);
// The height, 0..1, of a column holding value when the highest holds highest: in proportion,
// or on a logarithmic scale (log(1 + value) / log(1 + highest)).
double ColumnHeight(std::int64_t value, std::int64_t highest, bool logarithmic);

namespace ReportCaption {
inline const QString HistogramPage = QStringLiteral("Histogramme");
inline const QString SuggestedLimit = QStringLiteral("Limite suggérée:");
inline const QString AtLimit = QStringLiteral("Pixels à la limite:");
inline const QString LogScale = QStringLiteral("Échelle logarithmique");
} // namespace ReportCaption

#include "document/EscapeHistogram.h"

#include <algorithm>
#include <cmath>

TEscapeHistogram MakeEscapeHistogram(const TIndexPlane& indices, int maxIter)
{
    TEscapeHistogram h;
    h.MaxIter = std::clamp(maxIter, 1, 65535);
    h.Counts.assign(std::size_t(h.MaxIter), 0);
    // Counts above the limit cannot come from a computation at that limit; should a plane hold
    // one, it counts at the highest count there is, so every pixel is somewhere.
    std::vector<std::int64_t> all(65536, 0);
    for (int y = 0; y < indices.Height(); ++y) {
        const TColorIndex* row = indices.Row(y);
        for (int x = 0; x < indices.Width(); ++x)
            ++all[row[x]];
    }
    h.Inside = all[0];
    for (std::size_t n = 1; n < all.size(); ++n)
        h.Counts[std::min<std::size_t>(n, std::size_t(h.MaxIter) - 1)] += all[n];
    if (h.MaxIter == 1) { // no point escapes before a limit of 1
        h.Inside += h.Counts[0];
        h.Counts[0] = 0;
    }
    h.Pixels = std::int64_t(indices.Width()) * std::int64_t(indices.Height());
    return h;
}

int TEscapeHistogram::LowestCount() const
{
    for (std::size_t n = 1; n < Counts.size(); ++n)
        if (Counts[n])
            return int(n);
    return 0;
}

int TEscapeHistogram::HighestCount() const
{
    for (std::size_t n = Counts.size(); n-- > 1;)
        if (Counts[n])
            return int(n);
    return 0;
}

double TEscapeHistogram::InsidePercent() const
{
    return Pixels > 0 ? double(Inside) * 100.0 / double(Pixels) : 0.0;
}

int TEscapeHistogram::SuggestedLimit() const
{
    // The points at counts >= L, from the top down: L goes down while they stay few enough.
    const double allowed = SuggestedLimitShare * double(Pixels);
    std::int64_t above = 0; // pixels that escaped at L or later
    int limit = std::max(MaxIter, 1);
    for (int n = int(Counts.size()) - 1; n >= 1; --n) {
        if (double(above + Counts[std::size_t(n)]) > allowed)
            break;
        above += Counts[std::size_t(n)];
        limit = n;
    }
    return limit;
}

std::vector<std::int64_t> HistogramColumns(const TEscapeHistogram& h, int columns)
{
    const std::int64_t span = std::max(h.MaxIter - 1, 0); // counts 1..MaxIter-1
    const int n = int(std::clamp<std::int64_t>(columns, 0, span));
    std::vector<std::int64_t> out(std::size_t(n), 0);
    if (n == 0)
        return out;
    for (std::int64_t count = 1; count <= span && count < std::int64_t(h.Counts.size()); ++count)
        out[std::size_t((count - 1) * n / span)] += h.Counts[std::size_t(count)];
    return out;
}

double ColumnHeight(std::int64_t value, std::int64_t highest, bool logarithmic)
{
    if (value <= 0 || highest <= 0)
        return 0;
    if (!logarithmic)
        return double(value) / double(highest);
    return std::log1p(double(value)) / std::log1p(double(highest));
}

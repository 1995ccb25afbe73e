/*
 * The new view is put together in one index plane: the overlap is copied row by row, then each
 * rectangle from PanStrips is computed as a small job of its own and its rows are copied into
 * place. Colouring waits until the plane is full, since the shift comes from the border of the
 * whole new view and applies to copied and computed pixels alike. Unsuitable jobs are turned down
 * before any work, and a stop seen between strips or a failed worker discards the partial result.
 */
#include "engine/PanReuse.h"

#include "base/DateTime.h"
#include "engine/CalculatorThread.h"
#include "engine/ColorShift.h"
#include "engine/ImageDrawing.h"
#include "engine/Kernels.h"
#include "engine/PixelEvaluator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool ComputesEveryPixelAlone(const TCalcJob& job)
{
    return job.ScanMode != smRecursive && job.Arithmetic != arPerturbation && !job.Window;
}

std::vector<QRect> PanStrips(int width, int height, int dx, int dy)
{
    if (width <= 0 || height <= 0)
        return {};
    // A shift by the full width or height leaves no overlap: at width 100, dx = 99 still keeps one
    // column, dx = 100 none.
    if (std::abs(dx) >= width || std::abs(dy) >= height)
        return {QRect(0, 0, width, height)};
    std::vector<QRect> strips;
    // The columns that come in, over the whole height, then the rows that come in beside them.
    const int columns = std::abs(dx), rows = std::abs(dy);
    // The corner belongs to the column strip alone, so no pixel is computed twice. For 100 x 80
    // with dx = 10, dy = -5 the strips are (90, 0, 10, 80) and (0, 0, 90, 5), 1250 pixels in all.
    const int keptX0 =
        dx > 0 ? 0 : columns; // the kept columns of the new image: keptX0..keptX0+width-columns-1
    if (columns > 0)
        strips.push_back(dx > 0 ? QRect(width - columns, 0, columns, height) : QRect(0, 0, columns, height));
    if (rows > 0)
        strips.push_back(dy > 0 ? QRect(keptX0, height - rows, width - columns, rows)
                                : QRect(keptX0, 0, width - columns, rows));
    return strips;
}

namespace {
// The lowest escape count on the border the computation of the whole job looks at (columns 0
// to Width, rows 0 to Height), the limit when none escapes.
int BorderMinimum(const TCalcJob& job)
{
    const TPixelEvaluator map(job.PixelJob(job.MaxIter, job.ColorMap.data()));
    std::vector<Extended> cx, cy;
    for (int x = 0; x <= job.Width; ++x) {
        cx.push_back(map.PlaneX(x)), cy.push_back(map.PlaneY(0));
        cx.push_back(map.PlaneX(x)), cy.push_back(map.PlaneY(job.Height));
    }
    for (int y = 0; y <= job.Height; ++y) {
        cx.push_back(map.PlaneX(0)), cy.push_back(map.PlaneY(y));
        cx.push_back(map.PlaneX(job.Width)), cy.push_back(map.PlaneY(y));
    }
    std::vector<int> counts(cx.size());
    // Corners occur twice among the points, which does not affect a minimum.
    IterateSpan(job.Arithmetic, cx.data(), cy.data(), int(cx.size()), job.MaxIter, counts.data());
    int minimum = job.MaxIter;
    for (int count : counts)
        if (count < job.MaxIter)
            minimum = std::min(minimum, count);
    return minimum;
}
} // namespace

std::optional<TPanResult> ComputePanned(const TCalcJob& job, const TIndexPlane& previous, int dx, int dy,
                                        const std::atomic<bool>* stop)
{
    const int w = job.Width, h = job.Height;
    // Continuous colouring computes the whole view (the fractions are not carried over yet).
    if (!ComputesEveryPixelAlone(job) || job.Colouring != coBands || w <= 0 || h <= 0 ||
        previous.Width() != w || previous.Height() != h || previous.HasFractions())
        return std::nullopt;

    TPanResult result;
    result.Indices.Reset(w, h);
    // The kept pixels: new (x, y) := old (x + dx, y + dy).
    const int x0 = std::max(0, -dx), x1 = std::min(w, w - dx);
    // With dy = -5 the copy starts at row 5 and leaves rows 0 to 4 to a strip. The x1 > x0 test
    // also keeps a negative width from becoming a huge size_t.
    for (int y = std::max(0, -dy); y < std::min(h, h - dy); ++y)
        if (x1 > x0)
            std::memcpy(result.Indices.Row(y) + x0, previous.Row(y + dy) + x0 + dx,
                        std::size_t(x1 - x0) * sizeof(TColorIndex));

    result.Statistics.StartTime = DateTime::Time();
    for (const QRect& strip : PanStrips(w, h, dx, dy)) {
        if (stop && stop->load())
            return std::nullopt;
        TCalcJob part = job;
        part.Width = strip.width();
        part.Height = strip.height();
        // Origins add up because the job may itself be part of a larger image; the whole size
        // stays that image's, so the strip's pixels map to the same points as in the full view.
        part.XOrigin = job.XOrigin + strip.x();
        part.YOrigin = job.YOrigin + strip.y();
        part.WholeWidth = job.WholeWidth > 0 ? job.WholeWidth : w;
        part.WholeHeight = job.WholeHeight > 0 ? job.WholeHeight : h;
        part.ScanMode = smDefault;
        part.Preview = false;
        TImageCalcDocument document(part.Width, part.Height);
        TCalculatorThread worker(&document, part);
        worker.Execute();
        if (worker.Failed())
            return std::nullopt;
        for (int y = 0; y < part.Height; ++y)
            std::memcpy(result.Indices.Row(strip.y() + y) + strip.x(), document.Indices().Row(y),
                        std::size_t(part.Width) * sizeof(TColorIndex));
        result.Computed += std::int64_t(part.Width) * part.Height;
        // Iterations are summed over the strips only, whereas PixelCount and InsideCount below
        // cover the copied pixels too.
        result.Statistics.TotalIterations += document.Statistics().TotalIterations;
    }

    result.LowestBorderCount = BorderMinimum(job);
    result.ColorShift = ColorShiftOf(result.LowestBorderCount, job.ColorShiftLimit);
    // The shift is applied to a copy, as the job's own map must stay unshifted.
    TColorMap map = job.ColorMap;
    ShiftColorMap(map, result.ColorShift, job.MaxIter);
    result.Image = RecolorImage(result.Indices, map.data());

    TCalcStatistics& s = result.Statistics;
    s.PixelCount = std::int64_t(w) * h;
    for (int y = 0; y < h; ++y)
        s.InsideCount += std::count(result.Indices.Row(y), result.Indices.Row(y) + w, TColorIndex(0));
    s.EndTime = DateTime::Time();
    s.ColorShift = result.ColorShift;
    s.LowestBorderCount = result.LowestBorderCount;
    return result;
}

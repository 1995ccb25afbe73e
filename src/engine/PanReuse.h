#pragma once
// A view panned by whole pixels, computed from the one before: the pixels both views show are
// copied from the old colour indices, only the strips that come into view are computed, and
// the picture is coloured through the new view's colour shift. Every pixel is then what a
// computation of the whole view gives, index and colour, as long as the pan keeps the points
// of the pixels it moves (engine/ViewMotion.h) and the job computes each pixel on its own.
#include "engine/CalcDocument.h"
#include "engine/CalcJob.h"
#include "engine/IndexPlane.h"

#include <QImage>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// Whether the job's scan gives every pixel the count of its own point (row by row, skipped
// lines, progressive blocks; not the square fill, which paints uniform squares it did not
// compute), in an arithmetic without a reference orbit and at 80-bit depth.
bool ComputesEveryPixelAlone(const TCalcJob& job);

// The rectangles of a width x height image that a pan by (dx, dy) brings into view (pixel
// (x, y) shows the old (x + dx, y + dy)): at most a band of columns and a band of rows; all
// of the image when nothing is kept.
std::vector<QRect> PanStrips(int width, int height, int dx, int dy);

struct TPanResult {
    QImage Image;              // Format_RGB32, the job's size
    TIndexPlane Indices;       // the colour index of every pixel
    std::int64_t Computed = 0; // pixels computed (the others were copied)
    int ColorShift = 0;
    int LowestBorderCount = 0;
    TCalcStatistics Statistics; // of the strips computed, the border probe's shift
};

// The job's image from `previous` (the indices of the view the job's mapping is panned from
// by (dx, dy), same size, every pixel final) and the strips computed with the job's threads
// on the calling thread. Nothing (nullopt) when the job cannot take pixels over (see above),
// when `previous` is not of the job's size or carries fractions, or when `stop` was set.
std::optional<TPanResult> ComputePanned(const TCalcJob& job, const TIndexPlane& previous, int dx, int dy,
                                        const std::atomic<bool>* stop = nullptr);

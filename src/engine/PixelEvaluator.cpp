/*
 * Maps a pixel to the plane, counts its iterations there, and leaves the count in FLastCount for
 * the callers of Evaluate.
 */
#include "engine/PixelEvaluator.h"

#include "engine/Kernels.h"

void TPixelEvaluator::Evaluate(int x, int y)
{
    FPlaneX = PlaneX(x);
    FPlaneY = PlaneY(y);
    FLastCount = Iterate(FJob.Arithmetic, FPlaneX, FPlaneY, FJob.MaxIter);
}

void TPixelEvaluator::ComputePixel(int x, int y)
{
    Evaluate(x, y);
    // Reaching the limit means no escape was seen; these pixels share colour index 0.
    if (FLastCount == FJob.MaxIter) {
        FColorIndex = 0;
        ++FInsideCount;
    } else {
        FColorIndex = FLastCount;
    }
    FTotalIterations += FLastCount;
}

TColor TPixelEvaluator::ComputeSquarePixel(int x, int y)
{
    ComputePixel(x, y);
    return FJob.ColorMap[FColorIndex];
}

TProbeResult TPixelEvaluator::ProbePixel(int x, int y)
{
    Evaluate(x, y);
    return {FLastCount, StatusOf(FLastCount, FJob.MaxIter)};
}

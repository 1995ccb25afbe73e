#pragma once
// The per-pixel entry points of a computation and their counters. One evaluator belongs to
// one worker (or, later, one slice of a worker's rows); it reads only its immutable job.
#include "base/Color.h"
#include "engine/EngineTypes.h"

#include <cstdint>

struct TPixelJob {
    TArithmetic Arithmetic = arFixed32;
    int MaxIter = 100;                // 1..65535
    Extended FXScale = 0, FXOffset = 0, FYScale = 0, FYOffset = 0;
    // The pixel of a larger image that this image's pixel (0, 0) is (a band or tile of a
    // poster): its pixels are mapped as that image maps them.
    int XOrigin = 0, YOrigin = 0;
    const TColor* ColorMap = nullptr; // 65536 entries (the worker's shifted copy)
};

struct TProbeResult {
    int Count = 0;
    TPointStatus Status = psEscaped;
};

class TPixelEvaluator {
public:
    explicit TPixelEvaluator(const TPixelJob& job) : FJob(job) {}

    // Maps (X, Y) to the plane, runs the kernel, sets FColorIndex (Count when escaped, 0 when
    // inside), adds Count to FTotalIterations and 1 to FInsideCount for an inside point.
    void ComputePixel(int x, int y);
    // ComputePixel, then the colour FColorMap[FColorIndex].
    TColor ComputeSquarePixel(int x, int y);
    // Mapping and kernel only; no counter or FColorIndex changes.
    TProbeResult ProbePixel(int x, int y);

    TColor CurrentColor() const { return FJob.ColorMap[FColorIndex]; }

    // The plane point of a pixel column or row, as ComputePixel maps it.
    Extended PlaneX(int x) const { return (x + FJob.XOrigin - FJob.FXOffset) / FJob.FXScale; }
    Extended PlaneY(int y) const { return (y + FJob.YOrigin - FJob.FYOffset) / FJob.FYScale; }
    void ResetCounters() { FTotalIterations = 0; FInsideCount = 0; }

    Extended FPlaneX = 0, FPlaneY = 0;
    int FColorIndex = 0;
    int FLastCount = 0;  // Count of the last evaluated point
    // 64-bit: a large image at a high limit passes 2^31 iterations.
    std::int64_t FTotalIterations = 0;
    std::int64_t FInsideCount = 0;

    const TPixelJob& Job() const { return FJob; }
    void SetColorMap(const TColor* map) { FJob.ColorMap = map; }

private:
    void Evaluate(int x, int y);
    TPixelJob FJob;
};

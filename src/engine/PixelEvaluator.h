#pragma once
// What the evaluation of a pixel needs of a computation's job, and the mapping of its pixels
// onto the plane.
#include "base/Color.h"
#include "engine/EngineTypes.h"

struct TPixelJob {
    TArithmetic Arithmetic = arFixed32;
    int MaxIter = 100; // 1..65535
    Extended FXScale = 0, FXOffset = 0, FYScale = 0, FYOffset = 0;
    // The pixel of a larger image that this image's pixel (0, 0) is (a band or tile of a
    // poster): its pixels are mapped as that image maps them.
    int XOrigin = 0, YOrigin = 0;
    const TColor* ColorMap = nullptr; // 65536 entries (the worker's shifted copy)
};

// The plane point of a pixel of the computation's image, through the job's mapping factors.
class TPixelEvaluator {
public:
    explicit TPixelEvaluator(const TPixelJob& job) : FJob(job) {}

    // The plane point of a pixel column or row. (XOrigin, YOrigin): this image's place in a
    // larger one whose mapping factors the job carries.
    Extended PlaneX(int x) const { return (x + FJob.XOrigin - FJob.FXOffset) / FJob.FXScale; }
    Extended PlaneY(int y) const { return (y + FJob.YOrigin - FJob.FYOffset) / FJob.FYScale; }

private:
    TPixelJob FJob;
};

#pragma once
// The job of one computation: everything it reads, copied from the document before it starts
// (the worker, the computation, its scans and its square fill read it; none of them changes it).
#include "base/Color.h"
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"
#include "engine/PixelEvaluator.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"

#include <memory>

struct TReferenceCache;

struct TCalcJob {
    int Width = 0, Height = 0; // image size in pixels
    int MaxIter = 100;         // 1..65535
    TColorMap ColorMap{};      // the document's colour map (a copy)
    TArithmetic Arithmetic = arFixed32;
    TScanMode ScanMode = smDefault;
    bool Preview = false;           // a progressive preview before the scan
    TColouring Colouring = coBands; // continuous: each pixel's fraction beside its index
    Extended FXScale = 0, FXOffset = 0, FYScale = 0, FYOffset = 0; // the image's mapping
    // This image as a part of a larger one: the larger image's pixel at this one's (0, 0); the
    // mapping factors are the larger image's.
    int XOrigin = 0, YOrigin = 0;
    // The larger image's size (0: this image is the whole one); the deep arithmetic's plane
    // places its reference at the larger image's centre.
    int WholeWidth = 0, WholeHeight = 0;
    int ColorShiftLimit = 0; // the document's colour shift: upper bound of the shift used
    int Threads = 0;         // threads computing it; 0: one per core (DefaultThreadCount())
    // The image's window held with every digit (views deeper than the 80-bit mapping holds),
    // read by the Perturbation arithmetic only; null: the 80-bit mapping above.
    std::shared_ptr<const TPreciseWindow> Window;
    // Reference orbits kept from the computations before this one (frames computed one after
    // another); null: the reference is computed for this computation alone.
    std::shared_ptr<TReferenceCache> ReferenceCache;

    // What the per-pixel evaluation needs of the job, with the limit and colour map in use.
    TPixelJob PixelJob(int maxIter, const TColor* colorMap) const
    {
        TPixelJob p;
        p.Arithmetic = Arithmetic;
        p.MaxIter = maxIter;
        p.FXScale = FXScale;
        p.FXOffset = FXOffset;
        p.FYScale = FYScale;
        p.FYOffset = FYOffset;
        p.XOrigin = XOrigin;
        p.YOrigin = YOrigin;
        p.ColorMap = colorMap;
        return p;
    }

    // The four factors of the image's pixel mapping.
    void SetMapping(const TPlaneMapping& mapping)
    {
        FXScale = mapping.FXScale;
        FXOffset = mapping.FXOffset;
        FYScale = mapping.FYScale;
        FYOffset = mapping.FYOffset;
    }
};

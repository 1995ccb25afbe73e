#pragma once
// What a calculation worker needs of its document. Every call except Synchronize and Post
// themselves is made from inside Synchronize, so it runs on the GUI thread while the worker
// waits, or from inside Post, on the GUI thread in its turn. A test fake runs the calls at once
// and records them.
//
// Every drawing call hands over, beside each pixel's colour, its colour index (the iteration
// count of an escaped point, 0 for a point inside, before the colour shift); the colour is the
// worker's shifted colour map at that index (TCalculatorThread::ColorMap()).
#include "base/Color.h"
#include "base/DateTime.h"
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"

#include <QString>
#include <cstdint>
#include <functional>

class TPixelMask;

struct TSquareRec {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // columns Left..Right-1, rows Top..Bottom-1
    TColor Color = 0;
    TColorIndex Index = 0;
    TColorFraction Fraction = ColorFractionZero; // continuous colouring
};

// The figures a computation publishes at its end.
struct TCalcStatistics {
    std::int64_t TotalIterations = 0; // of the image's pixels evaluated (x < Width, y < Height), each once
    std::int64_t PixelCount = 0;
    std::int64_t SquarePixels = 0;
    std::int64_t SquareIterations = 0; // iterations saved by uniform squares
    std::int64_t UniformSquares = 0;
    // Pixels of the image (x < Width, y < Height) drawn as inside the set, those filled by
    // uniform squares included: an image all inside gives PixelCount.
    std::int64_t InsideCount = 0;
    TDateTime StartTime = 0; // times of day
    TDateTime EndTime = 0;
    // The colour shift the computation used: the colour of an index is the job's colour map
    // shifted by it (TCalculatorThread::ColorMap()).
    int ColorShift = 0;
    // The lowest count found on the image's border: the colour shift before its limit, which
    // another shift limit holds in its turn (engine/ColorShift.h).
    int LowestBorderCount = 0;
};

class TCalcDocument {
public:
    virtual ~TCalcDocument() = default;

    // Runs call on the GUI thread and returns once it has run.
    virtual void Synchronize(const std::function<void()>& call) = 0;
    // Runs call on the GUI thread after every call handed over before it, and before every
    // call handed over after it, without waiting for it to run: call holds copies of what it
    // uses. By default through Synchronize.
    virtual void Post(const std::function<void()>& call) { Synchronize(call); }

    // Pixels (i, y) := colors[i] (index indices[i]) for i in 0..count-1; columns outside the
    // image change nothing.
    virtual void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) = 0;
    // For i = 0, step, 2*step, ... while i < count: the step x step block with top-left (i, y)
    // := colors[i] (index indices[i]), cut off at the image's edges.
    virtual void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices,
                               int count) = 0;
    // Pixels (x0..x1, y0..y1) inclusive := block[(x - x0) + (y - y0) * stride] (index likewise
    // from indices); outside: nothing.
    virtual void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                           int stride) = 0;
    // Fills each square's columns Left..Right-1 and rows Top..Bottom-1 with its colour and
    // index, in order, except the pixels marked in `computed` (the pixels the computation has
    // computed and drawn itself; null: none).
    virtual void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) = 0;
    // Continuous colouring: each drawing call above is followed by the same call for the
    // pixels' fractions (engine/ContinuousColor.h), for the document's plane of indices; the
    // colours drawn are already the blended ones. A document that keeps no fractions ignores
    // them.
    virtual void DrawFractionLine(int /*y*/, const TColorFraction* /*fractions*/, int /*count*/) {}
    virtual void DrawFractionBlockLine(int /*y*/, int /*step*/, const TColorFraction* /*fractions*/,
                                       int /*count*/)
    {
    }
    virtual void DrawFractionBlock(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/,
                                   const TColorFraction* /*fractions*/, int /*stride*/)
    {
    }
    // Redraws the document's window from its image.
    virtual void RepaintDocument() = 0;
    // Shows a status text by the document's status display rule.
    virtual void ShowStatus(const QString& text) = 0;
    // Values read late: the line-skipping step at the start of the scan; width * height at
    // the start of the scan that needs the step, in the first waiting call after the start for
    // the others.
    virtual int SkipStep() const = 0;
    virtual std::int64_t PixelCount() const = 0;
    // The figures of the computation, at its end.
    virtual void PublishStatistics(const TCalcStatistics& statistics) = 0;
};

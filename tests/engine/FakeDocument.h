#pragma once
// A document that draws into its own image and records every callback of a computation, in
// order. Synchronize runs the call at once, so a test drives a whole computation by calling
// TCalculatorThread::Execute() on its own thread. OnCall runs after each recorded call (to
// request a stop, pause or throw at a chosen moment).
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/Kernels.h"
#include "engine/PixelEvaluator.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class TCallKind { Line, BlockLine, Block, Squares, Repaint, Status, Statistics };

struct TRecordedCall {
    explicit TRecordedCall(TCallKind kind) : Kind(kind) {}
    TCallKind Kind;
    int Y = 0, Step = 0, Count = 0;     // Line, BlockLine
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // Block
    std::vector<TColor> Colors;         // Line, BlockLine, Block: the colours handed over
    std::vector<TColorIndex> Indices;   // and their colour indices
    std::vector<TSquareRec> Squares;    // Squares
    QString Text;                       // Status
};

class TFakeDocument : public TImageCalcDocument {
public:
    using TImageCalcDocument::TImageCalcDocument;

    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override
    {
        TImageCalcDocument::DrawLine(y, colors, indices, count);
        TRecordedCall c{TCallKind::Line};
        c.Y = y;
        c.Step = 1;
        c.Count = count;
        c.Colors.assign(colors, colors + count);
        c.Indices.assign(indices, indices + count);
        Record(std::move(c));
    }
    void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count) override
    {
        TImageCalcDocument::DrawBlockLine(y, step, colors, indices, count);
        TRecordedCall c{TCallKind::BlockLine};
        c.Y = y;
        c.Step = step;
        c.Count = count;
        c.Colors.assign(colors, colors + count);
        c.Indices.assign(indices, indices + count);
        Record(std::move(c));
    }
    void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                   int stride) override
    {
        TImageCalcDocument::DrawBlock(x0, y0, x1, y1, block, indices, stride);
        TRecordedCall c{TCallKind::Block};
        c.X0 = x0;
        c.Y0 = y0;
        c.X1 = x1;
        c.Y1 = y1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                c.Colors.push_back(block[(x - x0) + (y - y0) * stride]);
                c.Indices.push_back(indices[(x - x0) + (y - y0) * stride]);
            }
        Record(std::move(c));
    }
    void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) override
    {
        TImageCalcDocument::DrawSquares(squares, count, computed);
        TRecordedCall c{TCallKind::Squares};
        c.Squares.assign(squares, squares + count);
        Record(std::move(c));
    }
    void RepaintDocument() override { Record(TRecordedCall{TCallKind::Repaint}); }
    void ShowStatus(const QString& text) override
    {
        TImageCalcDocument::ShowStatus(text);
        TRecordedCall c{TCallKind::Status};
        c.Text = text;
        Record(std::move(c));
    }
    void PublishStatistics(const TCalcStatistics& statistics) override
    {
        TImageCalcDocument::PublishStatistics(statistics);
        Record(TRecordedCall{TCallKind::Statistics});
    }

    std::vector<TRecordedCall> Calls;
    std::function<void(const TRecordedCall&)> OnCall;

    std::vector<const TRecordedCall*> CallsOf(TCallKind kind) const
    {
        std::vector<const TRecordedCall*> out;
        for (const auto& c : Calls)
            if (c.Kind == kind)
                out.push_back(&c);
        return out;
    }
    QStringList Statuses() const
    {
        QStringList out;
        for (const auto& c : Calls)
            if (c.Kind == TCallKind::Status)
                out << c.Text;
        return out;
    }
    // Row numbers of the Line calls, in order.
    std::vector<int> LineRows() const
    {
        std::vector<int> out;
        for (const auto& c : Calls)
            if (c.Kind == TCallKind::Line)
                out.push_back(c.Y);
        return out;
    }

private:
    void Record(TRecordedCall call)
    {
        Calls.push_back(std::move(call));
        if (OnCall)
            OnCall(Calls.back());
    }
};

namespace testjob {
// A colour map whose entry n is a distinct, non-black colour for each count n; entry 0 (the
// inside points) has its own colour.
inline const TColorMap& CountColors()
{
    static const TColorMap map = [] {
        TColorMap m{};
        m[0] = 0x400000;
        for (int i = 1; i < ColorMapSize; ++i)
            m[std::size_t(i)] = 0x800000u | TColor(i);
        return m;
    }();
    return map;
}

// A job over a plane window on a width x height image, the mapping as the image's.
inline TCalcJob Make(int width, int height, Extended left, Extended top, Extended right, Extended bottom,
                     int maxIter, TScanMode mode, TArithmetic arithmetic = arFloat80)
{
    TCalcJob job;
    job.Width = width;
    job.Height = height;
    job.MaxIter = maxIter;
    job.ColorMap = CountColors();
    job.Arithmetic = arithmetic;
    job.ScanMode = mode;
    job.FXScale = (width - 1) / (right - left);
    job.FYScale = (height - 1) / (bottom - top);
    job.FXOffset = -left * job.FXScale;
    job.FYOffset = -top * job.FYScale;
    return job;
}

// The whole set (-2, 1, 1, -1).
inline TCalcJob WholeSet(int width, int height, int maxIter, TScanMode mode)
{
    return Make(width, height, -2.0L, 1.0L, 1.0L, -1.0L, maxIter, mode);
}

// A job whose every pixel maps to the one plane point (cx, cy): the scale is so large that
// the pixel offsets vanish below the precision of cx.
inline TCalcJob SinglePoint(int width, int height, Extended cx, Extended cy, int maxIter, TScanMode mode)
{
    TCalcJob job = Make(width, height, -2.0L, 1.0L, 1.0L, -1.0L, maxIter, mode);
    job.FXScale = 1e30L;
    job.FYScale = -1e30L;
    job.FXOffset = -cx * job.FXScale;
    job.FYOffset = -cy * job.FYScale;
    return job;
}

// The escape count of a pixel as an independent reference gives it: the pixel's plane point
// through the job's mapping, then the one-point kernel.
inline int ReferenceCount(const TCalcJob& job, int x, int y)
{
    const TPixelEvaluator mapping(job.PixelJob(job.MaxIter, job.ColorMap.data()));
    return Iterate(job.Arithmetic, mapping.PlaneX(x), mapping.PlaneY(y), job.MaxIter);
}

// What each pixel should show with the job's own colour map (no colour shift): the colour of
// its count, that of index 0 inside.
inline TColor ReferenceColor(const TCalcJob& job, int x, int y)
{
    const int count = ReferenceCount(job, x, y);
    return job.ColorMap[std::size_t(count == job.MaxIter ? 0 : count)];
}

// Sum of the iteration counts over columns 0..columns-1 and rows 0..rows-1.
inline std::int64_t ReferenceIterations(const TCalcJob& job, int columns, int rows)
{
    std::int64_t total = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            total += ReferenceCount(job, x, y);
    return total;
}
} // namespace testjob

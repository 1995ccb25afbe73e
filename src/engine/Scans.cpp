// The four scan orders of TCalculatorThread.
#include "base/Prefs.h"
#include "engine/CalculatorThread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// Rounded to the nearest integer, halves to even, as decimal text.
QString RoundedText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::nearbyint(value)));
}

int PowerOfTwo(int n)
{
    return n > 0 ? 1 << std::min(n, 30) : 1;
}

const char* const Computing = "Calcul en cours... ";

// The progress shown after a row or a pass, by the progress preference: the time left (the
// last row's or pass's duration times the number still to do), a percentage, or the steps.
QString ProgressText(TDateTime started, int remaining, double percent, const QString& steps)
{
    switch (PrefProgressDisplay.load()) {
    case pdTimeLeft:
        return RoundedText((DateTime::Time() - started) * SecondsPerDay * remaining) +
               QStringLiteral("s restantes");
    case pdPercent:
        return RoundedText(percent) + QStringLiteral("%");
    case pdSteps:
        break;
    }
    return steps;
}
} // namespace

void TCalculatorThread::ComputeRow(int y, int step, int end)
{
    // One evaluator and one row buffer: rows are independent of each other, so a later
    // version may hand slices of rows to several evaluators without changing any result.
    for (int x = 0; x < end; x += step) {
        PassGate();
        FEvaluator.ComputePixel(x, y);
        FLineBuffer[x] = FColorMap[FEvaluator.FColorIndex];
    }
}

TColor TCalculatorThread::SquarePixel(int x, int y)
{
    PassGate();
    return FEvaluator.ComputeSquarePixel(x, y);
}

void TCalculatorThread::ScanDefault()
{
    const int count = FWidth + 1;
    for (int y = 0; y <= FHeight; ++y) {
        const TDateTime lineStart = DateTime::Time();
        ComputeRow(y, 1, count);
        FDocument->Synchronize([this, y, count] { FDocument->DrawLine(y, FLineBuffer.data(), count); });
        if (RefreshDue()) {
            FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
            SetStatus(QString::fromUtf8(Computing) +
                      ProgressText(lineStart, FHeight - y, FHeight > 0 ? y * 100.0 / FHeight : 100.0, QString()));
        }
        if (FStopRequested.load(std::memory_order_relaxed))
            break;
    }
}

void TCalculatorThread::ScanSkipLines()
{
    const int step = std::max(FSkipStep, 1);
    const int count = FWidth + 1;
    // Every pass runs, also after a stop: a stopped pass computes no row but still reports.
    for (int pass = 0; pass < step; ++pass) {
        const TDateTime passStart = DateTime::Time();
        for (int y = pass; y < FHeight && !FStopRequested.load(std::memory_order_relaxed); y += step) {
            ComputeRow(y, 1, count);
            FDocument->Synchronize([this, y, count] { FDocument->DrawLine(y, FLineBuffer.data(), count); });
        }
        if (RefreshDue()) {
            FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
            SetStatus(QString::fromUtf8(Computing) +
                      ProgressText(passStart, step - pass, (pass + 1) * 100.0 / step,
                                   QString::number(pass + 1) + QLatin1Char('/') + QString::number(step)));
        }
    }
}

// Coarse to fine: level i samples the grid of step 2^(levels - i) and draws each sample as a
// block. A sample of an earlier level keeps its colour from a store of that level's grid, so
// every pixel is evaluated once per run. timeLimit is in tenths of a second (0: none); the
// deadline is looked at between levels only.
void TCalculatorThread::ScanProgressive(int timeLimit, int levels)
{
    const TDateTime deadline = timeLimit == 0 ? 200000.0 : DateTime::Now() + timeLimit / 864000.0;
    int prevStep = FHeight < FWidth ? FWidth + 10 : FHeight + 10;
    std::vector<TColor> prevGrid, grid;
    int prevColumns = 0;

    for (int level = 0;; ++level) {
        const int step = PowerOfTwo(levels - level);
        const int columns = (FWidth + step - 1) / step;
        const int rows = (FHeight + step - 1) / step;
        // The last level needs no store: no level follows it.
        const bool keep = step > 1;
        if (keep)
            grid.assign(std::size_t(columns) * std::size_t(rows), 0);

        for (int y = 0, gy = 0; y < FHeight; y += step, ++gy) {
            const bool carriedRow = level > 0 && y % prevStep == 0;
            for (int x = 0; x < FWidth; x += step) {
                PassGate();
                if (FStopRequested.load(std::memory_order_relaxed))
                    return; // the row being computed is not drawn
                TColor c;
                if (carriedRow && x % prevStep == 0) {
                    c = prevGrid[std::size_t(y / prevStep) * std::size_t(prevColumns) +
                                 std::size_t(x / prevStep)];
                } else {
                    FEvaluator.ComputePixel(x, y);
                    c = FColorMap[FEvaluator.FColorIndex];
                }
                FLineBuffer[x] = c;
                if (keep)
                    grid[std::size_t(gy) * std::size_t(columns) + std::size_t(x / step)] = c;
            }
            if (step == 1)
                FDocument->Synchronize([this, y] { FDocument->DrawLine(y, FLineBuffer.data(), FWidth); });
            else
                FDocument->Synchronize(
                    [this, y, step] { FDocument->DrawBlockLine(y, step, FLineBuffer.data(), FWidth); });
            if (RefreshDue())
                FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
        }

        prevStep = step;
        prevGrid.swap(grid);
        prevColumns = columns;
        FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
        if (!(level + 1 <= levels && DateTime::Now() <= deadline))
            break;
    }
}

// Recursive square fill over the corners (x0, y0) and (x1, y1), both inclusive.
void TCalculatorThread::FillSquare(int x0, int y0, int x1, int y1)
{
    if (FStopRequested.load(std::memory_order_relaxed))
        return;

    if (x1 - x0 > 15 || y1 - y0 > 15) {
        // Sample every third pixel of the edges, top against bottom, then left against right.
        bool uniform = true;
        TColor last = 0;
        for (int x = x0; x <= x1 && uniform; x += 3) {
            const TColor top = SquarePixel(x, y0);
            last = SquarePixel(x, y1);
            uniform = top == last;
        }
        for (int y = y0; y <= y1 && uniform; y += 3) {
            const TColor left = SquarePixel(x0, y);
            last = SquarePixel(x1, y);
            uniform = left == last;
        }
        if (uniform) {
            AddSquare(x0, y0, x1, y1, last);
            const std::int64_t area = std::llabs(std::int64_t(x1 - x0) * std::int64_t(y1 - y0));
            FSquarePixels += area;
            FSquareIterations += area * FEvaluator.FLastCount;
            FUniformSquares += 1;
        } else {
            const int mx = (x0 + x1) / 2;
            const int my = (y0 + y1) / 2;
            FillSquare(x0, y0, mx, my);
            FillSquare(mx, y0, x1, my);
            FillSquare(mx, my, x1, y1);
            FillSquare(x0, my, mx, y1);
        }
    } else {
        constexpr int stride = 16;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                FBlock[(x - x0) + (y - y0) * stride] = SquarePixel(x, y);
        FDocument->Synchronize(
            [this, x0, y0, x1, y1] { FDocument->DrawBlock(x0, y0, x1, y1, FBlock, stride); });
    }

    if (RefreshDue()) {
        FlushSquares();
        FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
    }
}

void TCalculatorThread::AddSquare(int x0, int y0, int x1, int y1, TColor color)
{
    // A full queue is drawn at once instead of failing the computation.
    if (FSquareCount >= FSquareCapacity)
        FlushSquares();
    FSquares[std::size_t(FSquareCount++)] = TSquareRec{x0, y0, x1, y1, color};
}

void TCalculatorThread::FlushSquares()
{
    if (FSquareCount == 0)
        return;
    const int count = FSquareCount;
    FDocument->Synchronize([this, count] { FDocument->DrawSquares(FSquares.data(), count); });
    FSquareCount = 0;
}

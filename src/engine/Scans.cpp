// The row scans of a computation: row by row, interleaved rows, coarse to fine. Rows (or grid
// rows) are computed ahead by the pool's threads and handed to the document in order, several
// ready rows in one synchronised call; the check points (refresh, progress, stop) come between
// the rows exactly as they would with one thread.
#include "base/Prefs.h"
#include "engine/Calculation.h"
#include "engine/CalculatorThread.h"
#include "engine/PauseGate.h"

#include <algorithm>
#include <cmath>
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

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point t)
{
    return std::chrono::duration<double>(TClock::now() - t).count();
}

// The progress shown after a row or a pass, by the progress preference: the time left (the
// seconds one unit takes at the present pace times the units still to do), a percentage, or
// the steps.
QString ProgressText(double secondsPerUnit, int remaining, double percent, const QString& steps)
{
    switch (PrefProgressDisplay.load()) {
    case pdTimeLeft:
        return RoundedText(secondsPerUnit * remaining) + QStringLiteral("s restantes");
    case pdPercent:
        return RoundedText(percent) + QStringLiteral("%");
    case pdSteps:
        break;
    }
    return steps;
}

// Rows handed over in one synchronised call at most.
constexpr int MaxRowsPerCall = 256;
// Rows computed ahead of the one handed over: the pixels they may hold, and their number.
constexpr std::int64_t RowsAheadPixels = std::int64_t(1) << 22;
constexpr int MaxRowsAhead = 1024;
} // namespace

// The colour and index of the points of a progressive level's grid, kept for the next level.
struct TGridStore {
    int Columns = 0;
    std::vector<TColor> Colors;
    std::vector<TColorIndex> Indices;
    void Reset(int columns, int rows)
    {
        Columns = columns;
        Colors.assign(std::size_t(columns) * std::size_t(rows), 0);
        Indices.assign(std::size_t(columns) * std::size_t(rows), 0);
    }
};

// One row: the columns 0, Step, 2 Step, ... < End of row Y, by column into Colors and Indices.
// A grid row of a progressive level takes the points of the coarser grid from Previous and
// keeps its own in Grid.
class TCalculation::TRowTask final : public TPoolTask {
public:
    TCalculation* C = nullptr;
    int Y = 0, Step = 1, End = 0;
    bool Complete = true; // an awaited row is finished even after a stop
    const TGridStore* Previous = nullptr;
    int PreviousStep = 0;
    TGridStore* Grid = nullptr;
    int GridRow = 0;

    std::vector<TColor> Colors;
    std::vector<TColorIndex> Indices;
    std::int64_t Iterations = 0; // of the image's pixels computed
    std::int64_t Inside = 0;     // of those, the inside pixels of the image

    bool Run(TPoolWorker& w) override
    {
        TWorker& worker = static_cast<TWorker&>(w);
        Colors.resize(std::size_t(C->FWidth) + 1);
        Indices.resize(std::size_t(C->FWidth) + 1);
        Iterations = Inside = 0;
        const bool carriedRow = Previous && Y % PreviousStep == 0;
        int n = 0;
        const Extended cy = C->PlaneY(Y);
        for (int x = 0; x < End; x += Step) {
            if (carriedRow && x % PreviousStep == 0) {
                const std::size_t at = std::size_t(Y / PreviousStep) * std::size_t(Previous->Columns) +
                                       std::size_t(x / PreviousStep);
                Colors[std::size_t(x)] = Previous->Colors[at];
                Indices[std::size_t(x)] = Previous->Indices[at];
                continue;
            }
            worker.Columns[std::size_t(n)] = x;
            worker.Cx[std::size_t(n)] = C->PlaneX(x);
            worker.Cy[std::size_t(n)] = cy;
            ++n;
        }
        if (!C->Evaluate(*this, Complete, worker, n))
            return false;
        const bool imageRow = Y < C->FHeight;
        for (int i = 0; i < n; ++i) {
            const int x = worker.Columns[std::size_t(i)];
            const int count = worker.Counts[std::size_t(i)];
            const TColorIndex index = C->IndexOf(count);
            Colors[std::size_t(x)] = C->FColorMap[index];
            Indices[std::size_t(x)] = index;
            // The figures cover the image's pixels: the extra row and column are left out.
            if (imageRow && x < C->FWidth) {
                Iterations += count;
                Inside += index == 0;
            }
        }
        if (Grid) {
            const std::size_t row = std::size_t(GridRow) * std::size_t(Grid->Columns);
            for (int x = 0; x < End; x += Step) {
                Grid->Colors[row + std::size_t(x / Step)] = Colors[std::size_t(x)];
                Grid->Indices[row + std::size_t(x / Step)] = Indices[std::size_t(x)];
            }
        }
        return true;
    }
};

int TCalculation::PipeRows(int count, const TRowSetup& setup, const TRowDeliver& deliver, bool stopBefore,
                           bool* gaveUp)
{
    if (gaveUp)
        *gaveUp = false;
    if (count <= 0)
        return 0;
    // The rows in flight. With several threads, as many as a few million pixels: a thread the
    // system puts aside for a while holds up the handing over of its row, not the others'
    // work, which goes on ahead meanwhile.
    const int ahead = FThreads == 1 ? 8 : std::max(8 * FThreads + 8, int(RowsAheadPixels / (FWidth + 1)));
    const int ring = std::min({count, MaxRowsAhead, ahead});
    std::vector<std::unique_ptr<TRowTask>> tasks(static_cast<std::size_t>(ring));
    TDrainOnExit drain{*FPool};
    // Every row of the ring may be computed ahead.
    FPool->SetWindow(ring);
    for (int i = 0; i < ring; ++i) {
        tasks[std::size_t(i)] = std::make_unique<TRowTask>();
        TRowTask& t = *tasks[std::size_t(i)];
        t.C = this;
        t.Key = std::uint64_t(i);
        setup(t, i);
        FPool->Submit(t);
    }
    auto taskOf = [&](int unit) -> TRowTask& { return *tasks[std::size_t(unit % ring)]; };

    int unit = 0;
    while (unit < count) {
        if (stopBefore && Stopped())
            break;
        if (!Await(taskOf(unit))) {
            if (gaveUp)
                *gaveUp = true;
            break;
        }
        // The rows already done after it go in the same call (at most one round of the ring:
        // a slot further on holds a later row).
        int last = unit;
        const int most = std::min(MaxRowsPerCall, ring);
        while (last + 1 < count && last + 1 - unit < most && FPool->Done(taskOf(last + 1)))
            ++last;
        FL.Gate->Pass();
        int delivered = unit;
        bool goOn = true;
        Call([&] {
            for (int u = unit; u <= last; ++u) {
                if (u > unit && stopBefore && Stopped()) {
                    goOn = false;
                    break;
                }
                delivered = u + 1;
                if (!deliver(taskOf(u), u)) {
                    goOn = false;
                    break;
                }
            }
        });
        for (int u = unit; u < delivered; ++u) {
            TRowTask& t = taskOf(u);
            FPool->Release(t);
            if (u + ring < count) {
                t.Key = std::uint64_t(u + ring);
                setup(t, u + ring);
                FPool->Submit(t);
            }
        }
        unit = delivered;
        if (!goOn)
            break;
    }
    return unit;
}

void TCalculation::ScanDefault()
{
    const int columns = FWidth + 1;
    TClock::time_point paceStart = TClock::now();
    int paceRows = 0;
    // Rows 0..Height inclusive; the stop is looked at after each row.
    PipeRows(
        FHeight + 1,
        [columns](TRowTask& t, int y) {
            t.Y = y;
            t.Step = 1;
            t.End = columns;
        },
        [&](TRowTask& t, int y) {
            FTotalIterations += t.Iterations;
            FInsideCount += t.Inside;
            FDocument->DrawLine(y, t.Colors.data(), t.Indices.data(), columns);
            ++paceRows;
            if (RefreshDue()) {
                FDocument->RepaintDocument();
                const double perRow = SecondsSince(paceStart) / paceRows;
                paceStart = TClock::now();
                paceRows = 0;
                ShowStatus(
                    QString::fromUtf8(Computing) +
                    ProgressText(perRow, FHeight - y, FHeight > 0 ? y * 100.0 / FHeight : 100.0, QString()));
            }
            return !Stopped();
        },
        false, nullptr);
}

void TCalculation::ScanSkipLines()
{
    const int step = std::max(FSkipStep, 1);
    const int columns = FWidth + 1;
    // The rows in the order of the passes: 0, step, 2 step, ..., then 1, step + 1, ...
    std::vector<int> rows, lastOfPass(std::size_t(step), -1);
    for (int pass = 0; pass < step; ++pass) {
        for (int y = pass; y < FHeight; y += step)
            rows.push_back(y);
        lastOfPass[std::size_t(pass)] = int(rows.size()) - 1;
    }
    // Every pass ends with its refresh check, also after a stop (a stopped pass computes no
    // row but still reports).
    int nextPass = 0;
    TClock::time_point passStart = TClock::now();
    auto endPass = [&](int pass) {
        if (RefreshDue()) {
            FDocument->RepaintDocument();
            ShowStatus(QString::fromUtf8(Computing) +
                       ProgressText(SecondsSince(passStart), step - pass, (pass + 1) * 100.0 / step,
                                    QString::number(pass + 1) + QLatin1Char('/') + QString::number(step)));
        }
        passStart = TClock::now();
    };
    // The passes that end before the first unit (all of them when no row is to be computed)
    // and those that end with a unit.
    auto endPassesUpTo = [&](int unit) {
        while (nextPass < step && lastOfPass[std::size_t(nextPass)] <= unit)
            endPass(nextPass++);
    };
    if (lastOfPass[0] < 0)
        Call([&] { endPassesUpTo(-1); });
    PipeRows(
        int(rows.size()),
        [&rows, columns](TRowTask& t, int unit) {
            t.Y = rows[std::size_t(unit)];
            t.Step = 1;
            t.End = columns;
        },
        [&](TRowTask& t, int unit) {
            FTotalIterations += t.Iterations;
            FInsideCount += t.Inside;
            FDocument->DrawLine(t.Y, t.Colors.data(), t.Indices.data(), columns);
            endPassesUpTo(unit);
            return true;
        },
        true, nullptr);
    Call([&] {
        while (nextPass < step)
            endPass(nextPass++);
    });
}

// Coarse to fine: level i samples the grid of step 2^(levels - i) and draws each sample as a
// block. A sample of an earlier level keeps its colour from a store of that level's grid, so
// every pixel is evaluated once per run. timeLimit is in tenths of a second (0: none); the
// deadline is looked at between levels only. A stop ends the scan before the next row.
void TCalculation::ScanProgressive(int timeLimit, int levels)
{
    const bool limited = timeLimit != 0;
    const TClock::time_point deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                                            std::chrono::duration<double>(timeLimit / 10.0));
    int prevStep = FHeight < FWidth ? FWidth + 10 : FHeight + 10;
    TGridStore previous, grid;

    for (int level = 0;; ++level) {
        const int step = PowerOfTwo(levels - level);
        const int columns = (FWidth + step - 1) / step;
        const int rows = (FHeight + step - 1) / step;
        // The last level needs no store: no level follows it.
        const bool keep = step > 1;
        if (keep)
            grid.Reset(columns, rows);
        bool gaveUp = false;
        const int delivered = PipeRows(
            rows,
            [&, step, keep, level](TRowTask& t, int gridRow) {
                t.Y = gridRow * step;
                t.Step = step;
                t.End = FWidth;
                t.Complete = false;
                t.Previous = level > 0 ? &previous : nullptr;
                t.PreviousStep = prevStep;
                t.Grid = keep ? &grid : nullptr;
                t.GridRow = gridRow;
            },
            [&, step](TRowTask& t, int) {
                FTotalIterations += t.Iterations;
                FInsideCount += t.Inside;
                if (step == 1)
                    FDocument->DrawLine(t.Y, t.Colors.data(), t.Indices.data(), FWidth);
                else
                    FDocument->DrawBlockLine(t.Y, step, t.Colors.data(), t.Indices.data(), FWidth);
                if (RefreshDue())
                    FDocument->RepaintDocument();
                return true;
            },
            true, &gaveUp);
        if (delivered < rows)
            return; // stopped: the row being computed is not drawn
        prevStep = step;
        previous.Colors.swap(grid.Colors);
        previous.Indices.swap(grid.Indices);
        previous.Columns = grid.Columns;
        Call([this] { FDocument->RepaintDocument(); });
        if (!(level + 1 <= levels && (!limited || TClock::now() <= deadline)))
            break;
    }
}

// The row scans of a computation: row by row, interleaved rows, coarse to fine. Rows (or grid
// rows) are computed ahead by the pool's threads and handed to the document in order, several
// ready rows in one synchronised call; the check points (refresh, progress, stop) come between
// the rows exactly as they would with one thread.
#include "base/Prefs.h"
#include "engine/CalcJob.h"
#include "engine/Calculation.h"
#include "engine/PauseGate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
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
// Units (rows, or grid rows of a progressive level) computed ahead of the one handed over: the
// points their results may hold, and their number. Enough for a whole image of a few million
// pixels, so that the threads compute the finest level of a progressive scan while the
// coarse ones are drawn.
constexpr std::int64_t PointsAhead = std::int64_t(1) << 23;
constexpr int MaxUnitsAhead = 8192;
// Grid rows of a progressive level in one task at most.
constexpr int MaxRowsPerUnit = 64;
} // namespace

// The points of a progressive scan's coarse levels (all but the finest, whose points no level
// takes again) at half resolution: point (x, y), both even, at (x / 2, y / 2). Each point is
// written once, by the task that computes it; a finer grid row takes the points of the coarser
// grid from here once every task that computed them is done (its own task when it can, the
// coordinator otherwise when the row is handed over).
struct TProgressiveGrid {
    struct TLevel {
        int Step = 1, Columns = 0, Rows = 0, RowsPerUnit = 1, Units = 0, FirstUnit = 0;
    };
    std::vector<TLevel> Levels;
    std::size_t Columns = 0;
    // Left as allocated (a point is read only once its task has written it): the computing
    // threads touch the memory first, not the coordinator before they start.
    std::unique_ptr<TColor[]> Colors;
    std::unique_ptr<TColorIndex[]> Indices;
    std::unique_ptr<TColorFraction[]> Fractions; // continuous colouring only
    // By unit: computed, its points kept here.
    std::unique_ptr<std::atomic<bool>[]> Done;

    void Reset(int width, int height, bool fractions, int units)
    {
        Columns = std::size_t(width + 1) / 2;
        const std::size_t n = Columns * (std::size_t(height + 1) / 2);
        Colors.reset(new TColor[n]);
        Indices.reset(new TColorIndex[n]);
        Fractions.reset(fractions ? new TColorFraction[n] : nullptr);
        Done = std::make_unique<std::atomic<bool>[]>(std::size_t(units));
    }
    std::size_t At(int x, int y) const { return std::size_t(y / 2) * Columns + std::size_t(x / 2); }
    // Whether every task that computed a point of row y in a level coarser than `level` is done.
    bool SourcesDone(int level, int y) const
    {
        for (int l = 0; l < level; ++l) {
            const TLevel& c = Levels[std::size_t(l)];
            if (y % c.Step == 0 &&
                !Done[std::size_t(c.FirstUnit + y / c.Step / c.RowsPerUnit)].load(std::memory_order_acquire))
                return false;
        }
        return true;
    }
};

// Rows Y, Y + Step, ... (Rows of them; one but in the progressive scan): the columns 0, Step,
// 2 Step, ... < End of each, by column into Colors and Indices, row r from r * (Width + 1) on. A
// grid row of a progressive level leaves out the points of the coarser grid (a row of that
// grid, every PreviousStep-th column): they are taken from the scan's grid (Carry), by the task
// itself when the coarser tasks are done by then, otherwise when the row is handed over, so the
// row can be computed before the coarser level is complete.
class TCalculation::TRowTask final : public TPoolTask {
public:
    TCalculation* C = nullptr;
    int Y = 0, Step = 1, End = 0;
    int Rows = 1;
    bool Complete = true; // an awaited row is finished even after a stop
    int PreviousStep = 0; // the coarser grid's step (0: none)
    // Progressive: the scan's grid, the level and the unit's number (null: rows of their own).
    TProgressiveGrid* Grid = nullptr;
    int Level = 0, Unit = 0;
    std::uint64_t CarriedRows = 0; // the rows whose coarser points the task took (bit r)

    std::vector<TColor> Colors;
    std::vector<TColorIndex> Indices;
    std::vector<TColorFraction> Fractions; // continuous colouring only
    std::int64_t Iterations = 0;           // of the image's pixels computed
    std::int64_t Inside = 0;               // of those, the inside pixels of the image
    // The same, row by row (progressive units of several rows).
    std::array<std::int64_t, MaxRowsPerUnit> RowIterations{}, RowInside{};

    int RowY(int r) const { return Y + r * Step; }
    bool Carried(int r) const { return PreviousStep > 0 && RowY(r) % PreviousStep == 0; }
    std::size_t Offset(int r) const { return std::size_t(r) * (std::size_t(C->FWidth) + 1); }
    const TColor* RowColors(int r) const { return Colors.data() + Offset(r); }
    const TColorIndex* RowIndices(int r) const { return Indices.data() + Offset(r); }
    const TColorFraction* RowFractions(int r) const { return Fractions.data() + Offset(r); }

    bool Run(TPoolWorker& w) override
    {
        TWorker& worker = static_cast<TWorker&>(w);
        const bool continuous = C->Continuous();
        Colors.resize(Offset(Rows));
        Indices.resize(Offset(Rows));
        Fractions.resize(continuous ? Offset(Rows) : 0);
        Iterations = Inside = 0;
        std::fill_n(RowIterations.begin(), Rows, 0);
        std::fill_n(RowInside.begin(), Rows, 0);
        // Every point of the rows in one span (the worker's buffers hold Width + 1 points, and
        // the rows of a task no more).
        int n = 0;
        for (int r = 0; r < Rows; ++r) {
            const bool carriedRow = Carried(r);
            const Extended cy = C->PlaneY(RowY(r));
            for (int x = 0; x < End; x += Step) {
                if (carriedRow && x % PreviousStep == 0)
                    continue;
                worker.Columns[std::size_t(n)] = int(Offset(r)) + x;
                worker.Cx[std::size_t(n)] = C->PlaneX(x);
                worker.Cy[std::size_t(n)] = cy;
                ++n;
            }
        }
        if (!C->Evaluate(*this, Complete, worker, n))
            return false;
        if (continuous)
            BlendedCountColors(C->FColorMap.data(), worker.Counts.data(), worker.Fractions.data(), n,
                               C->FMaxIter, worker.Blended.data());
        const std::size_t line = std::size_t(C->FWidth) + 1;
        for (int i = 0; i < n; ++i) {
            const std::size_t at = std::size_t(worker.Columns[std::size_t(i)]);
            const int r = int(at / line), x = int(at % line);
            const int count = worker.Counts[std::size_t(i)];
            const TColorIndex index = C->IndexOf(count);
            Indices[at] = index;
            if (continuous) {
                Fractions[at] = worker.Fractions[std::size_t(i)];
                Colors[at] = worker.Blended[std::size_t(i)];
            } else {
                Colors[at] = C->FColorMap[index];
            }
            // The figures cover the image's pixels: the extra row and column are left out.
            if (RowY(r) < C->FHeight && x < C->FWidth) {
                RowIterations[std::size_t(r)] += count;
                RowInside[std::size_t(r)] += index == 0;
            }
        }
        for (int r = 0; r < Rows; ++r) {
            Iterations += RowIterations[std::size_t(r)];
            Inside += RowInside[std::size_t(r)];
        }
        CarriedRows = 0;
        if (Grid) {
            // The points of a coarse level are kept for the finer ones; then the coarser
            // points of this unit's rows are taken, where their tasks are done.
            if (Step > 1)
                for (int i = 0; i < n; ++i) {
                    const std::size_t at = std::size_t(worker.Columns[std::size_t(i)]);
                    const int r = int(at / line), x = int(at % line);
                    const std::size_t to = Grid->At(x, RowY(r));
                    Grid->Colors[to] = Colors[at];
                    Grid->Indices[to] = Indices[at];
                    if (continuous)
                        Grid->Fractions[to] = Fractions[at];
                }
            for (int r = 0; r < Rows; ++r)
                if (Carried(r) && Grid->SourcesDone(Level, RowY(r))) {
                    Carry(r);
                    CarriedRows |= std::uint64_t(1) << r;
                }
            Grid->Done[std::size_t(Unit)].store(true, std::memory_order_release);
        }
        return true;
    }

    // Row r takes the points of the coarser grid, unless it has them already.
    void CarryOnce(int r)
    {
        if (Carried(r) && !(CarriedRows >> r & 1))
            Carry(r);
    }

private:
    void Carry(int r)
    {
        const std::size_t to = Offset(r);
        const int y = RowY(r);
        for (int x = 0; x < End; x += PreviousStep) {
            const std::size_t from = Grid->At(x, y);
            Colors[to + std::size_t(x)] = Grid->Colors[from];
            Indices[to + std::size_t(x)] = Grid->Indices[from];
            if (!Fractions.empty())
                Fractions[to + std::size_t(x)] = Grid->Fractions[from];
        }
    }
};

int TCalculation::PipeRows(int count, const TRowSetup& setup, const TRowDeliver& deliver, bool stopBefore)
{
    if (count <= 0)
        return 0;
    // The units in flight. With several threads, as many as hold a few million points, and a
    // few for each thread however wide the rows: a thread the system puts aside for a while
    // holds up the handing over of its unit, not the others' work, which goes on ahead
    // meanwhile. With one, the unit awaited only (nobody computes ahead).
    const int slotCount = std::min(count, FThreads == 1 ? 8 : MaxUnitsAhead);
    const std::int64_t most = FThreads == 1 ? 0 : PointsAhead;
    const int fewest = FThreads == 1 ? 1 : 4 * FThreads;
    std::vector<std::unique_ptr<TRowTask>> tasks(static_cast<std::size_t>(slotCount));
    for (auto& task : tasks) {
        task = std::make_unique<TRowTask>();
        task->C = this;
    }
    TDrainOnExit drain{*FPool};
    FPool->SetWindow(slotCount);
    auto taskOf = [&](int unit) -> TRowTask& { return *tasks[std::size_t(unit % slotCount)]; };
    // The points the results of a unit hold.
    auto pointsOf = [](const TRowTask& t) { return std::int64_t(t.Offset(t.Rows)); };
    int submitted = 0;
    std::int64_t held = 0; // by the units submitted and not handed over
    std::vector<TPoolTask*> batch;
    batch.reserve(std::size_t(slotCount));
    // Submits the next units while they fit (the first few after `unit` always).
    auto submitFrom = [&](int unit) {
        batch.clear();
        while (submitted < count && submitted - unit < slotCount) {
            TRowTask& t = taskOf(submitted);
            setup(t, submitted);
            const std::int64_t points = pointsOf(t);
            if (submitted - unit >= fewest && held + points > most)
                break;
            held += points;
            t.Key = std::uint64_t(submitted);
            batch.push_back(&t);
            ++submitted;
        }
        FPool->Submit(batch);
    };
    submitFrom(0);

    int unit = 0;
    while (unit < count) {
        if (stopBefore && Stopped())
            break;
        if (!Await(taskOf(unit)))
            break; // it gave up (a stop)
        // The units already done after it go in the same call (at most one round of the
        // slots: a slot further on holds a later unit).
        int last = unit;
        const int callMost = std::min(MaxRowsPerCall, slotCount);
        while (last + 1 < submitted && last + 1 - unit < callMost && FPool->Done(taskOf(last + 1)))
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
        batch.clear();
        for (int u = unit; u < delivered; ++u)
            batch.push_back(&taskOf(u));
        FPool->Release(batch);
        for (int u = unit; u < delivered; ++u) {
            TRowTask& t = taskOf(u);
            held -= pointsOf(t);
            // The results of a grid row of several rows go when the slot has a next unit: that
            // is most likely a single row.
            if (t.Rows > 1 && u + slotCount < count) {
                std::vector<TColor>().swap(t.Colors);
                std::vector<TColorIndex>().swap(t.Indices);
                std::vector<TColorFraction>().swap(t.Fractions);
            }
        }
        unit = delivered;
        if (!goOn)
            break;
        submitFrom(unit);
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
            if (FContinuous)
                FDocument->DrawFractionLine(y, t.Fractions.data(), columns);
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
        false);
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
            if (FContinuous)
                FDocument->DrawFractionLine(t.Y, t.Fractions.data(), columns);
            endPassesUpTo(unit);
            return true;
        },
        true);
    Call([&] {
        while (nextPass < step)
            endPass(nextPass++);
    });
}

// Coarse to fine: level i samples the grid of step 2^(levels - i) and draws each sample as a
// block. A sample of an earlier level keeps its colour from a store of that level's grid, so
// every pixel is evaluated once per run. timeLimit is in tenths of a second (0: none); the
// deadline is looked at between levels only. A stop ends the scan before the next row.
//
// The grid rows of all the levels go through one pipe, in order: the threads compute the rows
// of the next levels while the current one is handed over and drawn, and a finer row takes the
// coarser points when it is handed over, once their level is complete. The calls reach the
// document in the order of one thread.
void TCalculation::ScanProgressive(int timeLimit, int levels)
{
    const bool limited = timeLimit != 0;
    const TClock::time_point deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                                            std::chrono::duration<double>(timeLimit / 10.0));
    // Whether the scan goes on after the level just ended.
    auto goOnAfter = [&](int level) {
        return level + 1 <= levels && (!limited || TClock::now() <= deadline);
    };
    const int levelCount = levels + 1;
    // A level's grid rows go in units of a few rows, as many as fill a row of the image: the
    // coarse levels are then a few tasks, not hundreds of tiny ones.
    TProgressiveGrid grid;
    grid.Levels.resize(static_cast<std::size_t>(levelCount));
    int units = 0;
    for (int level = 0; level < levelCount; ++level) {
        TProgressiveGrid::TLevel& l = grid.Levels[std::size_t(level)];
        l.Step = PowerOfTwo(levels - level);
        l.Columns = (FWidth + l.Step - 1) / l.Step;
        l.Rows = (FHeight + l.Step - 1) / l.Step;
        l.RowsPerUnit = std::clamp((FWidth + 1) / std::max(l.Columns, 1), 1, MaxRowsPerUnit);
        l.Units = (l.Rows + l.RowsPerUnit - 1) / l.RowsPerUnit;
        l.FirstUnit = units;
        units += l.Units;
    }
    if (units == 0) {
        // No row at all: each level still ends with its repaint.
        for (int level = 0;; ++level) {
            Call([this] { FDocument->RepaintDocument(); });
            if (!goOnAfter(level))
                return;
        }
    }
    // unit -> level
    std::vector<int> levelOf(static_cast<std::size_t>(units));
    for (int level = 0; level < levelCount; ++level)
        for (int u = 0; u < grid.Levels[std::size_t(level)].Units; ++u)
            levelOf[std::size_t(grid.Levels[std::size_t(level)].FirstUnit + u)] = level;
    // The points of the coarse levels, kept for the finer ones (none with a single level).
    if (levelCount > 1)
        grid.Reset(FWidth, FHeight, FContinuous, units);
    const auto& ls = grid.Levels;

    PipeRows(
        units,
        [&](TRowTask& t, int unit) {
            const int level = levelOf[std::size_t(unit)];
            const TProgressiveGrid::TLevel& l = ls[std::size_t(level)];
            const int firstRow = (unit - l.FirstUnit) * l.RowsPerUnit;
            t.Y = firstRow * l.Step;
            t.Rows = std::min(l.RowsPerUnit, l.Rows - firstRow);
            t.Step = l.Step;
            t.End = FWidth;
            t.Complete = false;
            t.PreviousStep = level > 0 ? ls[std::size_t(level - 1)].Step : 0;
            t.Grid = levelCount > 1 ? &grid : nullptr;
            t.Level = level;
            t.Unit = unit;
        },
        [&](TRowTask& t, int unit) {
            const int level = levelOf[std::size_t(unit)];
            const TProgressiveGrid::TLevel& l = ls[std::size_t(level)];
            const int firstRow = (unit - l.FirstUnit) * l.RowsPerUnit;
            for (int r = 0; r < t.Rows; ++r) {
                // The stop is looked at before each row, as for rows in units of their own.
                if (r > 0 && Stopped())
                    return false;
                FTotalIterations += t.RowIterations[std::size_t(r)];
                FInsideCount += t.RowInside[std::size_t(r)];
                t.CarryOnce(r);
                if (l.Step == 1)
                    FDocument->DrawLine(t.RowY(r), t.RowColors(r), t.RowIndices(r), FWidth);
                else
                    FDocument->DrawBlockLine(t.RowY(r), l.Step, t.RowColors(r), t.RowIndices(r), FWidth);
                if (FContinuous && l.Step == 1)
                    FDocument->DrawFractionLine(t.RowY(r), t.RowFractions(r), FWidth);
                else if (FContinuous)
                    FDocument->DrawFractionBlockLine(t.RowY(r), l.Step, t.RowFractions(r), FWidth);
                if (RefreshDue())
                    FDocument->RepaintDocument();
            }
            if (firstRow + t.Rows == l.Rows) {
                // The level is complete.
                FDocument->RepaintDocument();
                return goOnAfter(level);
            }
            return true;
        },
        true);
}

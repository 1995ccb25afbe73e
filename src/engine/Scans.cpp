// The row scans of a computation: row by row, interleaved rows, coarse to fine. Rows (or grid
// rows) are computed ahead by the pool's threads and handed to the document in order, several
// ready rows in one synchronised call; the check points (refresh, progress, stop) come between
// the rows exactly as they would with one thread.
#include "base/Prefs.h"
#include "engine/CalcJob.h"
#include "engine/Calculation.h"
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
// Grid rows of a progressive level in one task at most.
constexpr int MaxRowsPerUnit = 64;
} // namespace

// The colour and index of the points of a progressive level's grid, kept for the next level.
struct TGridStore {
    int Columns = 0;
    std::vector<TColor> Colors;
    std::vector<TColorIndex> Indices;
    std::vector<TColorFraction> Fractions; // continuous colouring only
    void Reset(int columns, int rows, bool fractions)
    {
        Columns = columns;
        Colors.assign(std::size_t(columns) * std::size_t(rows), 0);
        Indices.assign(std::size_t(columns) * std::size_t(rows), 0);
        Fractions.assign(fractions ? std::size_t(columns) * std::size_t(rows) : 0, ColorFractionZero);
    }
};

// Rows Y, Y + Step, ... (Rows of them; one but in the progressive scan): the columns 0, Step,
// 2 Step, ... < End of each, by column into Colors and Indices, row r from r * (Width + 1) on. A
// grid row of a progressive level leaves out the points of the coarser grid (a row of that
// grid, every PreviousStep-th column): they are taken from that grid's store when the row is
// handed over (CarryFrom), so the row can be computed before the coarser level is complete.
class TCalculation::TRowTask final : public TPoolTask {
public:
    TCalculation* C = nullptr;
    int Y = 0, Step = 1, End = 0;
    int Rows = 1;
    bool Complete = true; // an awaited row is finished even after a stop
    int PreviousStep = 0; // the coarser grid's step (0: none)

    std::vector<TColor> Colors;
    std::vector<TColorIndex> Indices;
    std::vector<TColorFraction> Fractions; // continuous colouring only
    std::int64_t Iterations = 0;           // of the image's pixels computed
    std::int64_t Inside = 0;               // of those, the inside pixels of the image
    // The same, row by row (progressive units of several rows).
    std::vector<std::int64_t> RowIterations, RowInside;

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
        RowIterations.assign(std::size_t(Rows), 0);
        RowInside.assign(std::size_t(Rows), 0);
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
        return true;
    }

    // The points of the coarser grid in row r, from its store (complete once its level is
    // handed over).
    void CarryFrom(const TGridStore& previous, int r)
    {
        if (!Carried(r))
            return;
        const std::size_t from = std::size_t(RowY(r) / PreviousStep) * std::size_t(previous.Columns);
        const std::size_t to = Offset(r);
        for (int x = 0; x < End; x += PreviousStep) {
            Colors[to + std::size_t(x)] = previous.Colors[from + std::size_t(x / PreviousStep)];
            Indices[to + std::size_t(x)] = previous.Indices[from + std::size_t(x / PreviousStep)];
            if (!Fractions.empty())
                Fractions[to + std::size_t(x)] = previous.Fractions[from + std::size_t(x / PreviousStep)];
        }
    }
    // Keeps the points of row r in its level's grid store, as grid row gridRow.
    void KeepIn(TGridStore& grid, int r, int gridRow) const
    {
        const std::size_t to = std::size_t(gridRow) * std::size_t(grid.Columns);
        const std::size_t from = Offset(r);
        for (int x = 0; x < End; x += Step) {
            grid.Colors[to + std::size_t(x / Step)] = Colors[from + std::size_t(x)];
            grid.Indices[to + std::size_t(x / Step)] = Indices[from + std::size_t(x)];
            if (!Fractions.empty())
                grid.Fractions[to + std::size_t(x / Step)] = Fractions[from + std::size_t(x)];
        }
    }
};

int TCalculation::PipeRows(int count, const TRowSetup& setup, const TRowDeliver& deliver, bool stopBefore)
{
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
        if (!Await(taskOf(unit)))
            break; // it gave up (a stop)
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
    struct TLevel {
        int Step = 1, Columns = 0, Rows = 0, RowsPerUnit = 1, Units = 0, FirstUnit = 0;
    };
    std::vector<TLevel> ls(static_cast<std::size_t>(levelCount));
    int units = 0;
    for (int level = 0; level < levelCount; ++level) {
        TLevel& l = ls[std::size_t(level)];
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
        for (int u = 0; u < ls[std::size_t(level)].Units; ++u)
            levelOf[std::size_t(ls[std::size_t(level)].FirstUnit + u)] = level;
    // The grid store of each level (the last needs none: no level follows it), filled as its
    // rows are handed over, freed once the next level is complete.
    std::vector<TGridStore> stores(static_cast<std::size_t>(levelCount));

    PipeRows(
        units,
        [&](TRowTask& t, int unit) {
            const int level = levelOf[std::size_t(unit)];
            const TLevel& l = ls[std::size_t(level)];
            const int firstRow = (unit - l.FirstUnit) * l.RowsPerUnit;
            t.Y = firstRow * l.Step;
            t.Rows = std::min(l.RowsPerUnit, l.Rows - firstRow);
            t.Step = l.Step;
            t.End = FWidth;
            t.Complete = false;
            t.PreviousStep = level > 0 ? ls[std::size_t(level - 1)].Step : 0;
        },
        [&](TRowTask& t, int unit) {
            const int level = levelOf[std::size_t(unit)];
            const TLevel& l = ls[std::size_t(level)];
            const int firstRow = (unit - l.FirstUnit) * l.RowsPerUnit;
            if (firstRow == 0) {
                if (l.Step > 1)
                    stores[std::size_t(level)].Reset(l.Columns, l.Rows, FContinuous);
                if (level > 1)
                    stores[std::size_t(level - 2)] = TGridStore();
            }
            for (int r = 0; r < t.Rows; ++r) {
                // The stop is looked at before each row, as for rows in units of their own.
                if (r > 0 && Stopped())
                    return false;
                FTotalIterations += t.RowIterations[std::size_t(r)];
                FInsideCount += t.RowInside[std::size_t(r)];
                if (level > 0)
                    t.CarryFrom(stores[std::size_t(level - 1)], r);
                if (l.Step > 1)
                    t.KeepIn(stores[std::size_t(level)], r, firstRow + r);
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

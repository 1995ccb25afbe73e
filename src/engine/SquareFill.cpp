// The recursive square fill. A region whose sampled border is uniform is queued as one square;
// otherwise it is cut into four quarters, and small regions are computed pixel by pixel.
//
// The regions are computed as tasks: a task computes a subtree of regions and records what a
// single thread would do there, in order (enter a region, draw a block, queue a square, go into
// a quarter computed by another task, leave the region and look at the refresh clock). Quarters
// of large regions are tasks of their own, computed by any thread. The coordinator replays the
// records depth first, as one thread would fill, so every call reaches the document in the
// same order; a stop is looked at when a region is entered, as one thread would.
//
// The pixels the fill computes and draws are marked; a square drawn later leaves them alone.
// Whichever of a square and a block sharing an edge is drawn first, the computed pixels stay,
// so the final image does not depend on when the queued squares are drawn.
#include "engine/CalcJob.h"
#include "engine/Calculation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
// What one thread does in the fill, in order.
struct TFillEvent {
    enum TKind : std::uint8_t { feBegin, feEnd, feBlock, feSquare, feChild, feProbes };
    TKind Kind = feBegin;
    TColorIndex Index = 0;                       // square: its colour index
    TColorFraction Fraction = ColorFractionZero; // square: its fraction (continuous colouring)
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;          // block, square: the region
    // begin: the position of its end; block: where its pixels start; child: the task's number;
    // probes: where its samples start
    int Ref = 0;
    TColor Color = 0; // square: its colour
    // square: last count; probes: the number of samples; block: where its rows' figures start
    std::int64_t Value = 0;
};

// A border sample the fill looked at, with its count.
struct TProbe {
    int X = 0, Y = 0, Count = 0;
};

// The bits set in a word (without the processor's own instruction, which the build does not
// assume).
int BitCount(std::uint32_t v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return int((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

constexpr int MaxPathDepth = 31; // two bits of the key per level
// Regions computed ahead of the one handed over, for each thread: at least FillTasksAhead, and
// up to MaxFillTasksAhead while their pixels stay within FillPixelsAhead. A region whose orbits
// are long holds up the handing over; the others are computed meanwhile, up to that bound.
constexpr int FillTasksAhead = 4;
constexpr int MaxFillTasksAhead = 16;
constexpr std::int64_t FillPixelsAhead = std::int64_t(1) << 22;
} // namespace

// The figures of one row of a computed block: the sum of its counts and its inside pixels
// (column x0 + i as bit i).
struct TCalculation::TBlockRow {
    std::int64_t Iterations = 0;
    std::uint32_t Inside = 0;
};

class TCalculation::TFillTask final : public TPoolTask {
public:
    TCalculation* C = nullptr;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int Depth = 0;
    std::uint64_t Path = 0; // the quarters taken from the whole image, two bits each

    std::vector<TFillEvent> Events;
    std::vector<TColor> Colors; // the blocks' pixels, row by row
    std::vector<TColorIndex> Indices;
    std::vector<TColorFraction> Fractions; // continuous colouring: the blocks' fractions
    std::vector<int> Counts;               // the blocks' counts, beside their colours
    std::vector<TBlockRow> BlockRows;      // the blocks' rows, in order
    std::vector<TProbe> Probes;
    std::vector<std::unique_ptr<TFillTask>> Children;

    void Place(TCalculation* calc, int x0, int y0, int x1, int y1, int depth, std::uint64_t path)
    {
        C = calc;
        X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
        Depth = depth;
        Path = path;
        Key = path << (2 * (MaxPathDepth - depth));
    }

    bool Run(TPoolWorker& w) override
    {
        Clear();
        TWorker& worker = static_cast<TWorker&>(w);
        if (Fill(worker, X0, Y0, X1, Y1, Depth, Path, true) == frGiveUp) {
            Clear();
            return false;
        }
        // The quarters handed to other threads start once this task is complete.
        std::vector<TPoolTask*> children;
        children.reserve(Children.size());
        for (auto& child : Children)
            children.push_back(child.get());
        C->FPool->Submit(children);
        return true;
    }

    // Frees what has been handed over.
    void ReleaseResults()
    {
        std::vector<TFillEvent>().swap(Events);
        std::vector<TColor>().swap(Colors);
        std::vector<TColorIndex>().swap(Indices);
        std::vector<TColorFraction>().swap(Fractions);
        std::vector<int>().swap(Counts);
        std::vector<TBlockRow>().swap(BlockRows);
        std::vector<TProbe>().swap(Probes);
    }

private:
    enum TResult { frDone, frSkipped, frGiveUp };

    void Clear()
    {
        Events.clear();
        Colors.clear();
        Indices.clear();
        Fractions.clear();
        Counts.clear();
        BlockRows.clear();
        Probes.clear();
        Children.clear();
    }

    // After a stop a region returns at once, as with one thread; a task nobody waits for gives
    // up instead, and the region the coordinator has already entered goes on.
    TResult Entry(const TWorker& worker, bool root) const
    {
        if (C->FPool->Aborting().load())
            return frGiveUp;
        if (!C->Stopped())
            return frDone;
        if (root)
            return worker.Coordinator && Awaited.load() ? frDone : frGiveUp;
        return Awaited.load() ? frSkipped : frGiveUp;
    }

    TResult Fill(TWorker& worker, int x0, int y0, int x1, int y1, int depth, std::uint64_t path, bool root)
    {
        const TResult entry = Entry(worker, root);
        if (entry != frDone)
            return entry;
        const std::size_t begin = Events.size();
        Events.push_back({TFillEvent::feBegin});

        if (x1 - x0 > 15 || y1 - y0 > 15) {
            // Every third pixel of the edges, top against bottom, then left against right, up
            // to the first pair that differs. The pairs are computed a few at a time, more at
            // each round; only those looked at count.
            bool uniform = true;
            int lastCount = 0;
            TColor last = 0;
            TColorFraction lastFraction = ColorFractionZero;
            const bool continuous = C->Continuous();
            // The colour a sample is drawn in, so that a square is uniform only in colour.
            auto colorOf = [&](int i) {
                const int count = worker.Counts[std::size_t(i)];
                return continuous ? C->ColorOf(C->IndexOf(count), worker.Fractions[std::size_t(i)])
                                  : C->FColorMap[C->IndexOf(count)];
            };
            auto pairs = [&](bool horizontal) -> bool {
                const int from = horizontal ? x0 : y0, to = horizontal ? x1 : y1;
                int batch = 1;
                for (int p = from; p <= to && uniform;) {
                    int n = 0;
                    for (int q = p; q <= to && n < 2 * batch; q += 3, n += 2) {
                        const int ax = horizontal ? q : x0, ay = horizontal ? y0 : q;
                        const int bx = horizontal ? q : x1, by = horizontal ? y1 : q;
                        worker.Cx[std::size_t(n)] = C->PlaneX(ax);
                        worker.Cy[std::size_t(n)] = C->PlaneY(ay);
                        worker.Cx[std::size_t(n + 1)] = C->PlaneX(bx);
                        worker.Cy[std::size_t(n + 1)] = C->PlaneY(by);
                    }
                    if (!C->Evaluate(*this, true, worker, n))
                        return false;
                    for (int i = 0; i < n && uniform; i += 2, p += 3) {
                        const int a = worker.Counts[std::size_t(i)], b = worker.Counts[std::size_t(i + 1)];
                        Probes.push_back({horizontal ? p : x0, horizontal ? y0 : p, a});
                        Probes.push_back({horizontal ? p : x1, horizontal ? y1 : p, b});
                        lastCount = b;
                        last = colorOf(i + 1);
                        if (continuous)
                            lastFraction = worker.Fractions[std::size_t(i + 1)];
                        uniform = colorOf(i) == last;
                    }
                    batch = std::min(batch * 2, 16);
                }
                return true;
            };
            const std::size_t firstProbe = Probes.size();
            if (!pairs(true) || (uniform && !pairs(false)))
                return frGiveUp;
            TFillEvent probes{TFillEvent::feProbes};
            probes.Ref = int(firstProbe);
            probes.Value = std::int64_t(Probes.size() - firstProbe);
            Events.push_back(probes);
            if (uniform) {
                TFillEvent e{TFillEvent::feSquare};
                e.X0 = x0, e.Y0 = y0, e.X1 = x1, e.Y1 = y1;
                e.Color = last;
                e.Index = C->IndexOf(lastCount);
                e.Fraction = lastFraction;
                e.Value = lastCount;
                Events.push_back(e);
            } else {
                const int mx = (x0 + x1) / 2;
                const int my = (y0 + y1) / 2;
                const int quarters[4][4] = {
                    {x0, y0, mx, my}, {mx, y0, x1, my}, {mx, my, x1, y1}, {x0, my, mx, y1}};
                const bool spawn =
                    std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > C->FSpawnArea && depth + 1 < MaxPathDepth;
                for (int i = 0; i < 4; ++i) {
                    const int* q = quarters[i];
                    const std::uint64_t childPath = path * 4 + std::uint64_t(i);
                    if (spawn) {
                        const TResult e = Entry(worker, false);
                        if (e == frGiveUp)
                            return frGiveUp;
                        if (e == frSkipped)
                            continue;
                        auto child = std::make_unique<TFillTask>();
                        child->Place(C, q[0], q[1], q[2], q[3], depth + 1, childPath);
                        TFillEvent ev{TFillEvent::feChild};
                        ev.Ref = int(Children.size());
                        Events.push_back(ev);
                        Children.push_back(std::move(child));
                    } else if (Fill(worker, q[0], q[1], q[2], q[3], depth + 1, childPath, false) ==
                               frGiveUp) {
                        return frGiveUp;
                    }
                }
            }
        } else {
            // Every pixel of a small region, borders included.
            int n = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x, ++n) {
                    worker.Cx[std::size_t(n)] = C->PlaneX(x);
                    worker.Cy[std::size_t(n)] = C->PlaneY(y);
                }
            if (!C->Evaluate(*this, true, worker, n))
                return frGiveUp;
            TFillEvent e{TFillEvent::feBlock};
            e.X0 = x0, e.Y0 = y0, e.X1 = x1, e.Y1 = y1;
            e.Ref = int(Colors.size());
            e.Value = std::int64_t(BlockRows.size());
            const int columns = x1 - x0 + 1;
            for (int i = 0; i < n; ++i) {
                const int count = worker.Counts[std::size_t(i)];
                const TColorIndex index = C->IndexOf(count);
                const int column = i % columns;
                if (column == 0)
                    BlockRows.push_back({});
                BlockRows.back().Iterations += count;
                BlockRows.back().Inside |= std::uint32_t(index == 0) << column;
                Counts.push_back(count);
                Indices.push_back(index);
                if (C->Continuous()) {
                    const TColorFraction fraction = worker.Fractions[std::size_t(i)];
                    Fractions.push_back(fraction);
                    Colors.push_back(C->ColorOf(index, fraction));
                } else {
                    Colors.push_back(C->FColorMap[index]);
                }
            }
            Events.push_back(e);
        }
        Events[begin].Ref = int(Events.size());
        Events.push_back({TFillEvent::feEnd});
        return frDone;
    }
};

void TCalculation::ScanRecursive()
{
    // The queue is allocated once; the fill itself allocates nothing but its records.
    FSquares.assign(std::size_t(FSquareCapacity), TSquareRec{});
    FSquareCount = 0;
    FComputed.Reset(FWidth, FHeight);
    FCounted.Reset(FWidth, FHeight);
    FSpawnArea = std::max<std::int64_t>(32 * 32, std::int64_t(FWidth + 1) * (FHeight + 1) / (16 * FThreads));

    auto root = std::make_unique<TFillTask>();
    root->Place(this, 0, 0, FWidth, FHeight, 0, 0);
    TDrainOnExit drain{*FPool};
    const std::int64_t byPixels = FillPixelsAhead / std::max<std::int64_t>(FSpawnArea, 1);
    FPool->SetWindow(int(std::clamp<std::int64_t>(byPixels, FillTasksAhead * FThreads + 16,
                                                  MaxFillTasksAhead * FThreads + 16)));
    struct TFrame {
        TFillTask* Task;
        std::size_t Pos;
    };
    std::vector<TFrame> stack;
    // The whole image is one call of the fill: after a stop it returns at once.
    if (!Stopped()) {
        FPool->Submit(*root);
        if (Await(*root))
            stack.push_back({root.get(), 0});
    }

    TFillTask* waitFor = nullptr;
    while (!stack.empty()) {
        if (waitFor) {
            if (!Await(*waitFor))
                break;
            stack.push_back({waitFor, 0});
            waitFor = nullptr;
        }
        FL.Gate->Pass();
        // As far as the records already computed go, in one call.
        Call([&] {
            for (int budget = 4096; budget > 0 && !stack.empty(); --budget) {
                TFrame& f = stack.back();
                TFillTask& t = *f.Task;
                if (f.Pos == t.Events.size()) {
                    FPool->Release(t);
                    t.ReleaseResults();
                    stack.pop_back();
                    continue;
                }
                const TFillEvent& e = t.Events[f.Pos];
                switch (e.Kind) {
                case TFillEvent::feBegin:
                    // A task's first region was entered when the task was; the others are
                    // entered only while no stop is asked.
                    if (f.Pos > 0 && Stopped()) {
                        f.Pos = std::size_t(e.Ref) + 1;
                        break;
                    }
                    ++f.Pos;
                    break;
                case TFillEvent::feProbes:
                    ++f.Pos;
                    for (std::int64_t k = e.Ref; k < e.Ref + e.Value; ++k) {
                        const TProbe& probe = t.Probes[std::size_t(k)];
                        if (FCounted.Mark(probe.X, probe.Y))
                            FTotalIterations += probe.Count;
                    }
                    break;
                case TFillEvent::feEnd:
                    ++f.Pos;
                    if (RefreshDue()) {
                        FlushSquares();
                        FDocument->RepaintDocument();
                    }
                    break;
                case TFillEvent::feBlock: {
                    ++f.Pos;
                    const int stride = e.X1 - e.X0 + 1;
                    const TColor* colors = t.Colors.data() + e.Ref;
                    const TColorIndex* indices = t.Indices.data() + e.Ref;
                    CountBlock(e.X0, e.Y0, e.Y1, stride, t.BlockRows.data() + e.Value,
                               t.Counts.data() + e.Ref);
                    FDocument->DrawBlock(e.X0, e.Y0, e.X1, e.Y1, colors, indices, stride);
                    if (FContinuous)
                        FDocument->DrawFractionBlock(e.X0, e.Y0, e.X1, e.Y1, t.Fractions.data() + e.Ref,
                                                     stride);
                    break;
                }
                case TFillEvent::feSquare: {
                    ++f.Pos;
                    AddSquare(TSquareRec{e.X0, e.Y0, e.X1, e.Y1, e.Color, e.Index, e.Fraction});
                    const std::int64_t area =
                        std::llabs(std::int64_t(e.X1 - e.X0) * std::int64_t(e.Y1 - e.Y0));
                    FSquarePixels += area;
                    FSquareIterations += area * e.Value;
                    FUniformSquares += 1;
                    break;
                }
                case TFillEvent::feChild: {
                    ++f.Pos;
                    TFillTask& child = *t.Children[std::size_t(e.Ref)];
                    if (Stopped())
                        break; // the quarter returns at once
                    if (!FPool->Done(child)) {
                        waitFor = &child;
                        return;
                    }
                    stack.push_back({&child, 0});
                    break;
                }
                }
            }
        });
    }
    FlushSquares();
    Call([this] { FDocument->RepaintDocument(); });
}

void TCalculation::CountBlock(int x0, int y0, int y1, int columns, const TBlockRow* rows, const int* counts)
{
    for (int y = y0; y <= y1; ++y, ++rows, counts += columns) {
        // The iterations of the pixels not counted yet: the row's sum but for those counted
        // before (most often none, or the column shared with the block on the left).
        const std::uint32_t counted = FCounted.MarkSpan(y, x0, columns);
        FTotalIterations += rows->Iterations;
        for (std::uint32_t bits = counted; bits != 0; bits &= bits - 1)
            FTotalIterations -= counts[__builtin_ctz(bits)];
        // The inside pixels of the image not drawn by the fill yet; then the row is drawn.
        const std::uint32_t drawn = FComputed.MarkSpan(y, x0, columns);
        FInsideCount += BitCount(rows->Inside & ~drawn);
    }
}

void TCalculation::AddSquare(const TSquareRec& square)
{
    // A full queue is drawn at once instead of failing the computation.
    if (FSquareCount >= FSquareCapacity)
        FlushSquares();
    FSquares[std::size_t(FSquareCount++)] = square;
}

void TCalculation::FlushSquares()
{
    if (FSquareCount == 0)
        return;
    const int count = FSquareCount;
    Call([this, count] { FDocument->DrawSquares(FSquares.data(), count, &FComputed); });
    for (int i = 0; i < count; ++i)
        if (FSquares[std::size_t(i)].Index == 0)
            FInsideSquares.push_back(FSquares[std::size_t(i)]);
    FSquareCount = 0;
}

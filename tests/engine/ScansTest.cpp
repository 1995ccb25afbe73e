#include "FakeDocument.h"
#include "base/Prefs.h"
#include "engine/CalculatorThread.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>

using namespace testjob;

namespace {
constexpr double OneDay = 1.0;
constexpr std::uint32_t Sentinel = 0xFF123456u; // what the image held before

struct TRun {
    std::unique_ptr<TFakeDocument> Doc;
    std::unique_ptr<TCalculatorThread> Thread;
};
TRun Prepare(const TCalcJob& job)
{
    TRun r;
    r.Doc = std::make_unique<TFakeDocument>(job.Width, job.Height, Sentinel);
    r.Thread = std::make_unique<TCalculatorThread>(r.Doc.get(), job);
    return r;
}

// Pixels of the image that differ from the reference.
int Mismatches(const TFakeDocument& doc, const TCalcJob& job)
{
    int n = 0;
    for (int y = 0; y < job.Height; ++y)
        for (int x = 0; x < job.Width; ++x)
            n += doc.PixelColor(x, y) != (ReferenceColor(job, x, y) & 0xFFFFFFu);
    return n;
}

int SentinelPixels(const TFakeDocument& doc)
{
    int n = 0;
    for (int y = 0; y < doc.Image().height(); ++y)
        for (int x = 0; x < doc.Image().width(); ++x)
            n += doc.Image().pixel(x, y) == Sentinel;
    return n;
}
} // namespace

// --- Line skipping --------------------------------------------------------------------------

TEST(SkipLinesScanTest, TwentyInterleavedPassesDrawEveryRowOnce)
{
    PrefRefreshInterval = -OneDay; // every pass refreshes
    PrefProgressDisplay = pdSteps;
    const TCalcJob job = WholeSet(100, 100, 60, smSkipLines);
    TRun run = Prepare(job);
    run.Thread->Execute();
    const std::vector<int> rows = run.Doc->LineRows();

    ASSERT_EQ(rows.size(), 100u); // rows 0..99; row Height is not part of this scan
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 5), std::vector<int>({0, 20, 40, 60, 80}));
    EXPECT_EQ(std::vector<int>(rows.end() - 5, rows.end()), std::vector<int>({19, 39, 59, 79, 99}));
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(100);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(Mismatches(*run.Doc, job), 0);
    EXPECT_EQ(run.Doc->Statistics().TotalIterations, ReferenceIterations(job, 100, 100));

    // The status after each pass, then the end.
    QStringList expected{"Calcul en cours..."};
    for (int p = 1; p <= 20; ++p)
        expected << QString("Calcul en cours... %1/20").arg(p);
    expected << QString::fromUtf8("Terminé.");
    EXPECT_EQ(run.Doc->Statuses(), expected);
}

TEST(SkipLinesScanTest, ProgressTextsByDisplay)
{
    const std::pair<TProgressDisplay, const char*> cases[] = {
        {pdPercent, "Calcul en cours... 15%"}, // third pass of 20
        {pdSteps, "Calcul en cours... 3/20"},
    };
    for (const auto& [display, expected] : cases) {
        PrefRefreshInterval = -OneDay;
        PrefProgressDisplay = display;
        TRun run = Prepare(WholeSet(20, 40, 20, smSkipLines));
        run.Thread->Execute();
        EXPECT_EQ(run.Doc->Statuses().value(3), QString(expected));
    }
    PrefProgressDisplay = pdTimeLeft;
    TRun run = Prepare(WholeSet(20, 40, 20, smSkipLines));
    run.Thread->Execute();
    EXPECT_TRUE(run.Doc->Statuses().value(3).endsWith("s restantes"));
}

// After a stop no row is computed, but the remaining passes still report.
TEST(SkipLinesScanTest, StopEndsTheRowsButNotThePasses)
{
    PrefRefreshInterval = -OneDay;
    PrefProgressDisplay = pdSteps;
    TRun run = Prepare(WholeSet(50, 100, 60, smSkipLines));
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::Line && call.Y == 21)
            run.Thread->RequestStop();
    };
    run.Thread->Execute();
    EXPECT_EQ(run.Doc->LineRows(), std::vector<int>({0, 20, 40, 60, 80, 1, 21}));
    const QStringList statuses = run.Doc->Statuses();
    EXPECT_EQ(statuses.value(statuses.size() - 2), QString("Calcul en cours... 20/20"));
    EXPECT_EQ(statuses.back(), QString::fromUtf8("Terminé."));
    EXPECT_TRUE(run.Doc->Published());
}

// --- Progressive ----------------------------------------------------------------------------

TEST(ProgressiveScanTest, CoarseToFineEvaluatesEachPixelOnce)
{
    PrefRefreshInterval = OneDay;
    const TCalcJob job = WholeSet(300, 200, 80, smProgressive);
    TRun run = Prepare(job);
    QImage afterFirstLevel;
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::BlockLine && afterFirstLevel.isNull())
            afterFirstLevel = run.Doc->Image().copy();
    };
    run.Thread->Execute();
    const TFakeDocument& doc = *run.Doc;

    // First level: step 256, one grid row (row 256 lies beyond the height), the pixels (0, 0)
    // and (256, 0) drawn as two 256 x 256 blocks cut off at the image's edges.
    const auto blocks = doc.CallsOf(TCallKind::BlockLine);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0]->Y, 0);
    EXPECT_EQ(blocks[0]->Step, 256);
    const QRgb c00 = ColorToRgb32(ReferenceColor(job, 0, 0));
    const QRgb c256 = ColorToRgb32(ReferenceColor(job, 256, 0));
    EXPECT_EQ(afterFirstLevel.pixel(0, 0), c00);
    EXPECT_EQ(afterFirstLevel.pixel(255, 199), c00);
    EXPECT_EQ(afterFirstLevel.pixel(256, 0), c256);
    EXPECT_EQ(afterFirstLevel.pixel(299, 199), c256);

    // Levels 256 .. 2 draw block rows, level 1 single rows; every grid point handed over has
    // its own colour, whether computed now or carried from an earlier level.
    std::vector<int> rowsPerStep(257, 0);
    for (const auto& c : doc.Calls) {
        if (c.Kind != TCallKind::Line && c.Kind != TCallKind::BlockLine)
            continue;
        ++rowsPerStep[std::size_t(c.Step)];
        for (int x = 0; x < 300; x += c.Step)
            ASSERT_EQ(c.Colors[std::size_t(x)], ReferenceColor(job, x, c.Y))
                << x << "," << c.Y << " step " << c.Step;
    }
    for (int step = 256; step >= 1; step /= 2)
        EXPECT_EQ(rowsPerStep[std::size_t(step)], (200 + step - 1) / step) << "step " << step;

    EXPECT_EQ(Mismatches(doc, job), 0);
    // Each pixel once: the iterations are those of the image's pixels exactly.
    EXPECT_EQ(doc.Statistics().TotalIterations, ReferenceIterations(job, 300, 200));
}

// A stop leaves the last drawn row of blocks complete and draws nothing after it.
TEST(ProgressiveScanTest, StopDrawsNoFurtherRow)
{
    PrefRefreshInterval = OneDay;
    const TCalcJob job = WholeSet(200, 150, 80, smProgressive);
    TRun run = Prepare(job);
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::BlockLine && call.Step == 32 && call.Y == 64)
            run.Thread->RequestStop();
    };
    run.Thread->Execute();
    const auto& calls = run.Doc->Calls;
    auto last = std::find_if(calls.rbegin(), calls.rend(), [](const TRecordedCall& c) {
        return c.Kind == TCallKind::BlockLine || c.Kind == TCallKind::Line;
    });
    ASSERT_NE(last, calls.rend());
    EXPECT_EQ(last->Step, 32);
    EXPECT_EQ(last->Y, 64);
    EXPECT_EQ(run.Doc->Statuses().back(), QString::fromUtf8("Terminé."));
    EXPECT_TRUE(run.Doc->Published());
}

// The preview looks at its deadline between levels: a slow first level is finished, then the
// main scan starts.
TEST(ProgressiveScanTest, PreviewStopsAfterTheLevelDuringWhichItsTimeRanOut)
{
    PrefRefreshInterval = OneDay;
    TCalcJob job = WholeSet(40, 30, 50, smDefault);
    job.Preview = true;
    TRun run = Prepare(job);
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::BlockLine && call.Step == 1024)
            QThread::msleep(2100);
    };
    run.Thread->Execute();
    const auto& calls = run.Doc->Calls;
    auto begin = std::find_if(calls.begin(), calls.end(),
                              [](const TRecordedCall& c) { return c.Kind == TCallKind::Status; });
    std::vector<int> previewSteps;
    for (auto it = calls.begin(); it != begin; ++it)
        if (it->Kind == TCallKind::BlockLine)
            previewSteps.push_back(it->Step);
    EXPECT_EQ(previewSteps, std::vector<int>({1024}));
    EXPECT_EQ(run.Doc->LineRows().size(), 31u); // then the whole default scan
}

// --- Recursive square fill ------------------------------------------------------------------

TEST(RecursiveScanTest, ImageInsideTheSetIsOneSquare)
{
    PrefRefreshInterval = OneDay;
    const TCalcJob job = Make(64, 48, -0.2L, 0.1L, 0.1L, -0.1L, 50, smRecursive);
    TRun run = Prepare(job);
    run.Thread->Execute();
    const TFakeDocument& doc = *run.Doc;

    EXPECT_TRUE(doc.CallsOf(TCallKind::Block).empty());
    const auto squares = doc.CallsOf(TCallKind::Squares);
    ASSERT_EQ(squares.size(), 1u);
    ASSERT_EQ(squares[0]->Squares.size(), 1u);
    const TSquareRec& s = squares[0]->Squares[0];
    EXPECT_EQ(std::tuple(s.Left, s.Top, s.Right, s.Bottom), std::tuple(0, 0, 64, 48));
    EXPECT_EQ(s.Color, CountColors()[0]);
    EXPECT_EQ(SentinelPixels(doc), 0);
    EXPECT_EQ(Mismatches(doc, job), 0);

    const TCalcStatistics& st = doc.Statistics();
    EXPECT_EQ(st.UniformSquares, 1);
    EXPECT_EQ(st.SquarePixels, 64 * 48);
    EXPECT_EQ(st.SquareIterations, 64 * 48 * 50);
}

// Up to 16 pixels across (corners 15 apart) a region is computed pixel by pixel; beyond, its
// edges are sampled.
TEST(RecursiveScanTest, SmallRegionsAreComputedLargeOnesSampled)
{
    struct Case {
        int Width, Height;
        bool Block;
    } cases[] = {{15, 15, true}, {16, 15, false}, {15, 16, false}, {16, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        PrefRefreshInterval = OneDay;
        TRun run = Prepare(Make(c.Width, c.Height, -0.2L, 0.1L, 0.1L, -0.1L, 50, smRecursive));
        run.Thread->Execute();
        const auto blocks = run.Doc->CallsOf(TCallKind::Block);
        if (c.Block) {
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(std::tuple(blocks[0]->X0, blocks[0]->Y0, blocks[0]->X1, blocks[0]->Y1),
                      std::tuple(0, 0, c.Width, c.Height));
            // Its 16 x 16 points, of which the image's 15 x 15 pixels count.
            EXPECT_EQ(run.Doc->Statistics().TotalIterations, std::int64_t(c.Width) * c.Height * 50);
            EXPECT_EQ(run.Doc->Statistics().UniformSquares, 0);
        } else {
            EXPECT_TRUE(blocks.empty());
            EXPECT_EQ(run.Doc->Statistics().UniformSquares, 1);
        }
        EXPECT_EQ(SentinelPixels(*run.Doc), 0);
    }
}

// Where no region is uniform, every pixel of the image is computed and its iterations count
// once, though the blocks share their edges and the last ones lie beyond the image, whatever
// the threads: sizes across the words of the fill's pixel marks.
TEST(RecursiveScanTest, WithoutUniformSquaresEveryPixelCountsOnce)
{
    PrefRefreshInterval = OneDay;
    for (int threads : {1, 7})
        for (auto [w, h] : {std::pair{40, 30}, {97, 61}, {130, 70}}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " on " << threads << " threads");
            TCalcJob job = Make(w, h, -0.7480L, 0.1100L, -0.7440L, 0.1000L, 300, smRecursive);
            job.Threads = threads;
            TRun run = Prepare(job);
            run.Thread->Execute();
            ASSERT_EQ(run.Doc->Statistics().UniformSquares, 0);
            EXPECT_EQ(run.Doc->Statistics().TotalIterations, ReferenceIterations(job, w, h));
            EXPECT_EQ(Mismatches(*run.Doc, job), 0);
        }
}

// Only pairs of samples are compared: an image whose top and bottom edges mirror each other
// through bands of colour, and whose left and right edges match, is one uniform square of
// the colour of the last right-edge sample.
TEST(RecursiveScanTest, UniformityComparesOppositeSamplesOnly)
{
    PrefRefreshInterval = OneDay;
    const int w = 60, h = 40;
    TCalcJob job = Make(w, h, -2.5L, 0.5L, 2.5L, -0.5L, 60, smRecursive);
    // Column w maps to 2.5 and row h to -0.5, so rows 0 and h are mirror images.
    job.FXScale = w / 5.0L;
    job.FXOffset = 2.5L * job.FXScale;
    job.FYScale = -(h / 1.0L);
    job.FYOffset = h / 2.0L;
    TRun run = Prepare(job);
    run.Thread->Execute();

    const auto squares = run.Doc->CallsOf(TCallKind::Squares);
    ASSERT_EQ(squares.size(), 1u);
    ASSERT_EQ(squares[0]->Squares.size(), 1u);
    EXPECT_EQ(squares[0]->Squares[0].Color, CountColors()[1]); // |c| > 2 on the side edges
    EXPECT_EQ(run.Doc->Statistics().UniformSquares, 1);
    // The top edge does run through several colours.
    EXPECT_NE(ReferenceColor(job, 0, 0), ReferenceColor(job, w / 2, 0));
}

TEST(RecursiveScanTest, WholeSetIsCoveredWithComputedBlocksAndQueuedSquares)
{
    PrefRefreshInterval = OneDay; // longer than the computation: squares come at the end
    const TCalcJob job = WholeSet(160, 120, 100, smRecursive);
    TRun run = Prepare(job);
    run.Thread->Execute();
    const TFakeDocument& doc = *run.Doc;

    std::int64_t squares = 0, area = 0;
    bool blockAfterSquares = false, sawSquares = false;
    for (const auto& c : doc.Calls) {
        if (c.Kind == TCallKind::Squares) {
            sawSquares = true;
            for (const TSquareRec& s : c.Squares) {
                ++squares;
                area += std::int64_t(s.Right - s.Left) * (s.Bottom - s.Top);
            }
        } else if (c.Kind == TCallKind::Block) {
            blockAfterSquares |= sawSquares;
            // A computed region holds exactly the pixels' own colours.
            int i = 0;
            for (int y = c.Y0; y <= c.Y1; ++y)
                for (int x = c.X0; x <= c.X1; ++x, ++i)
                    ASSERT_EQ(c.Colors[std::size_t(i)], ReferenceColor(job, x, y)) << x << "," << y;
        }
    }
    EXPECT_FALSE(blockAfterSquares);
    EXPECT_EQ(doc.CallsOf(TCallKind::Squares).size(), 1u);
    EXPECT_GT(squares, 0);
    EXPECT_EQ(doc.Statistics().UniformSquares, squares);
    EXPECT_EQ(doc.Statistics().SquarePixels, area);
    EXPECT_EQ(SentinelPixels(doc), 0) << "every pixel is drawn by a block or a square";
    EXPECT_EQ(doc.Statuses(), QStringList({"Calcul en cours...", QString::fromUtf8("Terminé.")}));
}

// A full queue is drawn at once and the fill goes on, instead of failing the computation.
TEST(RecursiveScanTest, FullSquareQueueIsDrawnAndTheFillGoesOn)
{
    PrefRefreshInterval = OneDay;
    const TCalcJob job = WholeSet(320, 240, 100, smRecursive);
    TRun reference = Prepare(job);
    reference.Thread->Execute();

    TRun run = Prepare(job);
    run.Thread->SetSquareCapacity(3);
    run.Thread->Execute();
    EXPECT_FALSE(run.Thread->Failed());
    std::int64_t queued = 0;
    for (const auto* c : run.Doc->CallsOf(TCallKind::Squares)) {
        EXPECT_LE(c->Squares.size(), 3u);
        queued += std::int64_t(c->Squares.size());
    }
    ASSERT_GT(run.Doc->Statistics().UniformSquares, 3);
    EXPECT_EQ(queued, run.Doc->Statistics().UniformSquares);
    EXPECT_EQ(run.Doc->Image(), reference.Doc->Image());
}

// A stop ends the recursion: no region is computed after it, the queued squares are drawn.
TEST(RecursiveScanTest, StopDrawsTheQueuedSquaresAndEnds)
{
    PrefRefreshInterval = OneDay;
    TRun run = Prepare(WholeSet(320, 240, 100, smRecursive));
    int blocks = 0;
    run.Doc->OnCall = [&](const TRecordedCall& call) {
        if (call.Kind == TCallKind::Block && ++blocks == 300) // about halfway
            run.Thread->RequestStop();
    };
    run.Thread->Execute();
    EXPECT_EQ(run.Doc->CallsOf(TCallKind::Block).size(), 300u);
    ASSERT_GT(run.Doc->Statistics().UniformSquares, 0);
    const auto& calls = run.Doc->Calls;
    ASSERT_GE(calls.size(), 4u);
    // ... DrawSquares, RepaintDocument, "Terminé.", statistics.
    EXPECT_EQ(calls[calls.size() - 4].Kind, TCallKind::Squares);
    EXPECT_EQ(calls[calls.size() - 4].Squares.size(), std::size_t(run.Doc->Statistics().UniformSquares));
    EXPECT_EQ(calls[calls.size() - 3].Kind, TCallKind::Repaint);
    EXPECT_EQ(calls[calls.size() - 2].Text, QString::fromUtf8("Terminé."));
    EXPECT_EQ(calls.back().Kind, TCallKind::Statistics);
    EXPECT_GT(SentinelPixels(*run.Doc), 0) << "the rest keeps what the image held";
}

// --- Stop in every scan ---------------------------------------------------------------------

TEST(ScanStopTest, NothingIsDrawnAfterTheStopTakesEffect)
{
    const TScanMode modes[] = {smDefault, smSkipLines, smProgressive, smRecursive};
    for (TScanMode mode : modes) {
        SCOPED_TRACE(int(mode));
        PrefRefreshInterval = OneDay;
        TRun run = Prepare(WholeSet(120, 90, 100, mode));
        int drawn = 0;
        int afterStop = -1;
        run.Doc->OnCall = [&](const TRecordedCall& call) {
            const bool draw = call.Kind == TCallKind::Line || call.Kind == TCallKind::BlockLine ||
                              call.Kind == TCallKind::Block;
            if (!draw)
                return;
            if (afterStop >= 0)
                ++afterStop;
            if (++drawn == 10) {
                run.Thread->RequestStop();
                afterStop = 0;
            }
        };
        run.Thread->Execute();
        EXPECT_EQ(afterStop, 0);
        EXPECT_EQ(run.Doc->Statuses().back(), QString::fromUtf8("Terminé."));
        EXPECT_TRUE(run.Doc->Published());
        EXPECT_TRUE(run.Thread->Done());
        // (the progressive scan's first level already covers the image with blocks)
        if (mode != smProgressive) {
            EXPECT_GT(SentinelPixels(*run.Doc), 0);
        }
    }
}

// Rows are as long as the image: a row wider than 10000 pixels is computed and drawn whole.
TEST(ScanWidthTest, RowsWiderThanTenThousandPixels)
{
    PrefRefreshInterval = OneDay;
    for (TScanMode mode : {smDefault, smProgressive}) {
        const TCalcJob job = WholeSet(10050, 3, 20, mode);
        TRun run = Prepare(job);
        run.Thread->Execute();
        for (int x : {0, 9999, 10000, 10049})
            EXPECT_EQ(run.Doc->PixelColor(x, 2), ReferenceColor(job, x, 2) & 0xFFFFFFu)
                << x << " mode " << int(mode);
    }
}

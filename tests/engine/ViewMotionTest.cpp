// Zooming about a point and panning by whole pixels: what must stay in place stays there to
// the last bit, and a panned view computed from the old indices is the view computed whole.
#include "engine/ViewMotion.h"

#include "FakeDocument.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PanReuse.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The window comes by value, so the caller's own is untouched when EqualizeScales adjusts this
// copy for a view of width by height pixels. That step has to come first: the mapping takes over
// the adjusted window, and UpdateMapping then works from it.
TPlaneMapping MappingOf(TPlaneWindow window, int width, int height)
{
    TPlaneMapping::EqualizeScales(window, width, height);
    TPlaneMapping m;
    m.FWindow = window;
    m.UpdateMapping(width, height);
    return m;
}

TEST(ViewMotion, ZoomKeepsThePlanePointUnderThePointerToTheLastBit)
{
    struct View {
        TPlaneWindow Window;
        int Width, Height;
    };
    // The third window is 1e-13 wide, so over 301 columns a pixel is about 3.3e-16, only some 3000
    // steps of an 80-bit number near 1.25 (2^-63 each). A rounding error weighs far more there
    // than in the first view.
    const View views[] = {
        {DefaultPlaneWindow, 640, 480},
        {{-0.7454L, 0.1130L, -0.7452L, 0.1128L}, 1920, 1080},                     // the seahorse valley
        {{-1.25066L, 0.02012L, -1.25066L + 1e-13L, 0.02012L - 1e-13L}, 301, 199}, // near the 80-bit depth
    };
    // Multiplying by 2 or 0.5 only changes an exponent; the cube roots, 10 and 1.1 make the
    // products round.
    const Extended factors[] = {2.0L, 0.5L, std::cbrt(2.0L), 1.0L / std::cbrt(2.0L), 10.0L, 1.1L};
    for (const View& v : views) {
        const TPlaneMapping before = MappingOf(v.Window, v.Width, v.Height);
        // The fixed point need not be a whole pixel: (17.5, 3.25) lies between columns and between
        // rows.
        const Extended points[][2] = {{0, 0},
                                      {Extended(v.Width - 1), Extended(v.Height - 1)},
                                      {Extended(v.Width / 2), Extended(v.Height / 3)},
                                      {17.5L, 3.25L},
                                      {Extended(v.Width - 7), 1}};
        for (const Extended factor : factors)
            for (const auto& p : points) {
                SCOPED_TRACE(testing::Message() << v.Width << "x" << v.Height << " factor " << double(factor)
                                                << " at " << double(p[0]) << "," << double(p[1]));
                TPlaneMapping after = ZoomedAbout(before, v.Width, v.Height, p[0], p[1], factor);
                EXPECT_EQ(MappedX(after, p[0]), MappedX(before, p[0]));
                EXPECT_EQ(MappedY(after, p[1]), MappedY(before, p[1]));
                // Unlike the fixed point, the scale has a little room. The ratio is rounded to
                // double, whose step next to 1 is about 1e-16, so the tolerance of 1e-17 passes
                // only when it rounds to exactly 1; an Extended ratio off by 1e-18 still does.
                EXPECT_NEAR(double(after.FXScale / (before.FXScale * factor)), 1.0, 1e-17);
                EXPECT_NEAR(double(after.FYScale / (before.FYScale * factor)), 1.0, 1e-17);
                // The window is the one the factors show: its corners are columns 0 and W-1.
                EXPECT_EQ(after.FWindow.Left, MappedX(after, 0));
                EXPECT_EQ(after.FWindow.Bottom, MappedY(after, Extended(v.Height - 1)));
                // Zooming back about the same point gives the same plane point again.
                const TPlaneMapping back = ZoomedAbout(after, v.Width, v.Height, p[0], p[1], 1 / factor);
                // For a factor such as 10 or 1.1, 1 / factor is itself rounded, so the scale may
                // miss its old value by some last bits; the fixed point must come back exactly all
                // the same.
                EXPECT_EQ(MappedX(back, p[0]), MappedX(before, p[0]));
            }
    }
}

TEST(ViewMotion, PanMovesEveryKeptPixelWithItsPoint)
{
    const TPlaneMapping before = MappingOf({-0.7454L, 0.1130L, -0.7452L, 0.1128L}, 320, 200);
    // The last pan, (319, -199), leaves a single pixel of the 320 by 200 view in common with the
    // old one.
    for (const auto& [dx, dy] : {std::pair{32, 0}, {-32, 0}, {0, 20}, {-5, 7}, {319, -199}}) {
        const TPlaneMapping after = PannedBy(before, 320, 200, dx, dy);
        EXPECT_TRUE(PanKeepsPoints(before, after, 320, 200, dx, dy)) << dx << "," << dy;
        // This fixes the sign of a pan: with dx = 32, column 0 of the new view shows what column
        // 32 showed before. Rows follow dy in the same way, checked through the window's top edge.
        EXPECT_EQ(MappedX(after, 0), MappedX(before, Extended(dx)));
        EXPECT_EQ(after.FWindow.Top, MappedY(before, Extended(dy)));
    }
    // An offset just below a power of two that needs one more digit once shifted: the points
    // would move by a last bit, and the pan says so (the view is then computed whole).
    TPlaneMapping tight;
    tight.FXScale = 1;
    tight.FYScale = -1;
    // With 64 significant bits, numbers just below 2^63 go in steps of 0.5, but from 2^63 on in
    // steps of 1. An offset shifted by one pixel across that bound loses its half.
    tight.FXOffset = std::ldexp(1.0L, 63) - 0.5L;
    tight.FYOffset = 0;
    const TPlaneMapping moved = PannedBy(tight, 64, 64, -1, 0);
    EXPECT_FALSE(PanKeepsPoints(tight, moved, 64, 64, -1, 0));
}

TEST(ViewMotion, PanStripsCoverWhatComesIntoView)
{
    struct Case {
        int Dx, Dy;
        std::vector<QRect> Strips;
    };
    // In the 100 by 50 view, the pan (-10, -5) keeps 90 by 45 pixels, so 950 of the 5000 are new:
    // a strip of full height (500) and one of the other 90 columns (450). The corner belongs to
    // the first strip only, so no pixel is computed twice. The order of the strips counts in the
    // comparison.
    const Case cases[] = {
        {10, 0, {QRect(90, 0, 10, 50)}},
        {-10, 0, {QRect(0, 0, 10, 50)}},
        {0, 5, {QRect(0, 45, 100, 5)}},
        {-10, -5, {QRect(0, 0, 10, 50), QRect(10, 0, 90, 5)}},
        {10, 5, {QRect(90, 0, 10, 50), QRect(0, 45, 90, 5)}},
        {100, 0, {QRect(0, 0, 100, 50)}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanStrips(100, 50, c.Dx, c.Dy), c.Strips) << c.Dx << "," << c.Dy;
}

struct TFull {
    QImage Image;
    TIndexPlane Indices;
};

// Execute is called directly, so the computation runs from the test's thread and the document is
// complete when it returns. The document is declared before the worker that points to it, and so
// outlives it.
TFull ComputeWhole(const TCalcJob& job)
{
    TImageCalcDocument doc(job.Width, job.Height);
    TCalculatorThread worker(&doc, job);
    worker.Execute();
    return {doc.Image(), doc.Indices()};
}

TCalcJob JobOf(const TPlaneMapping& m, int width, int height, TScanMode mode, TArithmetic arithmetic)
{
    TCalcJob job = testjob::Make(width, height, -2, 1, 1, -1, 300, mode, arithmetic);
    // Replaces the window given to Make above, so that the job uses the very mapping under test,
    // bit for bit, and not one derived again from a window.
    job.SetMapping(m);
    job.ColorShiftLimit = 1000; // the border's lowest count shifts the colours
    job.Threads = 3;
    return job;
}

TEST(PanReuse, PannedViewIsTheViewComputedWhole)
{
    constexpr int W = 120, H = 80;
    const TPlaneMapping before = MappingOf({-0.7480L, 0.1160L, -0.7420L, 0.1110L}, W, H);
    struct Case {
        TScanMode Mode;
        TArithmetic Arithmetic;
        int Dx, Dy;
    };
    // The kept part goes from most of the view to none: (12, 0) keeps 108 by 80 pixels, (-119, 79)
    // keeps one, and (200, 0) is wider than the view and keeps nothing.
    const Case cases[] = {
        {smDefault, arFloat80, 12, 0},      {smDefault, arFloat80, -12, 9},   {smSkipLines, arFloat64, 0, -8},
        {smProgressive, arFixed32, 30, 30}, {smDefault, arFixed16, -119, 79}, {smDefault, arFloat80, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " arithmetic " << int(c.Arithmetic)
                                        << " pan " << c.Dx << "," << c.Dy);
        const TFull first = ComputeWhole(JobOf(before, W, H, c.Mode, c.Arithmetic));
        const TPlaneMapping after = PannedBy(before, W, H, c.Dx, c.Dy);
        // The old indices may stand for the new pixels only if the plane points are the same, so
        // the comparison below means nothing without this.
        ASSERT_TRUE(PanKeepsPoints(before, after, W, H, c.Dx, c.Dy));
        const TCalcJob job = JobOf(after, W, H, c.Mode, c.Arithmetic);
        // Only indices are handed over, not the old image: the border changes with the pan, and
        // with it possibly the colour shift, so kept pixels may need other colours.
        const std::optional<TPanResult> panned = ComputePanned(job, first.Indices, c.Dx, c.Dy);
        ASSERT_TRUE(panned);
        const TFull whole = ComputeWhole(job);
        EXPECT_TRUE(panned->Indices == whole.Indices);
        EXPECT_TRUE(panned->Image == whole.Image);
        // Each factor is held at 0, or a pan of 200 on 120 columns would give a negative count.
        // For (12, 0), 8640 of 9600 pixels are kept and 960 must be computed.
        const std::int64_t kept =
            std::int64_t(std::max(0, W - std::abs(c.Dx))) * std::max(0, H - std::abs(c.Dy));
        EXPECT_EQ(panned->Computed, std::int64_t(W) * H - kept);
    }
}

TEST(PanReuse, SquareFillAndOtherSizesAreComputedWhole)
{
    const TPlaneMapping m = MappingOf(DefaultPlaneWindow, 40, 30);
    const TFull old = ComputeWhole(JobOf(m, 40, 30, smDefault, arFloat80));
    EXPECT_FALSE(ComputePanned(JobOf(m, 40, 30, smRecursive, arFloat80), old.Indices, 3, 0));
    EXPECT_FALSE(ComputePanned(JobOf(m, 41, 30, smDefault, arFloat80), old.Indices, 3, 0));
    // The stop is set before the call, so no result may come back, though the job itself could be
    // panned.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(ComputePanned(JobOf(m, 40, 30, smDefault, arFloat80), old.Indices, 3, 0, &stop));
}

} // namespace

// Continuous colouring through the kernels and the scans: the counts of bands, a fraction from
// every arithmetic and kernel set, the same image and plane at any thread count and in every
// scan, and colours that move on smoothly across the counts.
#include "EscapeIterate.h"
#include "FakeDocument.h"
#include "engine/CalculatorThread.h"
#include "engine/ContinuousColor.h"
#include "engine/Kernels.h"
#include "engine/Perturbation.h"
#include "engine/PreciseReal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using namespace testjob;

namespace {

struct TPoints {
    std::vector<Extended> Cx, Cy;
    int Size() const { return int(Cx.size()); }
};

// The whole set on a grid, a stretch near its boundary and random points inside the fixed
// range and beyond it.
TPoints Points()
{
    TPoints p;
    auto add = [&p](Extended x, Extended y) {
        p.Cx.push_back(x);
        p.Cy.push_back(y);
    };
    for (int j = 0; j < 90; ++j)
        for (int i = 0; i < 120; ++i)
            add(-2.5L + 4.0L * i / 119, 1.5L - 3.0L * j / 89);
    for (int i = 0; i < 2000; ++i)
        add(-0.7436448L + 1.8e-6L * i / 1999, 0.1318259L);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wide(-9.5, 9.5);
    for (int i = 0; i < 1000; ++i)
        add(wide(random), wide(random));
    return p;
}

const TArithmetic Arithmetics[] = {arFloat80, arFloat64, arFixed32, arFloat32, arFixed16};

TEST(ContinuousSpans, CountsOfBandsAndOneFractionOnEveryKernelSet)
{
    const TPoints p = Points();
    const int n = p.Size();
    const auto size = static_cast<std::size_t>(n);
    // The 80-bit fractions, for how far the other arithmetics may lie from them.
    std::vector<TColorFraction> float80(size);
    for (TArithmetic a : Arithmetics) {
        for (int maxIter : {1, 3, 500}) {
            SCOPED_TRACE(testing::Message() << "arithmetic " << int(a) << " limit " << maxIter);
            std::vector<int> bands(size), counts(size);
            std::vector<TColorFraction> first(size), fractions(size);
            IterateSpan(a, p.Cx.data(), p.Cy.data(), n, maxIter, bands.data(), {}, ksScalar);
            bool firstSet = true;
            for (TKernelSet set : KernelSets) {
                if (!KernelSetAvailable(set))
                    continue;
                SCOPED_TRACE(KernelSetName(set));
                // Whole, and cut into spans of every length.
                for (bool cut : {false, true}) {
                    std::fill(counts.begin(), counts.end(), -1);
                    for (int start = 0; start < n;) {
                        const int length = cut ? std::min(n - start, 1 + (start * 7) % 300) : n;
                        ASSERT_EQ(IterateSpanFractions(a, p.Cx.data() + start, p.Cy.data() + start, length,
                                                       maxIter, counts.data() + start,
                                                       fractions.data() + start, {}, set),
                                  length);
                        start += length;
                    }
                    ASSERT_EQ(counts, bands);
                    if (firstSet)
                        first = fractions;
                    firstSet = false;
                    ASSERT_EQ(fractions, first);
                }
            }
            int escaped = 0, near = 0, moved = 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t k = std::size_t(i);
                if (bands[k] >= maxIter) {
                    EXPECT_EQ(first[k], ColorFractionZero);
                    continue;
                }
                if (std::fabs(p.Cx[k]) >= 2.5L || std::fabs(p.Cy[k]) >= 2.5L || maxIter < 500)
                    continue;
                ++escaped;
                moved += first[k] != ColorFractionZero;
                if (a == arFloat80) {
                    const TEscapePoint e = IterateWithLastIterate(p.Cx[k], p.Cy[k], maxIter);
                    ASSERT_EQ(e.Count, bands[k]);
                    ASSERT_EQ(first[k], EscapeFraction(e.X, e.Y, p.Cx[k], p.Cy[k])) << i;
                    float80[k] = first[k];
                }
                // The same count from another arithmetic: nearly the same fraction (the fixed
                // formats' last iterate is that of their own rounding).
                const int tolerance = a == arFixed16 ? 24 : 3;
                near += std::abs(int(first[k]) - int(float80[k])) <= tolerance ||
                        bands[k] != IterateExtended(p.Cx[k], p.Cy[k], maxIter);
            }
            if (maxIter == 500) {
                EXPECT_GT(moved, escaped / 2);
                EXPECT_GE(near, escaped * 95 / 100);
            }
        }
    }
}

// The vector spans of the fixed-point arithmetics take one of two forms by the span before
// (on the same thread): after a span of points inside only, the escaped points are done
// twice. Both give the counts and fractions of the scalar kernels.
TEST(ContinuousSpans, FixedPointFractionsAfterASpanInside)
{
    const TPoints p = Points();
    const int n = p.Size();
    const auto size = static_cast<std::size_t>(n);
    std::vector<Extended> insideX(200), insideY(200);
    for (std::size_t i = 0; i < insideX.size(); ++i) {
        insideX[i] = -0.2L + 0.001L * Extended(i);
        insideY[i] = 0.1L;
    }
    std::vector<int> insideCounts(insideX.size());
    std::vector<TColorFraction> insideFractions(insideX.size());
    for (TArithmetic a : {arFixed32, arFixed16}) {
        const int maxIter = 2000;
        std::vector<int> scalar(size), counts(size);
        std::vector<TColorFraction> expected(size), fractions(size);
        ASSERT_EQ(IterateSpanFractions(a, p.Cx.data(), p.Cy.data(), n, maxIter, scalar.data(),
                                       expected.data(), {}, ksScalar),
                  n);
        for (TKernelSet set : {ksAvx2, ksAvx512}) {
            if (!KernelSetAvailable(set))
                continue;
            SCOPED_TRACE(KernelSetName(set));
            for (bool primed : {true, false}) {
                if (primed) {
                    IterateSpanFractions(a, insideX.data(), insideY.data(), int(insideX.size()), maxIter,
                                         insideCounts.data(), insideFractions.data(), {}, set);
                    EXPECT_EQ(insideCounts[0], maxIter);
                }
                std::fill(counts.begin(), counts.end(), -1);
                ASSERT_EQ(IterateSpanFractions(a, p.Cx.data(), p.Cy.data(), n, maxIter, counts.data(),
                                               fractions.data(), {}, set),
                          n);
                EXPECT_EQ(counts, scalar);
                EXPECT_EQ(fractions, expected);
            }
        }
    }
}

TEST(ContinuousSpans, PerturbationFractionsFollowTheEscapedIterate)
{
    // A shallow view, where the 80-bit arithmetic gives the same counts: the fractions agree
    // within a rounding step.
    const Extended cx = -0.7436448L, cy = 0.1318259L;
    TReferenceOrbit reference;
    reference.Compute(TPreciseReal(cx, 128), TPreciseReal(cy, 128), 128, 2000);
    std::vector<Extended> dx, dy;
    for (int i = 0; i < 400; ++i) {
        dx.push_back(-2e-6L + 4e-6L * i / 399);
        dy.push_back(1e-6L * ((i * 37) % 101) / 100);
    }
    const int n = int(dx.size());
    std::vector<int> counts(dx.size()), bands(dx.size());
    std::vector<TColorFraction> fractions(dx.size());
    IteratePerturbedSpan(reference, dx.data(), dy.data(), n, 2000, bands.data());
    ASSERT_EQ(IteratePerturbedSpanFractions(reference, dx.data(), dy.data(), n, 2000, counts.data(),
                                            fractions.data()),
              n);
    EXPECT_EQ(counts, bands);
    int compared = 0, near = 0;
    for (int i = 0; i < n; ++i) {
        const TEscapePoint e = IterateWithLastIterate(cx + dx[std::size_t(i)], cy + dy[std::size_t(i)], 2000);
        if (e.Count != counts[std::size_t(i)] || e.Count >= 2000)
            continue;
        ++compared;
        const int expected = EscapeFraction(e.X, e.Y, cx + dx[std::size_t(i)], cy + dy[std::size_t(i)]);
        // (The 80-bit orbit of a long count may stray a little from the exact one.)
        near += std::abs(int(fractions[std::size_t(i)]) - expected) <= 2;
    }
    EXPECT_GT(compared, n / 2);
    EXPECT_GE(near, compared * 95 / 100);
}

// A computation of the job with continuous colouring on a document that keeps fractions.
std::unique_ptr<TImageCalcDocument> Compute(TCalcJob job, int threads)
{
    job.Colouring = coContinuous;
    job.Threads = threads;
    auto doc = std::make_unique<TImageCalcDocument>(job.Width, job.Height, 0xFF123456u);
    doc->KeepFractions(true);
    TCalculatorThread thread(doc.get(), job);
    thread.Execute();
    return doc;
}

// Red, green and blue each rise with the count: a smooth ramp whose bands would step by 6.
TColorMap RampColors()
{
    TColorMap m{};
    for (int i = 1; i < ColorMapSize; ++i)
        m[std::size_t(i)] = TColor((i * 6) % 256) | TColor((i * 6) % 256) << 8 | 0x200000u;
    return m;
}

TEST(ContinuousScans, SameImageAndPlaneAtEveryThreadCountAndScan)
{
    struct {
        TScanMode Mode;
        bool Preview;
    } scans[] = {{smDefault, false},
                 {smSkipLines, false},
                 {smRecursive, false},
                 {smProgressive, false},
                 {smDefault, true}};
    for (TArithmetic a : {arFloat80, arFixed32, arFixed16}) {
        SCOPED_TRACE(int(a));
        TCalcJob job = Make(131, 97, -0.80L, 0.20L, -0.70L, 0.10L, 400, smDefault, a);
        job.ColorMap = RampColors();
        const auto reference = Compute(job, 1);
        ASSERT_TRUE(reference->Indices().HasFractions());
        // The image is what the plane gives through the map.
        EXPECT_EQ(RecolorImage(reference->Indices(), job.ColorMap.data(), job.MaxIter), reference->Image());
        for (const auto& scan : scans) {
            SCOPED_TRACE(int(scan.Mode));
            job.ScanMode = scan.Mode;
            job.Preview = scan.Preview;
            for (int threads : {1, 4}) {
                const auto doc = Compute(job, threads);
                EXPECT_EQ(doc->Image(), reference->Image()) << threads << " threads";
                EXPECT_EQ(doc->Indices(), reference->Indices()) << threads << " threads";
            }
        }
    }
}

TEST(ContinuousScans, NeighbouringCountsGetNearbyColours)
{
    TCalcJob job = Make(240, 160, 0.30L, 0.60L, 0.75L, 0.30L, 300, smDefault);
    job.ColorMap = RampColors();
    const auto doc = Compute(job, 2);
    const TIndexPlane& plane = doc->Indices();
    auto red = [&](int x, int y) { return int(doc->PixelColor(x, y) & 0xFFu); };
    auto step = [&](int x, int y) { return std::abs(red(x, y) - red(x + 1, y)); };
    int crossings = 0;
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 1; x + 2 < plane.Width(); ++x) {
            // Counts a, a, b, b along the row, b = a +- 1, below the ramp's wrap (6 * 42 = 252).
            const int a = plane.At(x, y), b = plane.At(x + 1, y);
            if (a == 0 || b == 0 || std::abs(a - b) != 1 || std::max(a, b) > 41 || plane.At(x - 1, y) != a ||
                plane.At(x + 2, y) != b)
                continue;
            ++crossings;
            // Across the counts the colour moves on as it moves within them (bands would step
            // by 6 there and by 0 on either side).
            const int within = std::max(step(x - 1, y), step(x + 1, y));
            EXPECT_LE(step(x, y), 1 + 2 * within)
                << x << "," << y << " counts " << a << " " << b << " fr " << int(plane.FractionAt(x - 1, y))
                << " " << int(plane.FractionAt(x, y)) << " " << int(plane.FractionAt(x + 1, y)) << " "
                << int(plane.FractionAt(x + 2, y)) << " red " << red(x - 1, y) << " " << red(x, y) << " "
                << red(x + 1, y) << " " << red(x + 2, y);
        }
    EXPECT_GT(crossings, 200);
}

} // namespace

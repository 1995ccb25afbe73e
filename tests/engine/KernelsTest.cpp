#include "engine/Kernels.h"

#include "engine/PixelEvaluator.h"
#include "engine/PlaneMapping.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using Kernel = int (*)(Extended, Extended, int);

int DoubleKernel(Extended cx, Extended cy, int maxIter)
{
    return IterateDouble(static_cast<double>(cx), static_cast<double>(cy), maxIter);
}

struct NamedKernel {
    const char* name;
    Kernel kernel;
};

const NamedKernel AllKernels[] = {
    {"IterateExtended", IterateExtended},
    {"IterateDouble", DoubleKernel},
    {"IterateFixed32", IterateFixed32},
    {"IterateFixed16", IterateFixed16},
};

struct Point {
    Extended cx, cy;
};

std::vector<Point> Grid(Extended left, Extended top, Extended right, Extended bottom, int columns, int rows)
{
    std::vector<Point> points;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            points.push_back(
                {left + (right - left) * i / (columns - 1), top + (bottom - top) * j / (rows - 1)});
    return points;
}

// The number of iterations before the orbit is seen outside the disc, written with complex
// numbers: z_k is tested for k = 0 .. maxIter-1 and maxIter means it never left.
int ReferenceFloat(Extended cx, Extended cy, int maxIter)
{
    const std::complex<Extended> c(cx, cy);
    std::complex<Extended> z = 0;
    for (int k = 0; k < maxIter; ++k) {
        if (std::norm(z) >= 4)
            return k;
        z = z * z + c;
    }
    return maxIter;
}

// True when tiny moves of c keep the reference count: rounding inside a kernel cannot then
// change the result, whatever the order of its operations.
bool RobustFloatCount(Point p, int maxIter)
{
    const int count = ReferenceFloat(p.cx, p.cy, maxIter);
    for (Extended f : {1 + 1e-12L, 1 - 1e-12L})
        if (ReferenceFloat(p.cx * f, p.cy, maxIter) != count ||
            ReferenceFloat(p.cx, p.cy * f, maxIter) != count)
            return false;
    return true;
}

// The fixed-point rules in exact 128-bit integers: numbers are value * 2^frac held in `bits`
// bits; a square of 8 or more escapes, squares are floored to the format, the sum of the
// squares escapes at 4, the cross term is floor(2xy), sums wrap to the format's width.
struct FixedFormat {
    int frac, bits;
};
constexpr FixedFormat Fixed4_28{28, 32};
constexpr FixedFormat Fixed4_12{12, 16};

int ReferenceFixed(FixedFormat f, Extended cx, Extended cy, int maxIter)
{
    using I = __int128;
    const I one = I(1) << f.frac;
    const I modulus = I(1) << f.bits;
    const auto floorDiv = [](I a, I b) {
        I q = a / b;
        if (a % b != 0 && (a < 0) != (b < 0))
            --q;
        return q;
    };
    const auto wrap = [&](I v) {
        I r = v % modulus;
        if (r < 0)
            r += modulus;
        return r >= modulus / 2 ? r - modulus : r;
    };
    const I fx = static_cast<I>(std::trunc(std::ldexp(cx, f.frac)));
    const I fy = static_cast<I>(std::trunc(std::ldexp(cy, f.frac)));
    I x = 0, y = 0;
    for (int k = 0; k < maxIter; ++k) {
        if (x * x >= 8 * one * one || y * y >= 8 * one * one)
            return k;
        const I x2 = floorDiv(x * x, one);
        const I y2 = floorDiv(y * y, one);
        if (x2 + y2 >= 4 * one)
            return k;
        const I newY = wrap(floorDiv(2 * x * y, one) + fy);
        x = wrap(x2 - y2 + fx);
        y = newY;
    }
    return maxIter;
}

std::uint16_t FpuControlWord()
{
    std::uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void LoadFpuControlWord(std::uint16_t cw)
{
    asm volatile("fldcw %0" : : "m"(cw));
}

} // namespace

TEST(KernelsTest, KnownPointsWithEveryKernel)
{
    struct Case {
        Extended cx, cy;
        int maxIter, count;
    };
    const Case cases[] = {
        {0, 0, 100, 100},       // the origin stays put
        {0, 0, 1, 1},           // the smallest limit: one iteration, inside
        {2, 0, 100, 1},         // z1 = 2: r = 4 at the second test
        {-2, 0, 100, 1},        // z1 = -2 escapes although the orbit is bounded: the test is r >= 4
        {0, 2, 100, 1},         // the same on the imaginary axis
        {0.25L, 0, 5000, 5000}, // creeps toward 0.5 and never leaves
        {1, 0, 100, 2},         // 0, 1, 2
        {0.5L, 0, 100, 5},      // 0, .5, .75, 1.0625, 1.62890625, 3.15...
        {0, 1, 1000, 1000},     // 0, i, -1+i, -i, -1+i, ...
        {-1, 0, 1000, 1000},    // 0, -1, 0, -1, ...
        {2, 0, 1, 1},           // the last iterate is not tested
    };
    for (const NamedKernel& k : AllKernels)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " at (" << static_cast<double>(c.cx) << ", "
                                            << static_cast<double>(c.cy) << ") limit " << c.maxIter);
            EXPECT_EQ(k.kernel(c.cx, c.cy, c.maxIter), c.count);
        }
}

TEST(KernelsTest, FloatKernelsMatchAReferenceOnRobustPoints)
{
    const int maxIter = 200;
    int checked = 0;
    int escaped = 0;
    for (const Point& p : Grid(-2.2L, 1.2L, 0.8L, -1.2L, 32, 21)) {
        if (!RobustFloatCount(p, maxIter))
            continue;
        ++checked;
        const int expected = ReferenceFloat(p.cx, p.cy, maxIter);
        escaped += expected < maxIter;
        const double dx = static_cast<double>(p.cx), dy = static_cast<double>(p.cy);
        ASSERT_EQ(IterateExtended(p.cx, p.cy, maxIter), expected) << static_cast<double>(p.cx) << ", " << dy;
        ASSERT_EQ(IterateDouble(dx, dy, maxIter), ReferenceFloat(dx, dy, maxIter)) << dx << ", " << dy;
    }
    // The grid must really exercise both outcomes.
    EXPECT_GT(checked, 32 * 21 * 9 / 10);
    EXPECT_GT(escaped, checked / 3);
    EXPECT_LT(escaped, checked);
}

TEST(KernelsTest, FloatKernelFormsTheRealPartFromTheTestedSum)
{
    // The images depend on the exact rounding, so the real part must be (r - 2*y2) + cx with
    // r = x2 + y2 the sum just tested, not x2 - y2 + cx. Deep boundary points at a high limit
    // show the difference of one rounding.
    const auto stepwise = [](Extended cx, Extended cy, int maxIter, bool fromSum) {
        Extended x = 0, y = 0;
        for (int k = 0; k < maxIter; ++k) {
            const Extended x2 = x * x, y2 = y * y, r = x2 + y2;
            if (r >= 4)
                return k;
            const Extended xy = x * y;
            x = fromSum ? (r - 2 * y2) + cx : (x2 - y2) + cx;
            y = 2 * xy + cy;
        }
        return maxIter;
    };
    int orderMatters = 0;
    const int maxIter = 30000;
    for (const Point& p :
         Grid(-0.7436438870372L, 0.1318259042054L, -0.7436438870370L, 0.1318259042052L, 24, 16)) {
        const int count = stepwise(p.cx, p.cy, maxIter, true);
        ASSERT_EQ(IterateExtended(p.cx, p.cy, maxIter), count)
            << static_cast<double>(p.cx) << ", " << static_cast<double>(p.cy);
        orderMatters += count != stepwise(p.cx, p.cy, maxIter, false);
    }
    EXPECT_GT(orderMatters, 0);
}

TEST(KernelsTest, DoubleKernelIteratesWithExtendedIntermediates)
{
    // Near the boundary, where every rounding shows, the double kernel is the 80-bit kernel
    // fed with the rounded point; plain double arithmetic gives other counts there.
    const auto plainDouble = [](double cx, double cy, int maxIter) {
        double x = 0, y = 0;
        for (int k = 0; k < maxIter; ++k) {
            const double x2 = x * x, y2 = y * y, r = x2 + y2;
            if (r >= 4)
                return k;
            const double xy = x * y;
            x = (r - 2 * y2) + cx;
            y = 2 * xy + cy;
        }
        return maxIter;
    };
    const int maxIter = 5000;
    int differsFromPlainDouble = 0;
    for (const Point& p : Grid(-0.74366L, 0.13184L, -0.74362L, 0.13181L, 24, 16)) {
        const double dx = static_cast<double>(p.cx), dy = static_cast<double>(p.cy);
        const int count = IterateDouble(dx, dy, maxIter);
        ASSERT_EQ(count, IterateExtended(dx, dy, maxIter)) << dx << ", " << dy;
        differsFromPlainDouble += count != plainDouble(dx, dy, maxIter);
    }
    EXPECT_GT(differsFromPlainDouble, 0);

    // A point one 80-bit step from -2 rounds to -2 itself, which escapes at once.
    const Extended nearMinus2 = -2 + std::ldexp(1.0L, -56);
    ASSERT_NE(static_cast<Extended>(static_cast<double>(nearMinus2)), nearMinus2);
    EXPECT_EQ(IterateExtended(nearMinus2, 0, 1000), 1000);
    EXPECT_EQ(Iterate(arFloat64, nearMinus2, 0, 1000), 1);
}

TEST(KernelsTest, FixedKernelsFollowTheIntegerRulesExactly)
{
    struct Case {
        const char* name;
        Kernel kernel;
        FixedFormat format;
        Extended left, top, right, bottom;
        int maxIter;
    };
    const Case cases[] = {
        {"Fixed32 whole set", IterateFixed32, Fixed4_28, -2.9L, 2.9L, 2.9L, -2.9L, 300},
        {"Fixed32 boundary", IterateFixed32, Fixed4_28, -0.743659L, 0.131840L, -0.743629L, 0.131811L, 5000},
        {"Fixed32 near the range end", IterateFixed32, Fixed4_28, -7.99L, 7.99L, 7.99L, -7.99L, 50},
        {"Fixed16 whole set", IterateFixed16, Fixed4_12, -2.9L, 2.9L, 2.9L, -2.9L, 300},
        {"Fixed16 seahorse valley", IterateFixed16, Fixed4_12, -0.80L, 0.20L, -0.70L, 0.05L, 2000},
        {"Fixed16 near the range end", IterateFixed16, Fixed4_12, -7.99L, 7.99L, 7.99L, -7.99L, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int inside = 0, escapedLate = 0;
        for (const Point& p : Grid(c.left, c.top, c.right, c.bottom, 29, 23)) {
            const int expected = ReferenceFixed(c.format, p.cx, p.cy, c.maxIter);
            ASSERT_EQ(c.kernel(p.cx, p.cy, c.maxIter), expected)
                << static_cast<double>(p.cx) << ", " << static_cast<double>(p.cy);
            inside += expected == c.maxIter;
            escapedLate += expected > 10 && expected < c.maxIter;
        }
        if (c.maxIter > 50) {
            EXPECT_GT(inside, 0);
            EXPECT_GT(escapedLate, 0);
        }
    }
}

TEST(KernelsTest, FixedKernelsHandPointsOutsideTheirRangeToTheFloatKernel)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Point points[] = {{8, 0},       {-8, 0},  {0, 8},   {0, -8},  {1e300L, 0},
                            {0, -1e300L}, {inf, 0}, {nan, 0}, {0, nan}, {-9, 0.5L}};
    for (Kernel kernel : {IterateFixed32, IterateFixed16})
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<double>(p.cx) << ", " << static_cast<double>(p.cy));
            EXPECT_EQ(kernel(p.cx, p.cy, 100), IterateExtended(p.cx, p.cy, 100));
        }
    // Not a number never passes the escape test in floating point: the limit is reached.
    EXPECT_EQ(IterateFixed32(nan, 0, 100), 100);
    // Just inside the range the fixed-point kernels run on their own.
    EXPECT_EQ(IterateFixed32(7.999L, -7.999L, 100), 1);
    EXPECT_EQ(IterateFixed16(-7.999L, 7.999L, 100), 1);
}

TEST(KernelsTest, Fixed16KeepsTheContractAndAgreesAwayFromTheBoundary)
{
    for (int maxIter : {1, 2, 37, 1000})
        for (const Point& p : Grid(-2.5L, 1.5L, 1.0L, -1.5L, 36, 25)) {
            const int count = IterateFixed16(p.cx, p.cy, maxIter);
            ASSERT_GE(count, 1);
            ASSERT_LE(count, maxIter);
        }

    // Far from the boundary (the float count holds over a 0.01 neighbourhood) the 16-bit
    // arithmetic gives the 32-bit counts.
    const int maxIter = 60;
    int compared = 0;
    for (const Point& p : Grid(-2.2L, 1.2L, 0.8L, -1.2L, 31, 25)) {
        const int count = ReferenceFloat(p.cx, p.cy, maxIter);
        bool far = true;
        for (Point d : {Point{0.01L, 0}, Point{-0.01L, 0}, Point{0, 0.01L}, Point{0, -0.01L}})
            far = far && ReferenceFloat(p.cx + d.cx, p.cy + d.cy, maxIter) == count;
        if (!far)
            continue;
        ++compared;
        EXPECT_EQ(IterateFixed16(p.cx, p.cy, maxIter), IterateFixed32(p.cx, p.cy, maxIter))
            << static_cast<double>(p.cx) << ", " << static_cast<double>(p.cy);
    }
    EXPECT_GT(compared, 31 * 25 / 2);
}

TEST(KernelsTest, IterateRunsTheKernelOfEachArithmetic)
{
    struct Case {
        TArithmetic arithmetic;
        Kernel kernel;
    };
    const Case cases[] = {
        {arFloat80, IterateExtended}, {arFloat64, DoubleKernel},   {arFloat32, IterateFixed32},
        {arFixed32, IterateFixed32},  {arFixed16, IterateFixed16}, {arAutomatic, IterateExtended},
    };
    // Boundary points at a high limit, where the arithmetics give different counts.
    const std::vector<Point> points = Grid(-0.74366L, 0.13184L, -0.74362L, 0.13181L, 12, 9);
    for (const Case& c : cases)
        for (const Point& p : points)
            ASSERT_EQ(Iterate(c.arithmetic, p.cx, p.cy, 3000), c.kernel(p.cx, p.cy, 3000))
                << int(c.arithmetic) << " at " << static_cast<double>(p.cx) << ", "
                << static_cast<double>(p.cy);

    int float32DiffersFromFloat80 = 0;
    for (const Point& p : points)
        float32DiffersFromFloat80 +=
            Iterate(arFloat32, p.cx, p.cy, 3000) != Iterate(arFloat80, p.cx, p.cy, 3000);
    EXPECT_GT(float32DiffersFromFloat80, 0);
}

TEST(KernelsTest, FloatKernelsResetTheFpu)
{
    const std::uint16_t saved = FpuControlWord();
    LoadFpuControlWord(0x007F); // 24-bit mantissa
    ResetFpu();
    EXPECT_EQ(FpuControlWord(), 0x037F);

    for (Kernel kernel : {IterateExtended, DoubleKernel}) {
        LoadFpuControlWord(0x0C7F); // 24-bit mantissa, round toward zero
        kernel(-0.75L, 0.1L, 10);
        EXPECT_EQ(FpuControlWord(), 0x037F);
    }
    LoadFpuControlWord(saved);
}

// The scans and the tests' reference map pixels through the evaluator: on a 4 x 3 grid over
// (-2, 1, 1, -1) the pixel centres fall exactly on the columns -2, -1, 0, 1 and rows 1, 0, -1.
TEST(PixelEvaluatorTest, MapsPixelsOntoThePlaneGrid)
{
    TPlaneMapping mapping;
    mapping.SetWindow(-2, 1, 1, -1, 4, 3);
    TPixelJob job;
    job.FXScale = mapping.FXScale;
    job.FXOffset = mapping.FXOffset;
    job.FYScale = mapping.FYScale;
    job.FYOffset = mapping.FYOffset;
    const TPixelEvaluator e(job);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(e.PlaneX(x), Extended(x - 2)) << x;
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(e.PlaneY(y), Extended(1 - y)) << y;
}

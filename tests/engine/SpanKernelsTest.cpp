// The span kernels against the one-point kernels: every count the same, for every arithmetic
// and kernel set, including points at and beyond the edges of the fixed-point range.
#include "engine/Kernels.h"
#include "engine/KernelsAvx2.h"
#include "engine/KernelsAvx512.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

struct TPoints {
    std::vector<Extended> Cx, Cy;
    void Add(Extended x, Extended y)
    {
        Cx.push_back(x);
        Cy.push_back(y);
    }
    int Size() const { return int(Cx.size()); }
};

// A grid over a window, row after row.
void AddGrid(TPoints& p, Extended left, Extended top, Extended right, Extended bottom, int columns, int rows)
{
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            p.Add(left + (right - left) * i / (columns - 1), top + (bottom - top) * j / (rows - 1));
}

// An 80-bit number without its leading mantissa bit (an exponent of 1 and half a mantissa):
// no operation makes one, the x87 unit takes it as not a number.
Extended Unnormal()
{
    unsigned char bytes[sizeof(Extended)] = {};
    const std::uint64_t mantissa = std::uint64_t{1} << 62;
    const std::uint16_t exponent = 16383;
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &exponent, 2);
    Extended v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// Values at the edges of a fixed-point format with `frac` fraction bits: +-8 itself (outside),
// the last representable steps below it, around the escape radius and the overflow of the
// squares, and numbers that are not finite.
std::vector<Extended> EdgeValues(int frac)
{
    const Extended unit = std::ldexp(1.0L, -frac);
    const Extended inf = std::numeric_limits<Extended>::infinity();
    std::vector<Extended> v = {0,
                               unit,
                               -unit,
                               2,
                               -2,
                               2 - unit,
                               -2 + unit,
                               2 + unit,
                               2 * std::sqrt(2.0L),
                               2 * std::sqrt(2.0L) + unit,
                               -2 * std::sqrt(2.0L) - unit,
                               2 * std::sqrt(2.0L) + 2 * unit,
                               2.8284271247L,
                               -2.8284271247L,
                               4,
                               -4,
                               7.5L,
                               -7.5L,
                               8 - unit,
                               -8 + unit,
                               8 - unit / 2,
                               -8 + unit / 2,
                               8,
                               -8,
                               8 + unit,
                               100,
                               -1e30L,
                               1e-20L,
                               -1e-4940L,
                               1e-4940L,
                               inf,
                               -inf,
                               std::numeric_limits<Extended>::quiet_NaN(),
                               Unnormal()};
    return v;
}

std::vector<int> Reference(TArithmetic a, const TPoints& p, int maxIter)
{
    std::vector<int> counts(std::size_t(p.Size()));
    for (int i = 0; i < p.Size(); ++i)
        counts[std::size_t(i)] = Iterate(a, p.Cx[std::size_t(i)], p.Cy[std::size_t(i)], maxIter);
    return counts;
}

// Index of the first difference, -1 when none.
int FirstDifference(const std::vector<int>& a, const std::vector<int>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return int(i);
    return -1;
}

struct TArithmeticCase {
    TArithmetic Arithmetic;
    int Frac; // fraction bits of its fixed point (0: floating point)
};
const TArithmeticCase Arithmetics[] = {
    {arFloat80, 0}, {arFloat64, 0}, {arFixed32, 28}, {arFloat32, 28}, {arFixed16, 12}};

TPoints MixedPoints(int frac, int gridSide, std::uint32_t seed)
{
    TPoints p;
    AddGrid(p, -2.5L, 1.5L, 1.5L, -1.5L, gridSide, gridSide);                                 // the whole set
    AddGrid(p, -0.7436448L, 0.1318264L, -0.7436430L, 0.1318252L, gridSide / 4, gridSide / 4); // a spiral
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> wide(-9.0, 9.0), near(-2.1, 2.1);
    for (int i = 0; i < gridSide * 8; ++i)
        p.Add(wide(random), wide(random));
    for (int i = 0; i < gridSide * 8; ++i)
        p.Add(near(random), near(random));
    if (frac > 0) {
        const std::vector<Extended> edges = EdgeValues(frac);
        for (Extended x : edges)
            for (Extended y : edges)
                p.Add(x, y);
    }
    return p;
}

// The kernel sets this processor runs; the first call names those it lacks, which are not
// tested here.
const std::vector<TKernelSet>& TestedSets()
{
    static const std::vector<TKernelSet> sets = [] {
        std::vector<TKernelSet> v;
        for (TKernelSet set : KernelSets) {
            if (KernelSetAvailable(set))
                v.push_back(set);
            else
                std::printf("[ SKIPPED  ] kernel set %s: not on this processor\n", KernelSetName(set));
        }
        return v;
    }();
    return sets;
}

} // namespace

TEST(SpanKernelsTest, EverySpanGivesTheCountsOfTheOnePointKernels)
{
    for (const TArithmeticCase& c : Arithmetics) {
        for (int maxIter : {1, 2, 3, 250}) {
            SCOPED_TRACE(testing::Message() << "arithmetic " << int(c.Arithmetic) << " limit " << maxIter);
            const TPoints p = MixedPoints(c.Frac, 120, 7u + std::uint32_t(maxIter));
            const std::vector<int> expected = Reference(c.Arithmetic, p, maxIter);
            for (TKernelSet set : TestedSets()) {
                SCOPED_TRACE(KernelSetName(set));
                std::vector<int> counts(expected.size(), -1);
                EXPECT_EQ(IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), maxIter,
                                      counts.data(), {}, set),
                          p.Size());
                const int at = FirstDifference(counts, expected);
                EXPECT_EQ(at, -1) << "at (" << double(p.Cx[std::size_t(std::max(at, 0))]) << ", "
                                  << double(p.Cy[std::size_t(std::max(at, 0))]) << ")";
                // Short spans, and spans cut anywhere, give the same counts.
                std::vector<int> pieces(expected.size(), -1);
                for (int start = 0; start < p.Size();) {
                    const int n = std::min(p.Size() - start, 1 + (start * 7) % 37);
                    IterateSpan(c.Arithmetic, p.Cx.data() + start, p.Cy.data() + start, n, maxIter,
                                pieces.data() + start, {}, set);
                    start += n;
                }
                EXPECT_EQ(FirstDifference(pieces, expected), -1);
            }
        }
    }
}

// A few million points through each vector kernel at the limits that matter for them: the
// short orbits of the whole set, long ones near its boundary, every point at the range edges.
TEST(SpanKernelsTest, VectorKernelsMatchTheScalarKernelsOnMillionsOfPoints)
{
    std::vector<TKernelSet> vectorSets;
    for (TKernelSet set : TestedSets())
        if (set != ksScalar)
            vectorSets.push_back(set);
    if (vectorSets.empty())
        GTEST_SKIP() << "this processor has no AVX2: the vector kernels are not used here";
    struct Case {
        TArithmetic Arithmetic;
        int Frac;
        int MaxIter;
        int GridSide;
    } cases[] = {
        {arFixed32, 28, 60, 1100},  {arFixed32, 28, 1000, 500}, {arFixed32, 28, 65535, 40},
        {arFixed32, 28, 6, 0},      {arFixed16, 12, 60, 1100},  {arFixed16, 12, 1000, 400},
        {arFixed16, 12, 65535, 40}, {arFixed16, 12, 6, 0},
    };
    // Uniform over the whole range, few iterations: orbits that leave through every test (the
    // sum of the squares, a square's overflow, values that would wrap) at every step.
    auto uniform = [](std::uint32_t seed) {
        TPoints p;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> range(-8.0, 8.0);
        for (int i = 0; i < 1'000'000; ++i)
            p.Add(range(random), range(random));
        return p;
    };
    std::int64_t points = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arithmetic " << int(c.Arithmetic) << " limit " << c.MaxIter);
        const TPoints p = c.GridSide > 0 ? MixedPoints(c.Frac, c.GridSide, 11u) : uniform(c.Frac);
        points += p.Size();
        const std::size_t size = std::size_t(p.Size());
        std::vector<int> scalar(size), scalarKept(size);
        std::vector<TColorFraction> scalarFractions(size);
        IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), c.MaxIter, scalar.data(), {}, ksScalar);
        IterateSpanFractions(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), c.MaxIter, scalarKept.data(),
                             scalarFractions.data(), {}, ksScalar);
        for (TKernelSet set : vectorSets) {
            SCOPED_TRACE(KernelSetName(set));
            std::vector<int> vector(size, -1);
            IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), c.MaxIter, vector.data(), {}, set);
            const int at = FirstDifference(vector, scalar);
            EXPECT_EQ(at, -1) << "at (" << double(p.Cx[std::size_t(std::max(at, 0))]) << ", "
                              << double(p.Cy[std::size_t(std::max(at, 0))]) << ")";
            // The kernels that keep the escaped iterate: the same counts, and the same iterate
            // (hence the same fraction) as the scalar kernel's.
            std::vector<int> kept(size, -1);
            std::vector<TColorFraction> fractions(size);
            IterateSpanFractions(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), c.MaxIter, kept.data(),
                                 fractions.data(), {}, set);
            EXPECT_EQ(FirstDifference(kept, scalar), -1);
            std::size_t differ = 0;
            while (differ < size && fractions[differ] == scalarFractions[differ])
                ++differ;
            EXPECT_EQ(differ, size) << "fraction at (" << double(p.Cx[std::min(differ, size - 1)]) << ", "
                                    << double(p.Cy[std::min(differ, size - 1)]) << ")";
        }
        EXPECT_EQ(scalarKept, scalar);
    }
    EXPECT_GT(points, 4'000'000);
}

// Every span length from one point to several times the lanes of the widest kernel (up to 64
// lanes in flight): the lanes partly filled, exactly filled, refilled, emptied at the end;
// inside points among short orbits so that lanes finish at every round.
TEST(SpanKernelsTest, EverySpanLengthGivesTheScalarCounts)
{
    TPoints all;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> near(-2.2, 1.0), inside(-0.3, 0.2);
    for (int i = 0; i < 400; ++i) {
        if (i % 3 == 0)
            all.Add(inside(random), inside(random));
        else
            all.Add(near(random), near(random) * 0.7);
    }
    for (TArithmetic a : {arFixed32, arFixed16}) {
        const int maxIter = 300;
        const std::vector<int> expected = Reference(a, all, maxIter);
        for (TKernelSet set : TestedSets()) {
            SCOPED_TRACE(testing::Message() << "arithmetic " << int(a) << " " << KernelSetName(set));
            for (int n = 1; n <= 200; ++n) {
                const int from = (n * 13) % (all.Size() - n);
                std::vector<int> counts(std::size_t(n), -1);
                ASSERT_EQ(IterateSpan(a, all.Cx.data() + from, all.Cy.data() + from, n, maxIter,
                                      counts.data(), {}, set),
                          n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(counts[std::size_t(i)], expected[std::size_t(from + i)])
                        << "length " << n << " point " << i;
            }
        }
    }
}

// A break stops the span between points: what was done is a prefix, exact; nothing after it
// is written. Inside the set every point takes the whole limit; across its boundary short and
// long orbits are mixed, so that the break finds points that wait for a lane in some kernels.
TEST(SpanKernelsTest, BreakLeavesAnExactPrefix)
{
    struct Window {
        const char* Name;
        Extended Left, Top, Right, Bottom;
    } windows[] = {{"inside", -0.2L, 0.2L, 0.2L, -0.2L}, {"across the boundary", -0.9L, 0.45L, 0.3L, -0.45L}};
    for (const Window& w : windows) {
        for (const TArithmeticCase& c : Arithmetics) {
            for (TKernelSet set : TestedSets()) {
                SCOPED_TRACE(testing::Message()
                             << w.Name << " arithmetic " << int(c.Arithmetic) << " " << KernelSetName(set));
                TPoints p;
                // Far more work than the widest kernel does before the flag is raised, even on
                // a loaded machine.
                AddGrid(p, w.Left, w.Top, w.Right, w.Bottom, 300, 300);
                const int maxIter = 65535;
                std::atomic<bool> flag{true};
                TSpanBreak brk;
                brk.Flags[1] = &flag;
                std::vector<int> counts(std::size_t(p.Size()), -1);
                EXPECT_EQ(IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), maxIter,
                                      counts.data(), brk, set),
                          0);
                EXPECT_EQ(counts[0], -1);

                // The flag raised a while after the span starts. On a loaded machine this thread
                // may not even reach the span before it is raised (nothing done): then again,
                // later.
                int done = 0;
                for (int delay : {5, 20, 80, 320}) {
                    flag = false;
                    std::thread raise([&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                        flag = true;
                    });
                    std::fill(counts.begin(), counts.end(), -1);
                    done = IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), p.Size(), maxIter,
                                       counts.data(), brk, set);
                    raise.join();
                    if (done > 0)
                        break;
                }
                EXPECT_GT(done, 0);
                EXPECT_LT(done, p.Size());
                if (done <= 0 || done >= p.Size())
                    continue;
                std::vector<int> expected(static_cast<std::size_t>(done));
                IterateSpan(c.Arithmetic, p.Cx.data(), p.Cy.data(), done, maxIter, expected.data(), {},
                            ksScalar);
                for (int i = 0; i < done; ++i)
                    ASSERT_EQ(counts[std::size_t(i)], expected[std::size_t(i)]) << i;
                for (int i = done; i < p.Size(); ++i)
                    ASSERT_EQ(counts[std::size_t(i)], -1) << i;
            }
        }
    }
}

// The vector conversion of a span's numbers into the kernels' integers: Trunc(v * 2^frac) for
// every ordinary number in range, at every place of a vector and every length; any number out
// of range, not finite or without its leading bit refuses the whole span.
TEST(SpanKernelsTest, VectorConversionTruncatesOrRefuses)
{
    struct Converter {
        TKernelSet Set;
        bool (*To32)(const long double*, int, std::int32_t*);
        bool (*To16)(const long double*, int, std::int16_t*);
    } converters[] = {{ksAvx2, ToFixed32Avx2, ToFixed16Avx2}, {ksAvx512, ToFixed32Avx512, ToFixed16Avx512}};
    for (const Converter& c : converters) {
        if (!KernelSetAvailable(c.Set))
            continue; // (named by TestedSets)
        for (const int frac : {28, 12}) {
            SCOPED_TRACE(testing::Message() << KernelSetName(c.Set) << " fraction bits " << frac);
            std::vector<Extended> good, bad;
            for (Extended v : EdgeValues(frac)) {
                const bool ordinary = std::fabs(v) < 8 && (v == 0 || std::fpclassify(v) == FP_NORMAL ||
                                                           std::fpclassify(v) == FP_SUBNORMAL);
                (ordinary ? good : bad).push_back(v);
            }
            good.push_back(-0.0L);
            std::mt19937 random(3);
            std::uniform_real_distribution<double> range(-8.0, 8.0);
            for (int i = 0; i < 200; ++i)
                good.push_back(Extended(range(random)) / (i % 3 == 0 ? 1 : 3));
            ASSERT_GE(bad.size(), 8u);
            auto convert = [&](const std::vector<Extended>& v, std::vector<std::int64_t>& out) {
                out.assign(v.size(), 0);
                if (frac == 28) {
                    std::vector<std::int32_t> fixed(v.size());
                    const bool ok = c.To32(v.data(), int(v.size()), fixed.data());
                    std::copy(fixed.begin(), fixed.end(), out.begin());
                    return ok;
                }
                std::vector<std::int16_t> fixed(v.size());
                const bool ok = c.To16(v.data(), int(v.size()), fixed.data());
                std::copy(fixed.begin(), fixed.end(), out.begin());
                return ok;
            };
            std::vector<std::int64_t> out;
            for (std::size_t length = 1; length <= 17; ++length) {
                for (std::size_t from = 0; from + length <= good.size(); from += length) {
                    const std::vector<Extended> span(good.begin() + long(from),
                                                     good.begin() + long(from + length));
                    ASSERT_TRUE(convert(span, out)) << "length " << length << " from " << from;
                    for (std::size_t i = 0; i < length; ++i)
                        ASSERT_EQ(out[i], std::int64_t(std::trunc(std::ldexp(span[i], frac))))
                            << double(span[i]) << " length " << length;
                }
                for (Extended b : bad)
                    for (std::size_t at = 0; at < length; ++at) {
                        std::vector<Extended> span(good.begin(), good.begin() + long(length));
                        span[at] = b;
                        EXPECT_FALSE(convert(span, out)) << double(b) << " at " << at << " of " << length;
                    }
            }
        }
    }
}

// QUORBIT_KERNEL: a set the processor runs is used; no value, an unknown name (names are
// exact) or a set the processor lacks leave the fastest set.
TEST(SpanKernelsTest, KernelSetVariableForcesAnAvailableSet)
{
    TKernelSet fastest = ksScalar;
    for (TKernelSet set : KernelSets)
        if (KernelSetAvailable(set))
            fastest = set;
    struct Case {
        const char* Value;
        TKernelSet Set;
        TKernelRequest Request;
    };
    std::vector<Case> cases = {{nullptr, fastest, krNone},
                               {"", fastest, krNone},
                               {"sse9", fastest, krUnknown},
                               {"AVX2", fastest, krUnknown},
                               {"scalar", ksScalar, krFollowed}};
    for (TKernelSet set : {ksAvx2, ksAvx512})
        cases.push_back(KernelSetAvailable(set) ? Case{KernelSetName(set), set, krFollowed}
                                                : Case{KernelSetName(set), fastest, krUnavailable});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "(not set)");
        TKernelRequest request = krFollowed;
        EXPECT_EQ(ChooseKernelSet(c.Value, &request), c.Set);
        EXPECT_EQ(request, c.Request);
    }
}

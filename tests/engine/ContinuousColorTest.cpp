// Continuous colouring: the fraction of an escaped point, its blended colour and the index
// plane that keeps it for recolouring.
#include "engine/ContinuousColor.h"

#include "EscapeIterate.h"
#include "engine/IndexPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Red rises by 8 per entry: bands would differ by 8 between neighbouring counts.
std::unique_ptr<TColorMap> RampMap()
{
    auto map = std::make_unique<TColorMap>();
    for (int i = 0; i < ColorMapSize; ++i)
        (*map)[std::size_t(i)] = TColor((i * 8) & 0xFF) | 0x004000u;
    return map;
}

int RedOf(TColor c)
{
    return int(c & 0xFFu);
}

TEST(ContinuousColor, NeighbouringCountsGetNearbyColours)
{
    const auto map = RampMap();
    // Rows of close points across the bands outside the set (counts 3 to 30 or so), on both
    // sides of the real axis and away from it.
    struct {
        Extended x0, x1, y;
    } rows[] = {{0.26L, 0.6L, 0.0L}, {-2.4L, -1.6L, 0.05L}, {-0.9L, -0.6L, 0.35L}, {-0.2L, 0.3L, -1.05L}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << double(row.x0) << " " << double(row.y));
        const int points = 20000;
        TEscapePoint last = IterateWithLastIterate(row.x0, row.y, 30);
        TColor lastColor = BlendedColor(map->data(), TColorIndex(last.Count),
                                        EscapeFraction(last.X, last.Y, row.x0, row.y), 29);
        int crossings = 0, run = 0; // run: the points of the count just left
        int lastStep = 0;           // the colour's change between the last two points
        for (int i = 1; i <= points; ++i) {
            const Extended cx = row.x0 + (row.x1 - row.x0) * i / points;
            const TEscapePoint p = IterateWithLastIterate(cx, row.y, 30);
            const int lastRun = run;
            run = p.Count == last.Count ? run + 1 : 0;
            if (p.Count >= 30 || last.Count >= 30 || p.Count < 3 || last.Count < 3) {
                last = p;
                lastColor =
                    BlendedColor(map->data(), TColorIndex(p.Count), EscapeFraction(p.X, p.Y, cx, row.y), 29);
                continue;
            }
            const TColor color =
                BlendedColor(map->data(), TColorIndex(p.Count), EscapeFraction(p.X, p.Y, cx, row.y), 29);
            // Crossing to the next count the colour goes on as it moved within the band (a
            // rounding step and twice its last change), where bands would jump by a whole step of
            // the map (8).
            const int step = std::abs(RedOf(color) - RedOf(lastColor));
            if (std::abs(p.Count - last.Count) == 1 && lastRun >= 2) {
                ++crossings;
                EXPECT_LE(step, 2 + 2 * lastStep) << i << " counts " << last.Count << " " << p.Count;
            }
            lastStep = step;
            EXPECT_EQ(color & 0xFFFF00u, 0x004000u); // green and blue stay as both entries have them
            last = p;
            lastColor = color;
        }
        EXPECT_GE(crossings, 3);
    }
}

TEST(ContinuousColor, FractionOfOddIteratesAndBlendEnds)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const int zero = ColorFractionZero;
    EXPECT_EQ(EscapeFraction(0.5L, 0.5L, 0.1L, 0.1L), zero); // not escaped
    EXPECT_EQ(EscapeFraction(nan, 0, 0.3L, 0), zero);
    EXPECT_EQ(EscapeFraction(inf, 0, 0.3L, 0), zero);
    EXPECT_EQ(EscapeFraction(1e3000L, 1e3000L, 0, 0), zero); // overflows in the continuation
    EXPECT_EQ(EscapeFraction(2.0L, 0, 0, 0), zero);          // |z| = 2 exactly: the count itself
    EXPECT_EQ(EscapeFraction(3.99L, 0, 0, 0), zero + 64);    // |z| near 4: one count lower

    const auto map = RampMap();
    struct {
        int index, fraction, top, red;
    } cases[] = {
        {10, zero, 29, 80},       {10, zero + 32, 29, 76}, // half way down to 72
        {10, zero - 16, 29, 82},  {10, zero + 64, 29, 72}, {10, zero + 100, 29, 8 * 10 - 8 * 100 / 64},
        {2, zero + 127, 29, 8},   // held to entry 1: never the inside's entry
        {29, zero - 64, 29, 232}, // held to the highest count
        {0, zero + 30, 29, 0},    // inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedOf(BlendedColor(map->data(), TColorIndex(c.index), TColorFraction(c.fraction), c.top)),
                  c.red)
            << c.index << " " << c.fraction;
}

TEST(ContinuousColor, ColoursOfASpanAreThoseOfEachPoint)
{
    // A map of random words (the top byte too, which the blend leaves out), every fraction
    // with counts across the map (1, the top, the limit), in spans of every length mod 8.
    auto map = std::make_unique<TColorMap>();
    std::mt19937 random(5);
    for (TColor& c : *map)
        c = TColor(random());
    for (int maxIter : {1, 2, 30, 65535}) {
        std::vector<int> counts;
        std::vector<TColorFraction> fractions;
        for (int f = 0; f < 256; ++f)
            for (int count : {1, 2, maxIter / 2, maxIter - 2, maxIter - 1, maxIter}) {
                counts.push_back(std::clamp(count, 1, maxIter));
                fractions.push_back(TColorFraction(f));
            }
        for (int length : {int(counts.size()), 7, 13}) {
            std::vector<TColor> colours(std::size_t(length), 0);
            BlendedCountColors(map->data(), counts.data(), fractions.data(), length, maxIter, colours.data());
            for (int i = 0; i < length; ++i) {
                const int count = counts[std::size_t(i)];
                ASSERT_EQ(colours[std::size_t(i)],
                          BlendedColor(map->data(), TColorIndex(count == maxIter ? 0 : count),
                                       fractions[std::size_t(i)], maxIter - 1))
                    << maxIter << " " << count << " " << int(fractions[std::size_t(i)]);
            }
        }
    }
}

// The doubles of 80-bit values read from their bits: those the 80-bit unit gives (ties to
// even, a carry into the exponent, signed zeros, overflow), the values the bits cannot give
// among others (they go through the unit), for every width, start and length.
TEST(ContinuousColor, RoundToDoublesIsTheUnitsRounding)
{
    const Extended ulp = std::ldexp(Extended(1), -52), half = ulp / 2, bit = ulp / 1024;
    const Extended cases[] = {
        0.0L,
        -0.0L,
        1.0L,
        -7.999999999999999999L,
        1 + half,           // a tie: to the even 1
        1 + ulp + half,     // a tie: to the even 1 + 2 ulp
        1 + half + bit / 2, // just above the tie: up
        1 + half - bit / 2, // just below: down
        -(1 + ulp + half),  // negative
        2 - bit,            // rounds up to 2: the carry into the exponent
        0.1L,
        -1.5e-300L,
        std::numeric_limits<double>::max() * (1 + half / 2), // overflows: infinity
    };
    const Extended refused[] = {
        std::numeric_limits<double>::denorm_min(), // a double's denormal
        1e-4000L,
        std::numeric_limits<Extended>::denorm_min(),
        std::numeric_limits<Extended>::infinity(),
        -std::numeric_limits<Extended>::quiet_NaN(),
    };
    std::mt19937_64 random(11);
    std::vector<Extended> values(std::begin(cases), std::end(cases));
    // Random bits across the exponents of a view's points, then the values the bits do not
    // give (in order, the others are all read from their bits).
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(Extended(random()) / 0x1p64L + 0.5L, int(random() % 200) - 190) *
                         (random() & 1 ? -1 : 1));
    values.insert(values.end(), std::begin(refused), std::end(refused));
    std::vector<Extended> shuffled = values;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::vector<Extended>* order : {&values, &shuffled})
        for (int lanes : {8, 4, 0})
            for (int from : {0, 1, 5})
                for (int count : {int(order->size()) - from, 1, 7, 8, 9, 13, 17}) {
                    std::vector<double> out(std::size_t(count), 12345);
                    RoundToDoubles(order->data() + from, count, out.data(), lanes);
                    for (int j = 0; j < count; ++j) {
                        const double unit = double((*order)[std::size_t(from + j)]);
                        ASSERT_EQ(std::memcmp(&out[std::size_t(j)], &unit, sizeof unit), 0)
                            << lanes << " " << from + j << " " << out[std::size_t(j)] << " " << unit;
                    }
                }
}

TEST(ContinuousColor, IndexPlaneKeepsFractionsForRecolouring)
{
    TIndexPlane plane(5, 3);
    plane.SetFractions(true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            plane.Row(y)[x] = TColorIndex(x * 3 + y);
            plane.FractionRow(y)[x] = TColorFraction(40 * x + y);
        }
    const auto map = RampMap();
    const QImage image = RecolorImage(plane, map->data(), 100);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, y),
                      ColorToRgb32(BlendedColor(map->data(), plane.At(x, y), plane.FractionAt(x, y), 99)));

    const TIndexPlane doubled = plane.Scaled(10, 6);
    ASSERT_TRUE(doubled.HasFractions());
    EXPECT_EQ(doubled.FractionAt(9, 5), plane.FractionAt(4, 2));
    EXPECT_EQ(doubled.At(9, 5), plane.At(4, 2));

    TIndexPlane bands(5, 3);
    for (int x = 0; x < 5; ++x)
        bands.Row(1)[x] = TColorIndex(x + 2);
    EXPECT_FALSE(bands.HasFractions());
    EXPECT_FALSE(bands.Scaled(7, 7).HasFractions());
    EXPECT_EQ(RecolorImage(bands, map->data()).pixel(3, 1), ColorToRgb32((*map)[5]));
    plane.SetFractions(false);
    EXPECT_FALSE(plane.HasFractions());
}

} // namespace

// The palette editor's logic without a window: the strip's scale, the sorting builder, the
// record/cursor conversions, random colours and palettes, colour labels and the colour chart.
#include "paletteeditor/PatternLogic.h"

#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using testenv::Palette;

constexpr TColor Red = 0x020000FF;
constexpr TColor Blue = 0x02FF0000;

TEST(StripScale, CountsAndPixels)
{
    // A 326-pixel strip for 1000 iterations: count = Round(x * 1000 / 325), pixel = Trunc(p * 325 / 1000).
    const TPlaneMapping m = StripMapping(326, 30, 1000);
    struct {
        int x, count;
    } counts[] = {{0, 0},     {1, 3},     {2, 6},      {13, 40},   {162, 498},
                  {163, 502}, {324, 997}, {325, 1000}, {326, 1003}};
    for (const auto& c : counts)
        EXPECT_EQ(StripCountAtPixel(m, c.x), c.count) << "x " << c.x;
    struct {
        int count, x;
    } pixels[] = {{0, 0}, {3, 0}, {4, 1}, {7, 2}, {500, 162}, {999, 324}, {1000, 325}, {-4, -1}};
    for (const auto& p : pixels)
        EXPECT_EQ(StripPixelOfCount(m, p.count), p.x) << "count " << p.count;

    // Ties round to even: on a 3-pixel strip the middle column stands for half the limit.
    EXPECT_EQ(StripCountAtPixel(StripMapping(3, 30, 1), 1), 0);
    EXPECT_EQ(StripCountAtPixel(StripMapping(5, 30, 2), 1), 0);
    EXPECT_EQ(StripCountAtPixel(StripMapping(5, 30, 2), 3), 2);
}

TEST(StripScale, EveryScaleMapsTheWholeRangeInOrder)
{
    for (int scale : {-6, -1, 0, 3, 6, 12}) {
        for (int maxIter : {1, 100, 1000, 65535}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " limit " << maxIter);
            const int w = ScaledStripWidth(scale, 328) - 2;
            const TPlaneMapping m = StripMapping(w, 30, maxIter);
            EXPECT_EQ(StripCountAtPixel(m, 0), 0);
            EXPECT_EQ(StripCountAtPixel(m, w - 1), maxIter);
            EXPECT_EQ(StripPixelOfCount(m, 0), 0);
            EXPECT_EQ(StripPixelOfCount(m, maxIter), w - 1);
            int previous = 0;
            for (int x = 0; x < w; ++x) {
                const int count = StripCountAtPixel(m, x);
                ASSERT_GE(count, previous);
                previous = count;
                // With at least one count per column, a cursor placed from the count of a column
                // stands on that column or the one left of it.
                if (maxIter >= w - 1) {
                    const int back = StripPixelOfCount(m, count);
                    ASSERT_LE(back, x);
                    ASSERT_GE(back, x - 1);
                }
            }
        }
    }
}

TEST(StripScale, ScaleWidths)
{
    EXPECT_EQ(ScaledStripWidth(0, 328), 328);
    EXPECT_EQ(ScaledStripWidth(1, 328), 394);  // 393.6
    EXPECT_EQ(ScaledStripWidth(-1, 328), 273); // 273.33
    EXPECT_EQ(ScaledStripWidth(6, 328), 979);
    // "1:1": about one pixel per iteration.
    EXPECT_EQ(OneToOneScale(1000, 328), 6);
    EXPECT_EQ(OneToOneScale(328, 328), 0);
    EXPECT_EQ(OneToOneScale(100, 328), -7); // ln(0.305) / ln 1.2 = -6.51
    EXPECT_EQ(OneToOneScale(65535, 328), 29);
}

TEST(EditorBuilder, SortsThenFillsAsTheDocumentBuilderDoes)
{
    TColorMap map;
    struct Case {
        std::string name;
        std::vector<TColorBarRec> cursors;
        std::vector<int> order;
    } cases[] = {
        {"none", {}, {}},
        {"one cursor", {{5, Red}}, {0}},
        {"already sorted", {{0, Red}, {10, Blue}}, {0, 1}},
        {"descending pair is sorted first", {{5, Red}, {3, Blue}}, {1, 0}},
        {"equal positions keep their order", {{8, Red}, {2, Blue}, {8, Blue}, {0, Red}}, {3, 1, 0, 2}},
        {"positions outside the map", {{70000, Red}, {-5, Blue}, {65530, Red}}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.fill(0xDEADBEEF);
        EXPECT_EQ(InterpolateCursors(c.cursors, map), c.order);
        // The map is the document builder's map of the sorted record.
        TColorBarsData sorted;
        ResetColorBarsData(sorted);
        for (std::size_t k = 0; k < c.order.size(); ++k)
            sorted.Bars[k] = c.cursors[std::size_t(c.order[k])];
        EXPECT_TRUE(map == BuildColorMap(sorted));
    }

    // Cursors (5, red) and (3, blue): the builder fills 3..5 from blue to red.
    InterpolateCursors({{5, Red}, {3, Blue}}, map);
    EXPECT_EQ(map[2], 0u);
    EXPECT_EQ(map[3], Blue);
    EXPECT_EQ(map[4], RGBColor(128, 0, 128));
    EXPECT_EQ(map[5], Red);
    EXPECT_EQ(map[6], 0u);
    // Two cursors at one position: the later one in the sorted order gives the entry.
    InterpolateCursors({{0, Red}, {4, Red}, {4, 0x00FF0000}}, map);
    EXPECT_EQ(map[4], Blue);
}

TEST(EditorRecord, CursorsAndRecords)
{
    const TColorBarsData data = Palette({{0, Red}, {10, Blue}, {-1, Red}, {30, Red}}, 77);
    const std::vector<TColorBarRec> cursors = CursorsOfRecord(data);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[1].Position, 10);

    TColorBarsData back = RecordOfCursors(cursors, 500);
    EXPECT_EQ(ColorBarCount(back), 2);
    EXPECT_EQ(back.MaxIter, 500);
    EXPECT_EQ(back.Bars[2].Position, -1);

    // At most 100 cursors reach the record, in list order.
    std::vector<TColorBarRec> many;
    for (int i = 0; i < 130; ++i)
        many.push_back({129 - i, Red});
    back = RecordOfCursors(many, 129);
    EXPECT_EQ(ColorBarCount(back), 100);
    EXPECT_EQ(back.Bars[0].Position, 129);
    EXPECT_EQ(back.Bars[99].Position, 30);
    EXPECT_TRUE(CursorsOfRecord(RecordOfCursors({}, 5)).empty());
}

TEST(RandomPalette, LayoutAndSeededReproduction)
{
    for (int n : {-3, 0, 1, 2, 5, 100}) {
        SCOPED_TRACE(n);
        TPatternRandom random(1234);
        const std::vector<TColorBarRec> palette = RandomPalette(n, 1000, random);
        ASSERT_EQ(int(palette.size()), std::max(n, 0));
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const TColorBarRec& c = palette[i];
            EXPECT_EQ(c.Color >> 24, 2u);
            if (i == 0)
                EXPECT_EQ(c.Position, 0);
            else if (int(i) == n - 1)
                EXPECT_EQ(c.Position, 1000);
            else {
                EXPECT_GE(c.Position, 0);
                EXPECT_LT(c.Position, 1000);
            }
        }
        // The same seed gives the same palette; colours are drawn before positions, red first.
        TPatternRandom again(1234);
        const std::vector<TColorBarRec> second = RandomPalette(n, 1000, again);
        ASSERT_EQ(second.size(), palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i)
            EXPECT_EQ(second[i], palette[i]);
        if (n >= 1) {
            TPatternRandom replay(1234);
            const int r = RandomBelow(replay, 256), g = RandomBelow(replay, 256),
                      b = RandomBelow(replay, 256);
            EXPECT_EQ(palette[0].Color, RGBColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
        }
    }
    // A limit of one: every middle cursor stands at 0.
    TPatternRandom random(7);
    for (const TColorBarRec& c : RandomPalette(5, 1, random))
        EXPECT_TRUE(c.Position == 0 || c.Position == 1);
}

TEST(RandomPalette, EveryChannelValueOccurs)
{
    // Drawn uniformly: every value 0..255 shows up on each channel (1 included, which scaling a
    // draw of 0..254 by 255 and keeping its lowest byte could never give).
    TPatternRandom random(42);
    std::set<int> reds, greens, blues;
    for (int i = 0; i < 20000; ++i) {
        const TRGB c = SplitColor(RandomColor(random));
        reds.insert(c.R);
        greens.insert(c.G);
        blues.insert(c.B);
    }
    EXPECT_EQ(reds.size(), 256u);
    EXPECT_EQ(greens.size(), 256u);
    EXPECT_EQ(blues.size(), 256u);
    // Two generators seeded from the clock one after the other differ.
    TPatternRandom a = ClockSeededRandom(), b = ClockSeededRandom();
    EXPECT_NE(a(), b());
}

TEST(ColorLabels, NamesHexadecimalRgbOrNothing)
{
    struct {
        TColor color;
        bool index, rgb;
        const char* text;
    } cases[] = {
        {0x000000FF, true, true, "clRed"},
        {0x00FFFFFF, true, false, "clWhite"},
        {0x00808080, true, false, "clGray"},
        {0x00FFFF00, true, false, "clAqua"},
        {0x020000FF, true, false, "$020000FF"},
        {0x00FF8040, true, false, "$00FF8040"},
        {0x00FF8040, false, true, "(64 128 255)"},
        {0x020000FF, false, true, "(255 0 0)"},
        {0x00FF8040, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorLabelText(c.color, c.index, c.rgb), QString::fromLatin1(c.text));
}

TEST(ColorChart, HueAcrossWhiteToHueToBlackDown)
{
    const QImage chart = MakeColorChart();
    ASSERT_EQ(chart.size(), QSize(142, 85));
    const int middle = 42;
    for (int x : {0, 30, 71, 120, 141}) {
        EXPECT_EQ(chart.pixel(x, 0), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(chart.pixel(x, 84), qRgb(0, 0, 0)) << x;
        // The middle row is fully saturated: one channel full, one empty.
        const QColor c = QColor::fromRgb(chart.pixel(x, middle));
        EXPECT_EQ(std::max({c.red(), c.green(), c.blue()}), 255) << x;
        EXPECT_EQ(std::min({c.red(), c.green(), c.blue()}), 0) << x;
    }
    EXPECT_EQ(chart.pixel(0, middle), qRgb(255, 0, 0));
    // A third of the way: green; two thirds: blue.
    EXPECT_NEAR(QColor::fromRgb(chart.pixel(47, middle)).hue(), 120, 3);
    EXPECT_NEAR(QColor::fromRgb(chart.pixel(95, middle)).hue(), 240, 3);
}

} // namespace

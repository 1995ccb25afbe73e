#include "palette/ColorMapRules.h"

#include "PaletteFixtures.h"
#include "base/IniFile.h"
#include "common/TestEnvironment.h"
#include "palette/PaletteFile.h"

#include <gtest/gtest.h>

namespace {

using testenv::Palette;

constexpr TColor Red = 0x020000FF;
constexpr TColor Blue = 0x02FF0000;

TEST(ColorMapRules, RepeatTakesTheCursorRangeOverAndOverAboveTheHighestCursor)
{
    TColorBarsData data = Palette({{10, Red}, {20, Blue}}, 100);
    const TColorMap plain = BuildColorMap(data);
    ASSERT_EQ(plain[21], 0u); // without the option: black above the last cursor
    data.Repeat = true;
    const TColorMap repeated = BuildColorMap(data);

    // Entries up to the highest cursor are the cursors' own; the range 10..20 (11 entries)
    // comes round again from 21 on.
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(repeated[k], plain[k]) << k;
    struct Case {
        int entry, like;
    } cases[] = {{21, 10}, {26, 15}, {31, 20}, {32, 10}, {65535, 10 + (65535 - 10) % 11}};
    for (const Case& c : cases)
        EXPECT_EQ(repeated[c.entry], plain[c.like]) << c.entry;
    EXPECT_EQ(repeated[31], Blue);
    EXPECT_EQ(repeated[32], Red);

    // Cursors out of order repeat the same range; one cursor has no range to repeat.
    EXPECT_EQ(BuildColorMap([] {
                  TColorBarsData d = Palette({{20, Blue}, {10, Red}, {15, Blue}}, 100);
                  d.Repeat = true;
                  return d;
              }())[32],
              BuildColorMap([] {
                  TColorBarsData d = Palette({{20, Blue}, {10, Red}, {15, Blue}}, 100);
                  return d;
              }())[10]);
    TColorBarsData one = Palette({{5, Red}}, 100);
    one.Repeat = true;
    EXPECT_EQ(BuildColorMap(one), TColorMap{});
}

TEST(ColorMapRules, CycleMovesTheEscapeCountsRoundAndKeepsTheInsideColour)
{
    TColorMap base{};
    for (int k = 0; k < ColorMapSize; ++k)
        base[k] = TColor(k + 1000);
    // At the limit 11 the counts 1..10 cycle (period 10).
    struct Case {
        std::int64_t cycle;
        int entry;
        TColor expected;
    } cases[] = {
        {3, 1, 1004},  {3, 7, 1010},  {3, 8, 1001},  {3, 10, 1003}, {3, 0, 1000}, {3, 11, 1011},
        {-1, 1, 1010}, {-1, 2, 1001}, {13, 1, 1004}, {10, 5, 1005}, {0, 5, 1005}, {-11, 1, 1010},
    };
    for (const Case& c : cases) {
        TColorMap map = base;
        CycleColorMap(map, c.cycle, 11);
        EXPECT_EQ(map[c.entry], c.expected) << "cycle " << c.cycle << " entry " << c.entry;
    }
    EXPECT_EQ(CyclePeriod(11), 10);
    EXPECT_EQ(CyclePeriod(1), 1);
    EXPECT_EQ(NormalCycle(-1, 11), 9);

    // Through the palette: the cycle is taken at the palette's limit.
    TColorBarsData data = Palette({{0, Red}, {10, Blue}}, 11);
    const TColorMap plain = BuildColorMap(data);
    data.Cycle = 4;
    const TColorMap cycled = BuildColorMap(data);
    EXPECT_EQ(cycled[0], plain[0]);
    EXPECT_EQ(cycled[1], plain[5]);
    EXPECT_EQ(cycled[7], plain[1]);
}

TEST(ColorMapRules, OptionsTravelInPaletteAndParameterFilesOnlyWhenSet)
{
    const QString dir = testenv::NewTempDir();
    TColorBarsData data = Palette({{0, Red}, {50, Blue}}, 50);
    data.Repeat = true;
    data.Cycle = 7;
    ASSERT_TRUE(WritePaletteFile(dir + "/r.pal", "r", data, 50));
    const TIniFile ini(dir + "/r.pal");
    EXPECT_EQ(ini.ReadString("Couleurs", QStringLiteral("Répéter la palette"), "?"), "1");
    EXPECT_EQ(ini.ReadString("Couleurs", QStringLiteral("Cycle des couleurs"), "?"), "7");
    EXPECT_EQ(ReadPaletteFile(dir + "/r.pal").Data, data);

    // Switched off, the keys go (the section is written anew) and the file reads as without them.
    data.Repeat = false;
    data.Cycle = 0;
    ASSERT_TRUE(WritePaletteFile(dir + "/r.pal", "r", data, 50));
    EXPECT_EQ(TIniFile(dir + "/r.pal").ReadSection("Couleurs").size(), 4);
    const TStoredPattern back = ReadPaletteFile(dir + "/r.pal");
    EXPECT_FALSE(back.Data.Repeat);
    EXPECT_EQ(back.Data.Cycle, 0);

    // Values as a hand would write them.
    testenv::WriteBytes(dir + "/h.pal",
                        "[Couleurs]\r\nR\xE9p\xE9ter la palette=0x1\r\nCycle des couleurs=-3\r\n");
    const TStoredPattern hand = ReadPaletteFile(dir + "/h.pal");
    EXPECT_TRUE(hand.Data.Repeat);
    EXPECT_EQ(hand.Data.Cycle, -3);
}

} // namespace

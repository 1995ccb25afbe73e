/*
 * Checks the colour arithmetic and palette routines that turn a list of cursors into a colour map.
 * The early tests pin down composing, splitting, rounding and blending single colours, and the
 * later ones build on those results: counting cursors, filling the map between neighbouring
 * cursors, and moving cursors to a new iteration limit. Most tests walk a table of cases, build
 * their own palette from it and compare exact values, so a change of rounding by one unit shows
 * up. The last test instead goes through the shared message recorder, which it clears before each
 * answer.
 */
#include "palette/ColorBars.h"

#include "PaletteFixtures.h"
#include "common/TestEnvironment.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Colours are laid out as 0x02BBGGRR: red sits in the lowest byte and the top byte is the palette
// byte. The plain colour 0x000000FF therefore differs from Red in that top byte alone, a
// difference the cases below rely on.
constexpr TColor Red = 0x020000FF;
constexpr TColor Blue = 0x02FF0000;
constexpr TColor Green = 0x0200FF00;
constexpr TColor White = 0x02FFFFFF;

using testenv::Palette;

// Reads the first count slots as they are stored, free ones included, so a test can also see what
// lies behind a free slot. The count is not checked against the size of the array, so it must not
// exceed MaxColorBars.
std::vector<std::int32_t> Positions(const TColorBarsData& data, int count)
{
    std::vector<std::int32_t> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(data.Bars[i].Position);
    return positions;
}

TEST(ColorHelpers, ComposeAndSplit)
{
    EXPECT_EQ(RGBColor(255, 0, 0), 0x020000FFu);
    EXPECT_EQ(RGBColor(0, 0, 255), 0x02FF0000u);
    // Three different channel values show a swapped byte order, which pure red or blue would show
    // less plainly.
    EXPECT_EQ(RGBColor(0x12, 0x34, 0x56), 0x02563412u);

    // The palette byte is ignored when splitting.
    for (TColor c : {TColor(0x00563412), TColor(0x02563412), TColor(0xFF563412)}) {
        const TRGB rgb = SplitColor(c);
        EXPECT_EQ(rgb.R, 0x12);
        EXPECT_EQ(rgb.G, 0x34);
        EXPECT_EQ(rgb.B, 0x56);
    }
}

// Each channel is the real times 255, rounded with ties to even, then cut to its lowest byte
// instead of clamped: 1.5 gives 382.5, then 382, then 382 - 256 = 126.
TEST(ColorHelpers, ColorFromRealsRoundsHalfEvenAndKeepsTheLowestByte)
{
    struct Case {
        double in;
        std::uint8_t out;
    } cases[] = {
        {0.0, 0},    // nothing
        {1.0, 255},  // full channel
        {0.5, 128},  // 127.5 -> 128
        {1.5, 126},  // 382.5 -> 382 (even), lowest byte 126
        {2.0, 254},  // 510 -> lowest byte 254
        {254.0, 2},  // 64770 -> lowest byte 2, as the random palette passes whole numbers
        {-1.0, 1},   // -255 -> lowest byte of the two's complement
        {-1.5, 130}, // -382.5 -> -382 (even) -> 130
        {1e30, 0},   // far beyond 64 bits: a multiple of 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The value goes in as red and blue with green at zero, so both outer channels are checked
        // at once and a leak into the middle one shows.
        const TColor color = ColorFromReals(c.in, 0.0, c.in);
        EXPECT_EQ(color, RGBColor(c.out, 0, c.out));
    }
    EXPECT_EQ(ColorFromReals(0.0, 1.0, 0.0), 0x0200FF00u);
}

// Each channel moves from the first colour to the second by offset/span, with ties to even.
// Halfway from Red to Blue, red falls to 127.5 and blue rises to 127.5, and both become 128
// (0x80). In the last case 255 * 10000000 exceeds a signed 32-bit integer.
TEST(ColorHelpers, InterpolateColor)
{
    struct Case {
        TColor c1, c2;
        int span, offset;
        TColor expected;
    } cases[] = {
        {Red, Blue, 0, 0, Blue},
        {0x000000FF, 0x00FF0000, 0, 7, Blue}, // span 0: C2's channels, palette byte added
        {0x000000FF, 0x00FF0000, 10, 0, Red}, // plain colours come out with the palette byte
        {0x000000FF, 0x00FF0000, 10, 10, Blue},
        {Red, Blue, 10, 5, 0x02800080},             // 127.5 -> 128 both ways
        {0x02000000, 0x02000001, 2, 1, 0x02000000}, // 0.5 -> 0
        {0x02000000, 0x02000003, 2, 1, 0x02000002}, // 1.5 -> 2
        {0x02000001, 0x02000000, 2, 1, 0x02000000}, // falling: 0.5 -> 0
        {0x02102030, 0x02102030, 9, 4, 0x02102030},
        // A product beyond 32 bits still interpolates along the segment.
        {0x02000000, 0x020000FF, 20000000, 10000000, 0x02000080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.c1 << " " << c.c2 << std::dec << " " << c.span << " " << c.offset);
        EXPECT_EQ(InterpolateColor(c.c1, c.c2, c.span, c.offset), c.expected);
    }
}

TEST(ColorBars, ResetAndCount)
{
    TColorBarsData data;
    // A non-zero limit and filled slots give the reset below something to clear.
    data.MaxIter = 77;
    for (int i = 0; i < MaxColorBars; ++i)
        data.Bars[i] = {i * 3, TColor(i)};
    EXPECT_EQ(ColorBarCount(data), 100); // no free slot: all 100 are cursors

    ResetColorBarsData(data);
    EXPECT_EQ(ColorBarCount(data), 0);
    EXPECT_EQ(data.MaxIter, 0);
    for (const TColorBarRec& bar : data.Bars) {
        EXPECT_EQ(bar.Position, -1);
        EXPECT_EQ(bar.Color, 0u);
    }

    // The first free slot ends the palette, whatever follows it; other negatives do not.
    EXPECT_EQ(ColorBarCount(Palette({{0, Red}, {10, Blue}, {-1, 0}, {20, White}})), 2);
    EXPECT_EQ(ColorBarCount(Palette({{-5, Red}, {10, Blue}})), 2);
}

// One palette and the map expected from it. The order of the bars matters, since segments join
// neighbours as stored, not as sorted.
struct MapCase {
    std::string name;
    std::vector<TColorBarRec> bars;
    int litFirst, litLast; // entries written by the builder; -1, -1 when the map stays black
    // Exact colours at chosen entries; one may lie outside the lit range to show that the map is
    // black there.
    std::vector<std::pair<int, TColor>> entries;
};

// Each pair of neighbouring cursors paints its segment, and a descending pair paints nothing. In
// the overwriting case, 10 to 5 is skipped and 5 to 20 repaints what 0 to 10 left: entry 10
// becomes 240 * 5 / 15 = 80 (0x50), while entry 4 keeps its red-blue blend.
TEST(ColorBars, BuildColorMap)
{
    // The distance between these two positions is 2^32 - 1, which a 32-bit signed span cannot
    // hold.
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const std::vector<MapCase> cases = {
        {"empty", {}, -1, -1, {}},
        {"one cursor", {{5, Red}}, -1, -1, {}},
        {"red to blue", {{0, Red}, {10, Blue}}, 0, 10, {{0, Red}, {10, Blue}, {5, 0x02800080}, {11, 0}}},
        {"descending pair skipped", {{5, Red}, {3, Blue}}, -1, -1, {}},
        {"equal positions take the later colour",
         {{0, Red}, {7, 0x0000FF00}, {7, 0x00FFFFFF}},
         0,
         7,
         {{7, White}}},
        {"plain colours gain the palette byte",
         {{2, 0x000000FF}, {4, 0x00FF0000}},
         2,
         4,
         {{2, Red}, {3, 0x02800080}, {4, Blue}}},
        {"later pair overwrites in stored order",
         {{0, Red}, {10, Blue}, {5, 0x02000000}, {20, 0x020000F0}},
         0,
         20,
         {{4, 0x02660099}, {6, 0x02000010}, {10, 0x02000050}, {20, 0x020000F0}}},
        {"slots after the first free one are ignored",
         {{0, Red}, {10, Blue}, {-1, 0}, {20, White}},
         0,
         10,
         {}},
        {"segment starting below zero", {{-10, Red}, {10, Blue}}, 0, 10, {{0, 0x02800080}, {10, Blue}}},
        {"segment running past the map",
         {{65530, 0x02000000}, {65545, 0x020000F0}},
         65530,
         65535,
         {{65535, 0x02000050}}},
        {"segment beyond the map", {{70000, Red}, {80000, Blue}}, -1, -1, {}},
        {"segment below the map", {{-80000, Red}, {-70000, Blue}}, -1, -1, {}},
        {"far-apart positions",
         {{-20000000, 0x02000000}, {20000000, 0x020000FF}},
         0,
         65535,
         {{0, 0x02000080}}},
        {"whole 32-bit range", {{lo, 0x02000000}, {hi, 0x020000FF}}, 0, 65535, {{0, 0x02000080}}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TColorMap map = BuildColorMap(Palette(c.bars));
        for (int k = 0; k < ColorMapSize; ++k) {
            // With the bounds -1, -1 this is false for every entry, so the whole map must be
            // black. Lit entries are recognised by their palette byte, because a lit black is
            // 0x02000000 and not 0.
            const bool lit = k >= c.litFirst && k <= c.litLast;
            if (lit ? (map[k] >> 24) != 0x02 : map[k] != 0) {
                ADD_FAILURE() << "entry " << k << " is " << std::hex << map[k];
                // One wrong entry is enough; going on could report thousands.
                break;
            }
        }
        for (const auto& [k, color] : c.entries)
            EXPECT_EQ(map[k], color) << "entry " << k;
    }
}

TEST(ColorBars, BuildColorMapUsesAllHundredSlots)
{
    // Cursors stand at 0, 10, ... 990, alternating black and white. The last segment, 980 to 990,
    // is painted only if slot 99 is used, and its middle is 127.5, rounded to 0x80 in each
    // channel.
    TColorBarsData data;
    for (int i = 0; i < MaxColorBars; ++i)
        data.Bars[i] = {i * 10, i % 2 ? White : TColor(0x02000000)};
    TColorMap map;
    map.fill(0xDEADBEEF); // the builder clears what it does not cover
    BuildColorMap(data, map);
    EXPECT_EQ(map[980], 0x02000000u);
    EXPECT_EQ(map[985], 0x02808080u);
    EXPECT_EQ(map[990], White);
    EXPECT_EQ(map[991], 0u);
    EXPECT_EQ(map[65535], 0u);
}

// With adapt, positions are multiplied by newMax / MaxIter and MaxIter stays: 30 * 150 / 100 = 45.
// Without it, positions above newMax are clipped to it, and MaxIter only ever grows. Halving 1, 3,
// 5, 7 gives 0.5, 1.5, 2.5, 3.5, hence 0, 2, 2, 4. In the saturating case 65535 * 65535 passes the
// 32-bit maximum.
TEST(ColorBars, FitColorBarsData)
{
    struct Case {
        std::string name;
        std::vector<std::int32_t> positions;
        std::int32_t maxIter;
        int newMax;
        bool adapt;
        std::vector<std::int32_t> expected;
        std::int32_t expectedMaxIter;
    } cases[] = {
        {"stretch", {0, 30, 100}, 100, 150, true, {0, 45, 150}, 100},
        {"keep, lower limit clips", {0, 30, 100}, 100, 50, false, {0, 30, 50}, 100},
        {"keep, higher limit", {0, 30, 100}, 100, 200, false, {0, 30, 100}, 200},
        {"keep, same limit", {0, 30, 100}, 100, 100, false, {0, 30, 100}, 100},
        {"halving rounds ties to even", {1, 3, 5, 7}, 100, 50, true, {0, 2, 2, 4}, 100},
        {"shrink", {0, 10, 100}, 100, 30, true, {0, 3, 30}, 100},
        {"nothing above zero", {0, 0}, 100, 50, true, {0, 0}, 100},
        {"no limit of its own keeps the positions", {0, 30, 500}, 0, 1000, true, {0, 30, 500}, 0},
        {"negative limit keeps the positions", {0, 30}, -5, 1000, true, {0, 30}, -5},
        {"only cursors before the free slot, keep",
         {10, 80, -1, 200},
         100,
         50,
         false,
         {10, 50, -1, 200},
         100},
        {"only cursors before the free slot, stretch",
         {10, 80, -1, 200},
         100,
         50,
         true,
         {5, 40, -1, 200},
         100},
        {"largest position taken from the cursors only", {0, -1, 500}, 100, 50, true, {0, -1, 500}, 100},
        {"stretch beyond 32 bits saturates", {0, 65535}, 1, 65535, true, {0, 2147483647}, 1},
        // The product is rounded in extended precision: 0.1 and 0.01 as doubles are a little
        // above their decimal values, so these ties round up.
        {"extended product, 100 to 10", {0, 25, 100}, 100, 10, true, {0, 3, 10}, 100},
        {"extended product, 100 to 1", {0, 50, 100}, 100, 1, true, {0, 1, 1}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TColorBarRec> bars;
        for (std::int32_t p : c.positions)
            bars.push_back({p, Red});
        TColorBarsData data = Palette(bars, c.maxIter);
        FitColorBarsData(data, c.newMax, c.adapt);
        // Compares every listed slot, so the 200 stored behind a free slot must stay 200 even
        // under a limit of 50.
        EXPECT_EQ(Positions(data, int(c.positions.size())), c.expected);
        EXPECT_EQ(data.MaxIter, c.expectedMaxIter);
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(data.Bars[i].Color, Red); // colours are never touched
    }
}

// An answer other than Yes must not adapt the palette: mrCancel comes back as mrNo, although the
// box offers just Yes and No.
TEST(ColorBars, AskFitPalette)
{
    auto& messages = testenv::Messages();
    struct Case {
        int answer, result;
    } cases[] = {{mrYes, mrYes}, {mrNo, mrNo}, {mrCancel, mrNo}};
    for (const Case& c : cases) {
        messages.Clear();
        // The answer has to be set before the call, which asks its question and returns the result
        // in one go.
        messages.Answer(c.answer);
        EXPECT_EQ(AskFitPalette(), c.result);
        // Stops here if the count is wrong, since the next line indexes the first message.
        ASSERT_EQ(messages.Messages.size(), 1u);
        const TMessage& m = messages.Messages[0];
        EXPECT_EQ(m.Text,
                  QString::fromUtf8("La palette ne correspond pas au nombre d'itérations.\rVoulez-vous "
                                    "adapter la palette au nombre d'itérations fixé ?"));
        EXPECT_EQ(m.Type, mtWarning);
        EXPECT_EQ(m.Buttons, mbYes | mbNo);
        EXPECT_EQ(m.HelpContext, 0);
        EXPECT_EQ(m.Title, QStringLiteral("Avertissement"));
    }
}

} // namespace

/*
 * Holds the calculations behind the palette editor as free functions that work on their arguments
 * and touch no widget. One group converts between iteration counts, strip pixels and zoom steps.
 * Another turns cursor records into lists and back and fills the colour map between neighbouring
 * cursors in order of position. The rest makes random palettes from a generator passed in by the
 * caller, formats colour labels and paints the chart from which colours are picked.
 */
#include "paletteeditor/PatternLogic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Rounds to the nearest integer, halves going to the even neighbour in the default rounding mode:
// 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values beyond the int range, infinities included,
// stop at its ends, because converting them directly would be undefined behaviour.
int RoundToInt(Extended v)
{
    if (std::isnan(v))
        return 0;
    const Extended r = std::nearbyint(v);
    if (r >= static_cast<Extended>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<Extended>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

struct TNamedColor {
    const char* Name;
    TColor Value;
};

// The values hold red in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue
// 0xFF0000.
const TNamedColor NamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
};

} // namespace

// ---- The strip scale ------------------------------------------------------------------------------

TPlaneMapping StripMapping(int stripWidth, int stripHeight, int maxIter)
{
    TPlaneMapping mapping;
    // Counts run from 0 at the left to maxIter at the right; the vertical range 1 to 0 only
    // completes the window.
    mapping.SetWindow(0, 1, maxIter, 0, stripWidth, stripHeight);
    return mapping;
}

int StripCountAtPixel(const TPlaneMapping& mapping, int x)
{
    // The paint box's pixel-to-plane mapping, for any column (a wide strip has more than 65 536).
    return RoundToInt((static_cast<Extended>(x) - mapping.FXOffset) / mapping.FXScale);
}

int StripPixelOfCount(const TPlaneMapping& mapping, int count)
{
    return mapping.PlaneToPixelX(static_cast<Extended>(count));
}

// Each step changes the width by a factor of 1.2. For a box of 328 pixels, scale 0 gives 328, 1
// gives 394, -1 gives 273 and 35 gives 193739.
int ScaledStripWidth(int scale, int boxWidth)
{
    return RoundToInt(std::pow(1.2L, static_cast<Extended>(scale)) * static_cast<Extended>(boxWidth));
}

// Inverts ScaledStripWidth to find the step nearest to one pixel per count. With maxIter 1000 and
// a box of 328 the logarithm is about 6.11, so the result is 6, and that step makes a strip of 979
// pixels: close to one to one, not exact. The result is not held to the spin box's range here.
int OneToOneScale(int maxIter, int boxWidth)
{
    // The logarithm needs a positive ratio, so unusable sizes fall back to the neutral scale.
    if (maxIter < 1 || boxWidth < 1)
        return 0;
    return RoundToInt(std::log(static_cast<Extended>(maxIter) / static_cast<Extended>(boxWidth)) /
                      std::log(1.2L));
}

// ---- Cursors -----------------------------------------------------------------------------------

std::vector<TColorBarRec> CursorsOfRecord(const TColorBarsData& data)
{
    // Only the leading entries counted by ColorBarCount are in use; the rest of the fixed array is
    // left out.
    const int count = ColorBarCount(data);
    return std::vector<TColorBarRec>(data.Bars.begin(), data.Bars.begin() + count);
}

TColorBarsData RecordOfCursors(const std::vector<TColorBarRec>& cursors, int maxIter)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    // Cursors beyond MaxColorBars are dropped without notice, and the unused entries keep their
    // reset state.
    const std::size_t count = std::min<std::size_t>(cursors.size(), MaxColorBars);
    for (std::size_t i = 0; i < count; ++i)
        data.Bars[i] = cursors[i];
    // The count is kept with the palette so that a later load can tell whether the positions need
    // fitting.
    data.MaxIter = maxIter;
    return data;
}

// Fills the map between neighbouring cursors and returns their indices in order of position,
// leaving the list itself unsorted. Positions 50, 0, 100 give the order 1, 0, 2 and the pairs 0–50
// and 50–100. The sort is stable, so cursors at the same position keep their given order.
std::vector<int> InterpolateCursors(const std::vector<TColorBarRec>& cursors, TColorMap& map)
{
    std::vector<int> order(cursors.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return cursors[std::size_t(a)].Position < cursors[std::size_t(b)].Position;
    });
    map.fill(0);
    // Comparing k + 1 with the size avoids an unsigned wrap-around on an empty list. With fewer
    // than two cursors there is no pair and the map stays all zero.
    for (std::size_t k = 0; k + 1 < order.size(); ++k)
        FillColorMapPair(cursors[std::size_t(order[k])], cursors[std::size_t(order[k + 1])], map);
    return order;
}

// ---- Random colours and palettes -----------------------------------------------------------------

TPatternRandom ClockSeededRandom()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The tick count is split into its low and high 32 bits, as a seed sequence uses 32-bit words.
    std::seed_seq seed{std::uint32_t(ticks), std::uint32_t(std::uint64_t(ticks) >> 32)};
    return TPatternRandom(seed);
}

int RandomBelow(TPatternRandom& random, int n)
{
    // The distribution needs its lower bound not to exceed its upper one, which n - 1 would break
    // for n of 0 or less.
    if (n <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

TColor RandomColor(TPatternRandom& random)
{
    // The three draws are separate statements because the evaluation order of function arguments
    // is unspecified; this way the same seed gives the same colour everywhere.
    const int r = RandomBelow(random, 256);
    const int g = RandomBelow(random, 256);
    const int b = RandomBelow(random, 256);
    return RGBColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
}

// The first cursor sits at 0 and the last at maxIter, so the palette covers the whole range. Those
// between fall anywhere from 0 to maxIter - 1, unsorted and possibly on the same spot. With n of 1
// the first test wins and the only cursor is at 0; with n of 0 or less the list is empty.
std::vector<TColorBarRec> RandomPalette(int n, int maxIter, TPatternRandom& random)
{
    std::vector<TColorBarRec> cursors;
    for (int i = 0; i < n; ++i) {
        const TColor color = RandomColor(random);
        int position;
        if (i == 0)
            position = 0;
        else if (i == n - 1)
            position = maxIter;
        else
            position = RandomBelow(random, maxIter);
        cursors.push_back({position, color});
    }
    return cursors;
}

// ---- Colour labels ---------------------------------------------------------------------------------

QString ColorLabelText(TColor color, bool showIndex, bool showRGB)
{
    // The index form takes precedence when both flags are set, and with neither the label is
    // empty. A colour without a name is shown as eight hex digits, such as $00123ABC.
    if (showIndex) {
        for (const TNamedColor& named : NamedColors)
            if (named.Value == color)
                return QLatin1String(named.Name);
        return QStringLiteral("$") + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
    }
    if (showRGB) {
        // The parts are shown in decimal, so 0x000080FF becomes (255 128 0).
        const TRGB c = SplitColor(color);
        return QStringLiteral("(%1 %2 %3)").arg(c.R).arg(c.G).arg(c.B);
    }
    return QString();
}

// ---- The colour chart ------------------------------------------------------------------------------

QImage MakeColorChart(int width, int height)
{
    QImage chart(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        // The fully saturated hue of the column.
        const double h = 6.0 * x / width; // 0..6 over red, yellow, green, cyan, blue, magenta
        // For a width of 192 each sector is 32 columns wide: column 48 gives h = 1.5, thus sector
        // 1 with f = 0.5, a hue halfway between yellow and green. The remainder keeps the sector
        // within 0 to 5.
        const int sector = int(h) % 6;
        const double f = h - std::floor(h);
        double r = 0, g = 0, b = 0;
        switch (sector) {
        case 0:
            r = 1, g = f, b = 0;
            break;
        case 1:
            r = 1 - f, g = 1, b = 0;
            break;
        case 2:
            r = 0, g = 1, b = f;
            break;
        case 3:
            r = 0, g = 1 - f, b = 1;
            break;
        case 4:
            r = f, g = 0, b = 1;
            break;
        default:
            r = 1, g = 0, b = 1 - f;
            break;
        }
        // The pure hue lies in this row. For a height of 73 it is row 36, with white in row 0 and
        // black in row 72.
        const int middle = (height - 1) / 2;
        for (int y = 0; y < height; ++y) {
            double cr, cg, cb;
            if (y <= middle) {
                // White to the hue.
                const double t = middle > 0 ? double(y) / middle : 1.0;
                cr = 1 + (r - 1) * t, cg = 1 + (g - 1) * t, cb = 1 + (b - 1) * t;
            } else {
                // The hue to black.
                const double t = double(y - middle) / (height - 1 - middle);
                cr = r * (1 - t), cg = g * (1 - t), cb = b * (1 - t);
            }
            chart.setPixel(
                x, y,
                qRgb(int(std::lround(cr * 255)), int(std::lround(cg * 255)), int(std::lround(cb * 255))));
        }
    }
    return chart;
}

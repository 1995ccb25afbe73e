#include "palette/ColorBars.h"

#include "base/MessageService.h"
#include "palette/ColorMapRules.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The lowest byte of the integer nearest to v (halves to even, the default rounding mode), as
// a two's-complement value would hold it. Works for any finite magnitude; a value that is not
// a number gives 0.
std::uint8_t RoundedLowByte(long double v)
{
    if (std::fabs(v) < 0x1p62L)
        return static_cast<std::uint8_t>(std::llrint(v) & 0xFF);
    if (!std::isfinite(v))
        return 0;
    // Beyond 2^62 every long double is a whole number; fmod is exact.
    long double r = std::fmod(v, 256.0L);
    if (r < 0)
        r += 256.0L;
    return static_cast<std::uint8_t>(static_cast<int>(r));
}

// Offset steps of span from c1 towards c2, per channel. Span and offset are 64-bit so that a
// segment between far-apart positions (possible in files) still interpolates correctly.
TColor Interpolate64(TColor c1, TColor c2, std::int64_t span, std::int64_t offset)
{
    const TRGB a = SplitColor(c1);
    const TRGB b = SplitColor(c2);
    if (span == 0)
        return RGBColor(b.R, b.G, b.B);
    auto channel = [&](std::uint8_t x1, std::uint8_t x2) {
        const std::int64_t product = (std::int64_t(x2) - std::int64_t(x1)) * offset;
        return RoundedLowByte(static_cast<long double>(product) / static_cast<long double>(span) + x1);
    };
    return RGBColor(channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B));
}

std::int32_t SaturateToInt32(long double v)
{
    if (std::isnan(v))
        return 0;
    constexpr long double lo = std::numeric_limits<std::int32_t>::min();
    constexpr long double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

} // namespace

TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16) | 0x02000000u;
}

TColor ColorFromReals(double r, double g, double b)
{
    return RGBColor(RoundedLowByte(r * 255.0), RoundedLowByte(g * 255.0), RoundedLowByte(b * 255.0));
}

TRGB SplitColor(TColor color)
{
    return TRGB{std::uint8_t(color & 0xFFu), std::uint8_t((color >> 8) & 0xFFu),
                std::uint8_t((color >> 16) & 0xFFu)};
}

TColor InterpolateColor(TColor c1, TColor c2, int span, int offset)
{
    return Interpolate64(c1, c2, span, offset);
}

void ResetColorBarsData(TColorBarsData& data)
{
    data = TColorBarsData{}; // every slot free (-1, colour 0), limit 0
}

void BuildColorMap(const TColorBarsData& data, TColorMap& map)
{
    map.fill(0);
    const int count = ColorBarCount(data);
    for (int i = 0; i + 1 < count; ++i)
        FillColorMapPair(data.Bars[i], data.Bars[i + 1], map);
    ApplyColorMapOptions(data, map);
}

void FillColorMapPair(const TColorBarRec& from, const TColorBarRec& to, TColorMap& map)
{
    const std::int64_t a = from.Position;
    const std::int64_t b = to.Position;
    if (b < a)
        return;
    // Only the part of the segment that falls on the map is written.
    const std::int64_t first = std::max<std::int64_t>(a, 0);
    const std::int64_t last = std::min<std::int64_t>(b, ColorMapSize - 1);
    for (std::int64_t k = first; k <= last; ++k)
        map[std::size_t(k)] = Interpolate64(from.Color, to.Color, b - a, k - a);
}

TColorMap BuildColorMap(const TColorBarsData& data)
{
    TColorMap map;
    BuildColorMap(data, map);
    return map;
}

void FitColorBarsData(TColorBarsData& data, int maxIter, bool adapt)
{
    const int count = ColorBarCount(data);
    if (!adapt) {
        if (maxIter >= data.MaxIter) {
            data.MaxIter = maxIter;
            return;
        }
        for (int i = 0; i < count; ++i)
            data.Bars[i].Position = std::min(data.Bars[i].Position, maxIter);
        return;
    }

    std::int32_t highest = 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, data.Bars[i].Position);
    // A palette without a limit of its own (a palette file without one reads as 0) has nothing
    // to stretch from: its positions stay as they are.
    // The factor is held as a double (the quotient is taken in extended precision and rounded
    // once), but each product is evaluated and rounded in extended precision like the rest of
    // the arithmetic: 25 x 0.1 is then 2.5000000000000001387... and rounds to 3, where a double
    // product would be exactly 2.5 and round to 2.
    double factor = 1.0;
    if (highest >= 1 && data.MaxIter > 0)
        factor =
            static_cast<double>(static_cast<long double>(maxIter) / static_cast<long double>(data.MaxIter));
    for (int i = 0; i < count; ++i) {
        const long double product =
            static_cast<long double>(data.Bars[i].Position) * static_cast<long double>(factor);
        data.Bars[i].Position = SaturateToInt32(std::nearbyint(product));
    }
}

int AskFitPalette()
{
    const QString text = QString::fromUtf8("La palette ne correspond pas au nombre d'itérations.\r"
                                           "Voulez-vous adapter la palette au nombre d'itérations fixé ?");
    const int answer = MessageDlg(text, mtWarning, mbYes | mbNo, 0, QStringLiteral("Avertissement"));
    return answer == mrYes ? mrYes : mrNo;
}

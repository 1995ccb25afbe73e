#include "base/NumberText.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace NumberText {

namespace {

// The "C" locale, so that no process or thread locale can change the decimal separator.
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Runs snprintf with one precision and one value under the "C" locale.
template <typename T> std::string Print(const char* format, int precision, T value)
{
    const locale_t loc = CLocale();
    const locale_t previous = loc ? uselocale(loc) : locale_t(nullptr);
    std::string out;
    const int n = std::snprintf(nullptr, 0, format, precision, value);
    if (n > 0) {
        out.resize(std::size_t(n));
        std::snprintf(out.data(), std::size_t(n) + 1, format, precision, value);
    }
    if (loc)
        uselocale(previous);
    return out;
}

// A zero is shown without sign: the mapping hands out -0 (0 divided by a negative scale) on
// the real axis, and "-0.000" there would read as a negative coordinate.
template <typename T> T WithoutNegativeZero(T value)
{
    return value == 0 ? T(0) : value;
}

// The text the program shows for infinities and NaN.
QString NonFinite(Extended value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// A value rounded to a number of significant digits, split into its sign, its digits (the
// first at 10^Exponent) and its decimal exponent.
struct Decimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

Decimal ToDecimal(Extended value, int significantDigits)
{
    const std::string s = Print("%.*Le", significantDigits - 1, value); // -d.ddde+XX
    Decimal d;
    std::size_t i = 0;
    if (s[i] == '-') {
        d.Negative = true;
        ++i;
    }
    for (; i < s.size() && s[i] != 'e'; ++i)
        if (s[i] != '.')
            d.Digits += s[i];
    if (i < s.size())
        d.Exponent = std::atoi(s.c_str() + i + 1);
    return d;
}

// Fixed-point text of a decimal with the given number of decimals; places the digits do not
// reach are written as 0.
std::string FixedText(const Decimal& d, int decimals)
{
    std::string intPart, fracPart;
    if (d.Exponent >= 0) {
        const std::size_t intLen = std::size_t(d.Exponent) + 1;
        intPart = d.Digits.substr(0, std::min(intLen, d.Digits.size()));
        intPart.append(intLen - intPart.size(), '0');
        if (d.Digits.size() > intLen)
            fracPart = d.Digits.substr(intLen);
    } else {
        intPart = "0";
        fracPart = std::string(std::size_t(-d.Exponent - 1), '0') + d.Digits;
    }
    fracPart.resize(std::size_t(decimals), '0');
    std::string out = d.Negative ? "-" : "";
    out += intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    return out;
}

// "E", the exponent's sign and at least minDigits digits.
std::string ExponentText(int exponent, int minDigits, bool plusSign)
{
    std::string digits = std::to_string(std::abs(exponent));
    if (int(digits.size()) < minDigits)
        digits.insert(0, std::size_t(minDigits) - digits.size(), '0');
    std::string out = "E";
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    return out + digits;
}

// Mantissa "d.ddd" of a decimal, with the point only when digits follow it.
std::string MantissaText(const Decimal& d)
{
    std::string out = d.Negative ? "-" : "";
    out += d.Digits[0];
    if (d.Digits.size() > 1)
        out += '.' + d.Digits.substr(1);
    return out;
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Integer syntax shared by the edit boxes and the files: leading blanks, an optional sign,
// then decimal digits or "$" (and, for files, "0x"/"0X") with hexadecimal digits. Decimal
// values must lie in the signed 32-bit range; hexadecimal ones are 32-bit patterns (at most
// $FFFFFFFF, "$FFFFFFFF" is -1). errorPos as for ParseStrictReal.
std::optional<std::int32_t> ParseInteger(const QString& text, bool allow0x, int& errorPos)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto fail = [&](qsizetype at) {
        errorPos = int(at) + 1;
        return std::optional<std::int32_t>();
    };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::uint32_t bits = 0;
    if (i < n && (text[i] == QLatin1Char('$') ||
                  (allow0x && text[i] == QLatin1Char('0') && i + 1 < n &&
                   (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))))) {
        i += text[i] == QLatin1Char('$') ? 1 : 2;
        std::uint64_t v = 0;
        const qsizetype first = i;
        for (; i < n && HexDigit(text[i]) >= 0; ++i) {
            v = v * 16 + std::uint64_t(HexDigit(text[i]));
            if (v > 0xFFFFFFFFull)
                return fail(i);
        }
        if (i == first)
            return fail(i);
        bits = std::uint32_t(v);
    } else {
        const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
        std::uint64_t v = 0;
        const qsizetype first = i;
        for (; i < n && IsAsciiDigit(text[i]); ++i) {
            v = v * 10 + std::uint64_t(text[i].unicode() - u'0');
            if (v > limit)
                return fail(i);
        }
        if (i == first)
            return fail(i);
        bits = std::uint32_t(v);
    }
    if (i < n)
        return fail(i);
    if (negative)
        bits = 0u - bits;
    errorPos = 0;
    return std::int32_t(bits);
}

} // namespace

QString FormatParamBound(Extended value)
{
    value = WithoutNegativeZero(value);
    constexpr int Width = 24;
    if (!std::isfinite(value))
        return NonFinite(value).rightJustified(Width);
    const Extended magnitude = std::fabs(value);
    std::string text;
    if (magnitude >= 1e36L) {
        const Decimal d = ToDecimal(value, 18);
        text = MantissaText(d) + ExponentText(d.Exponent, 2, true);
    } else if (magnitude < 1) {
        // The units digit counts: 17 decimals carried, the last three written as 0.
        text = Print("%.*Lf", 17, value) + "000";
    } else {
        text = FixedText(ToDecimal(value, 18), 20);
    }
    return QString::fromLatin1(text).rightJustified(Width);
}

QString FormatExactBound(Extended value)
{
    value = WithoutNegativeZero(value);
    constexpr int Width = 24;
    if (!std::isfinite(value))
        return NonFinite(value).rightJustified(Width);
    const Extended magnitude = std::fabs(value);
    const Decimal d = ToDecimal(value, 21);
    std::string text;
    if (magnitude >= 1e36L || (magnitude != 0 && magnitude < 1e-20L))
        text = MantissaText(d) + ExponentText(d.Exponent, 2, true);
    else
        text = FixedText(d, value == 0 ? 20 : std::max(20, 20 - d.Exponent));
    return QString::fromLatin1(text).rightJustified(Width);
}

QString FormatMouseCoord(Extended value, QChar decimalSeparator)
{
    value = WithoutNegativeZero(value);
    if (!std::isfinite(value))
        return NonFinite(value);
    const Decimal d = ToDecimal(value, 18);
    std::string text;
    if (d.Exponent >= 18) // more integer digits than are carried: scientific
        text = MantissaText(d) + ExponentText(d.Exponent, 2, true);
    else if (d.Exponent >= 0) // the 18 significant digits end before the 18th decimal
        text = FixedText(d, 18);
    else // 18 decimals hold fewer than 18 significant digits: one rounding at the 18th decimal
        text = Print("%.*Lf", 18, value);
    QString out = QString::fromLatin1(text);
    out.replace(QLatin1Char('.'), decimalSeparator);
    return out;
}

QString FormatScientific15(Extended value)
{
    value = WithoutNegativeZero(value);
    if (!std::isfinite(value))
        return NonFinite(value);
    const Decimal d = ToDecimal(value, 15);
    std::string text = d.Negative ? "-" : " ";
    text += d.Digits[0];
    text += '.';
    text += d.Digits.substr(1);
    text += ExponentText(d.Exponent, 4, true);
    return QString::fromLatin1(text);
}

QString FormatEdit16(Extended value)
{
    value = WithoutNegativeZero(value);
    if (!std::isfinite(value))
        return NonFinite(value);
    return QString::fromLatin1(Print("%.*Lf", 16, value));
}

QString FormatReport(double value)
{
    value = WithoutNegativeZero(value);
    if (!std::isfinite(value))
        return NonFinite(value).rightJustified(4);
    return QString::fromLatin1(Print("%.*f", 3, value)).rightJustified(4);
}

QString FormatGeneral15(Extended value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    Decimal d = ToDecimal(value, 15);
    while (d.Digits.size() > 1 && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Exponent >= 15 || d.Exponent < -5)
        return QString::fromLatin1(MantissaText(d) + ExponentText(d.Exponent, 1, false));
    const int decimals = std::max(0, int(d.Digits.size()) - 1 - d.Exponent);
    return QString::fromLatin1(FixedText(d, decimals));
}

std::optional<Extended> ParseGeneral(const QString& text)
{
    QString t = text.trimmed();
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    int errorPos = 0;
    const Extended value = ParseStrictReal(t, &errorPos);
    if (errorPos != 0)
        return std::nullopt;
    return value;
}

Extended ParseStrictReal(const QString& text, int* errorPos)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto fail = [&](qsizetype at) {
        if (errorPos)
            *errorPos = int(at) + 1;
        return Extended(0);
    };
    auto skipDigits = [&] {
        const qsizetype first = i;
        while (i < n && IsAsciiDigit(text[i]))
            ++i;
        return i - first;
    };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const qsizetype intDigits = skipDigits();
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        if (skipDigits() == 0)
            return fail(i); // the point may not be the last character of the number
    } else if (intDigits == 0) {
        return fail(i);
    }
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (skipDigits() == 0)
            return fail(i);
    }
    if (i < n)
        return fail(i);

    const QByteArray number = text.mid(start, i - start).toLatin1();
    const Extended value = CLocale() ? strtold_l(number.constData(), nullptr, CLocale())
                                     : std::strtold(number.constData(), nullptr);
    if (std::isinf(value))
        return fail(start); // beyond the range of the 80-bit format
    if (errorPos)
        *errorPos = 0;
    return value;
}

std::int32_t ParseStrictInteger(const QString& text, int* errorPos)
{
    int pos = 0;
    const std::optional<std::int32_t> v = ParseInteger(text, false, pos);
    if (errorPos)
        *errorPos = pos;
    return v.value_or(0);
}

std::optional<Extended> ParseFileReal(const QString& text)
{
    int errorPos = 0;
    const Extended value = ParseStrictReal(text, &errorPos);
    if (errorPos != 0)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseFileInteger(const QString& text)
{
    int errorPos = 0;
    return ParseInteger(text.trimmed(), true, errorPos);
}

} // namespace NumberText

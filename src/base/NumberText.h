#pragma once
// Every number format and parser of the program, in one place. All of them work in 80-bit
// long double; "round" is to nearest with halves to even.
#include <QChar>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace NumberText {

using Extended = long double;

// Parameter-file bound: fixed point with exactly 20 decimals, right-aligned to 24 characters
// with blanks (longer numbers are not cut); at most 18 digits carried counting from the units
// digit (magnitudes below 10 rounded to 17 decimals, k integer digits -> 18 - k decimals), the
// remaining decimals written as 0; "." always; scientific from 10^36 on.
QString FormatParamBound(Extended value);
// A bound with every digit of its 80-bit value (21 significant digits, which read back as the
// same number): fixed point with at least 20 decimals, right-aligned to 24 characters as
// FormatParamBound; scientific below 10^-20 (but for 0) and from 10^36 on.
QString FormatExactBound(Extended value);

// Mouse readout: fixed point, 18 significant digits, 18 digits after the separator (one
// rounding, at whichever of the two limits comes first); scientific from 10^18 on, where the
// integer part alone holds more digits than are carried.
QString FormatMouseCoord(Extended value, QChar decimalSeparator);

// History dialog: 23 characters, sign character (blank or "-"), d.dddddddddddddd (15
// significant digits, rounded), "E", exponent sign and 4 digits.
QString FormatScientific15(Extended value);

// Numeric edit boxes: fixed point with exactly 16 decimals, no leading blanks.
QString FormatEdit16(Extended value);

// Report: fixed point with exactly 3 decimals, right-aligned to at least 4 characters, ".".
QString FormatReport(double value);

// General real with 15 significant digits (as the preferences file stores the refresh
// interval); written with ".".
QString FormatGeneral15(Extended value);
// Reads what FormatGeneral15 writes; accepts "." or "," as separator. nullopt when not a real.
std::optional<Extended> ParseGeneral(const QString& text);

// Strict real of the edit boxes: leading blanks, optional sign, digits with an optional "."
// (a number may start with the point; the point may not be last), optional exponent E/e with
// optional sign and at least one digit; nothing may follow. errorPos: 0 when valid, else the
// 1-based position of the first character not accepted (text length + 1 when it ended early).
// A number too large for the 80-bit format is rejected at its first character.
Extended ParseStrictReal(const QString& text, int* errorPos);
// Strict 32-bit integer: leading blanks, optional sign, decimal digits or "$" + hex digits.
// Decimal values must lie in the signed range; hexadecimal ones are 32-bit patterns up to
// $FFFFFFFF ("$FFFFFFFF" is -1). An out-of-range value is rejected at the digit that leaves the
// range.
std::int32_t ParseStrictInteger(const QString& text, int* errorPos);

// Real of parameter files (value already trimmed by the INI reader): as ParseStrictReal.
// nullopt when it is not a real.
std::optional<Extended> ParseFileReal(const QString& text);
// Integer of INI files: decimal, or hexadecimal after "$", "0x" or "0X"; nullopt when invalid
// or outside 32 bits.
std::optional<std::int32_t> ParseFileInteger(const QString& text);

// Round to nearest, halves to even (the default rounding mode). A value beyond the 64-bit range
// gives the nearest end of it, not a number gives 0.
inline long long RoundHalfEven(long double v)
{
    const long double r = __builtin_nearbyintl(v);
    if (!(r == r))
        return 0;
    if (r >= 0x1p63L)
        return std::numeric_limits<long long>::max();
    if (r <= -0x1p63L)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

} // namespace NumberText

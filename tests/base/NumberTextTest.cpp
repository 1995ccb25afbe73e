/*
 * Pins the exact text the number formatters write and the spellings the parsers accept. Most tests
 * walk a table of value and expected text, with the text as the trace so that a failure names its
 * row. Round-trip checks then feed a formatter's output to a parser. The strict parsers report
 * through an error position, where 0 means success and other values are 1-based character
 * positions. The last test switches the process locale and has to put it back for the tests that
 * follow.
 */
#include "base/NumberText.h"

#include "Printers.h"
#include "base/Prefs.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace NumberText;

namespace {

QString L(const char* text)
{
    return QString::fromLatin1(text);
}

TEST(NumberText, ParamBoundCarries18DigitsIn24Characters)
{
    // The width of 24 is a minimum: 12345.678... takes 26. Rounding comes first, then zeros fill
    // up to 20 decimals. Below 1 the leading 0 counts as a digit, which leaves 17 decimals: 6e-18
    // becomes 1e-17, while 4.9e-18 becomes zero and, if negative, keeps its minus. Between 1.2e29
    // and 1e36 the form changes to an exponent.
    const struct {
        Extended Value;
        const char* Text;
    } cases[] = {
        {-2, " -2.00000000000000000000"},
        {1, "  1.00000000000000000000"},
        {0.00123456789012345678L, "  0.00123456789012346000"},
        {4.9e-18L, "  0.00000000000000000000"},
        {-4.9e-18L, " -0.00000000000000000000"},
        {6e-18L, "  0.00000000000000001000"},
        {0.999999999999999999L, "  1.00000000000000000000"},
        {9.9999999999999999999L, " 10.00000000000000000000"},
        {12345.678901234567890123L, "12345.67890123456790000000"},
        {-1.25L, " -1.25000000000000000000"},
        // Exact ties on the 18th digit go to the even neighbour.
        {1000000000000000005.0L, "1000000000000000000.00000000000000000000"},
        {1000000000000000015.0L, "1000000000000000020.00000000000000000000"},
        {123456789012345678901234567890.0L, "123456789012345679000000000000.00000000000000000000"},
        {1e36L, " 1.00000000000000000E+36"},
        {-2.5e40L, "-2.50000000000000000E+40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatParamBound(c.Value), L(c.Text));
    }
}

TEST(NumberText, ParamBoundReadsBackAndAcceptsOtherSpellings)
{
    for (Extended v : {-2.0L, 1.0L, -1.25L, 0.1L, 1.0L / 3, -0.7436438870371587L, 1e-17L, 3e40L}) {
        // The padded text goes in untrimmed, so the parser must accept leading blanks.
        const std::optional<Extended> back = ParseFileReal(FormatParamBound(v));
        // Stops here on a failed parse, because the next check dereferences the optional.
        ASSERT_TRUE(back.has_value()) << double(v);
        // Within the 18 digits carried.
        EXPECT_LE(std::fabs(*back - v), std::fabs(v) * 1e-17L + 5e-18L) << double(v);
    }
    // -1.25 is exact in binary and fits the 18 digits, so equality needs no tolerance.
    EXPECT_EQ(ParseFileReal(FormatParamBound(-1.25L)), -1.25L);
    EXPECT_EQ(ParseFileReal(L("-1.25")), -1.25L);
    EXPECT_EQ(ParseFileReal(L("-125E-2")), -1.25L);
    EXPECT_EQ(ParseFileReal(L("+0.5e0")), 0.5L);
    // A decimal comma is refused here, whereas ParseGeneral accepts one.
    EXPECT_FALSE(ParseFileReal(L("-1,25")).has_value());
    EXPECT_FALSE(ParseFileReal(L("")).has_value());
}

TEST(NumberText, ExactBoundKeepsEvery80BitDigit)
{
    // A 64-bit mantissa needs up to 21 significant digits to be identified, and this form carries
    // 21. Small values get more decimals instead of losing digits: 0.00123... has 23 decimals, of
    // which the first two are zeros.
    const struct {
        Extended Value;
        const char* Text;
    } cases[] = {
        {-2, " -2.00000000000000000000"},
        {0, "  0.00000000000000000000"},
        {-1.25L, " -1.25000000000000000000"},
        {0.00123456789012345678901L, "0.00123456789012345678900"},
        {12345.678901234567890123L, "12345.67890123456789020000"},
        {0x1p-90L, "8.07793566946316088742E-28"},
        {-2.5e40L, "-2.49999999999999999992E+40"}, // the 80-bit number nearest to -2.5e40
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatExactBound(c.Value), L(c.Text));
    }
    // Neighbouring 80-bit numbers, which 18 digits cannot tell apart, read back each as itself.
    for (Extended v : {-0.7436438870371587L, 1.0L / 3, -1.75L, 0.1L, 1e-19L, 3.5e-4000L, 12345.678L, 3e40L}) {
        // Takes the number just below, the number itself and the one just above. 3.5e-4000 lies
        // far below the range of a double, so a detour through double would show.
        for (Extended w :
             {std::nextafter(v, Extended(-INFINITY)), v, std::nextafter(v, Extended(INFINITY))}) {
            SCOPED_TRACE(FormatExactBound(w).toStdString());
            // Compared without tolerance: an error in the last bit would give the neighbour.
            EXPECT_EQ(ParseFileReal(FormatExactBound(w).trimmed()), w);
        }
    }
}

TEST(NumberText, MouseReadoutHas18SignificantDigitsAnd18Decimals)
{
    // Rounding happens at whichever limit is met first. 12345.678... stops at 18 significant
    // digits and is padded with zeros, while 0.00123... stops at 18 decimals and ends in 3457, one
    // decimal further than the parameter form.
    const struct {
        Extended Value;
        char Separator;
        const char* Text;
    } cases[] = {
        {-2, '.', "-2.000000000000000000"},
        {1, '.', "1.000000000000000000"},
        {-2, ',', "-2,000000000000000000"},
        {1, ',', "1,000000000000000000"},
        {0.00123456789012345678901L, '.', "0.001234567890123457"},
        {12345.678901234567890123L, '.', "12345.678901234567900000"},
        {-0.5L, ',', "-0,500000000000000000"},
        {1e20L, '.', "1.00000000000000000E+20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatMouseCoord(c.Value, QLatin1Char(c.Separator)), L(c.Text));
    }
}

TEST(NumberText, HistoryScientificFormIs23Characters)
{
    // A positive number has a blank in the place of the sign, and the exponent has four digits
    // because 80-bit values go past E+999. Both keep the length constant.
    const struct {
        Extended Value;
        const char* Text;
    } cases[] = {
        {-2, "-2.00000000000000E+0000"},       {1, " 1.00000000000000E+0000"},
        {0.5L, " 5.00000000000000E-0001"},     {0, " 0.00000000000000E+0000"},
        {1.0L / 3, " 3.33333333333333E-0001"}, {-1.234567890123456789e-300L, "-1.23456789012346E-0300"},
        {1e4000L, " 1.00000000000000E+4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatScientific15(c.Value), L(c.Text));
    }
    // Starts at -1 so that the 0 expected below must have been written by the parser.
    int errorPos = -1;
    EXPECT_EQ(ParseStrictReal(FormatScientific15(0.5L), &errorPos), 0.5L);
    EXPECT_EQ(errorPos, 0);
}

TEST(NumberText, EditBoxesShow16Decimals)
{
    const struct {
        Extended Value;
        const char* Text;
    } cases[] = {
        {0, "0.0000000000000000"},
        {1, "1.0000000000000000"},
        {-2, "-2.0000000000000000"},
        {1.0L / 3, "0.3333333333333333"},
        {2.0L / 3, "0.6666666666666667"},
        {1e-20L, "0.0000000000000000"},
        {123456.5L, "123456.5000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatEdit16(c.Value), L(c.Text));
    }
    int errorPos = -1;
    // The edit form is lossy: 1e-20 shows as sixteen zeros and reads back as zero.
    EXPECT_EQ(ParseStrictReal(FormatEdit16(1e-20L), &errorPos), 0.0L);
    EXPECT_EQ(errorPos, 0);
}

TEST(NumberText, StrictRealSyntaxAndErrorPosition)
{
    const struct {
        const char* Text;
        // 1-based position of the offending character, or the length plus one when the text ends
        // too early: "5." gives 3. Leading blanks are allowed, but the trailing one in "1.5 " is
        // an error at 4. A well-formed number out of range reports 1.
        int ErrorPos;
        Extended Value; // when valid
    } cases[] = {
        {" 0.00000000000000E+0000", 0, 0},
        {".5", 0, 0.5L},
        {"-2.0000000000000000", 0, -2},
        {"+1e3", 0, 1000},
        {"   -125E-2", 0, -1.25L},
        {"7E+0010", 0, 7e10L},
        {"0.1", 0, 0.1L}, // the 80-bit value, not the 64-bit one
        {"5.", 3, 0},
        {"1,5", 2, 0},
        {"1.5 ", 4, 0},
        {"-", 2, 0},
        {"1e", 3, 0},
        {"1e+", 4, 0},
        {"", 1, 0},
        {"   ", 4, 0},
        {".", 2, 0},
        {"5.e3", 3, 0},
        {"--1", 2, 0},
        {"12a4", 3, 0},
        {"\xD9\xA1", 1, 0}, // a non-ASCII digit
        {"1e99999", 1, 0},  // beyond the 80-bit range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        int errorPos = -1;
        // UTF-8 here, since the two bytes of the non-ASCII digit must become one character.
        const Extended v = ParseStrictReal(QString::fromUtf8(c.Text), &errorPos);
        EXPECT_EQ(errorPos, c.ErrorPos);
        // The value returned with an error is left unchecked.
        if (c.ErrorPos == 0) {
            EXPECT_EQ(v, c.Value);
        }
    }
}

TEST(NumberText, StrictIntegerSyntaxAndRange)
{
    // Decimal text must fit the signed range, but hexadecimal may fill all 32 bits, so $FFFFFFFF
    // is -1. On overflow the position is that of the digit that went too far: 10 for 2147483648,
    // and also 10 for $100000000, whose ninth hex digit follows the $.
    const struct {
        const char* Text;
        int ErrorPos;
        std::int32_t Value; // when valid
    } cases[] = {
        {"$FF", 0, 255},
        {"  -12", 0, -12},
        {"+$ff", 0, 255},
        {"2147483647", 0, INT32_MAX},
        {"-2147483648", 0, INT32_MIN},
        {"$FFFFFFFF", 0, -1},
        {"2147483648", 10, 0},
        {"-2147483649", 11, 0},
        {"$100000000", 10, 0},
        {"", 1, 0},
        {"-", 2, 0},
        {"12 ", 3, 0},
        {"$", 2, 0},
        {"$G1", 2, 0},
        {"0x10", 2, 0}, // "0x" is for files only
        {"1.0", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        int errorPos = -1;
        const std::int32_t v = ParseStrictInteger(QString::fromLatin1(c.Text), &errorPos);
        EXPECT_EQ(errorPos, c.ErrorPos);
        if (c.ErrorPos == 0) {
            EXPECT_EQ(v, c.Value);
        }
    }
}

TEST(NumberText, ReportValuesHaveThreeDecimals)
{
    // 2.0625 and 2.1875 are exact in binary, so they are true ties: 2.062 and 2.188 both end in an
    // even digit.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {25.0, "25.000"},        {0, "0.000"},
        {1234.5678, "1234.568"}, {-0.25, "-0.250"},
        {2.0625, "2.062"},       {2.1875, "2.188"}, // exact ties: even
        {std::nan(""), " NAN"},  {1e6 / 3, "333333.333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatReport(c.Value), L(c.Text));
    }
}

TEST(NumberText, ZeroIsWrittenWithoutSignInEveryFormat)
{
    // 0 divided by a negative vertical scale: what the mapping gives on the real axis.
    const Extended negativeZero = 0.0L / -25.0L;
    // Guards the premise: -0 compares equal to 0, so only the sign bit shows that the checks below
    // test anything.
    ASSERT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(FormatParamBound(negativeZero), L("  0.00000000000000000000"));
    EXPECT_EQ(FormatMouseCoord(negativeZero, QLatin1Char(',')), L("0,000000000000000000"));
    EXPECT_EQ(FormatScientific15(negativeZero), L(" 0.00000000000000E+0000"));
    EXPECT_EQ(FormatEdit16(negativeZero), L("0.0000000000000000"));
    EXPECT_EQ(FormatReport(double(negativeZero)), L("0.000"));
    EXPECT_EQ(FormatGeneral15(negativeZero), L("0"));
}

TEST(NumberText, RoundHalfEvenStaysInsideTheIntegerRange)
{
    // Ties go to the even neighbour, so 2.5 goes down and 3.5 goes up.
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(3.5L), 4);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    // A refresh interval read from a file as 1e300 days, in milliseconds.
    EXPECT_EQ(RoundHalfEven(1e300L * MillisecondsPerDay), std::numeric_limits<long long>::max());
    EXPECT_EQ(RoundHalfEven(-1e300L), std::numeric_limits<long long>::min());
    // 2^63 is one more than the largest long long and is held to the maximum; -2^63 is exactly the
    // minimum.
    EXPECT_EQ(RoundHalfEven(0x1p63L), std::numeric_limits<long long>::max());
    EXPECT_EQ(RoundHalfEven(-0x1p63L), std::numeric_limits<long long>::min());
    // Converting NaN to an integer is undefined in C++, so the result is fixed at 0.
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(NumberText, General15RoundTripsTheRefreshInterval)
{
    const QString text = FormatGeneral15(DefaultRefreshInterval);
    EXPECT_EQ(text, L("0.0000231481481481481"));
    // The same text with a point and with a comma must both parse.
    for (const QString& t : {text, QString(text).replace(QLatin1Char('.'), QLatin1Char(','))}) {
        const std::optional<Extended> back = ParseGeneral(t);
        ASSERT_TRUE(back.has_value()) << t.toStdString();
        // Fifteen digits fall just short of 2000 ms, and rounding restores the whole number.
        EXPECT_EQ(RoundHalfEven(*back * MillisecondsPerDay), 2000);
    }

    // The exponent form starts when the integer part needs more than 15 digits (1E15) and for
    // small values between 0.00001 and 2.5E-6.
    const struct {
        Extended Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {0.5L, "0.5"},
        {-1.5L, "-1.5"},
        {100, "100"},
        {1.0L / 3, "0.333333333333333"},
        {123456789012345.0L, "123456789012345"},
        {1e15L, "1E15"},
        {1e-5L, "0.00001"},
        {2.5e-6L, "2.5E-6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatGeneral15(c.Value), L(c.Text));
        // Compared with the value of the text, not with c.Value, since 1/3 has lost digits. No row
        // is -99, so a failed parse cannot match.
        EXPECT_EQ(ParseGeneral(L(c.Text)).value_or(-99), std::stold(c.Text));
    }
    EXPECT_FALSE(ParseGeneral(L("deux")).has_value());
    EXPECT_FALSE(ParseGeneral(L("")).has_value());
}

TEST(NumberText, TheProcessLocaleDoesNotChangeTheSeparator)
{
    // Copied at once, because later setlocale calls may overwrite the returned string.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // Failed setlocale calls change nothing, so there is no locale to restore before skipping.
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // EXPECT rather than ASSERT from here on: an early return would leave the comma locale set for
    // later tests.
    EXPECT_EQ(FormatEdit16(1.5L), L("1.5000000000000000"));
    EXPECT_EQ(FormatParamBound(-1.25L), L(" -1.25000000000000000000"));
    EXPECT_EQ(FormatReport(2.5), L("2.500"));
    int errorPos = -1;
    EXPECT_EQ(ParseStrictReal(L("1.5"), &errorPos), 1.5L);
    EXPECT_EQ(errorPos, 0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace

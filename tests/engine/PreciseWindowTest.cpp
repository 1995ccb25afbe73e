// The window of deep views: reals read with every digit, their texts, the equalisation and the
// precision rule.
#include "engine/PreciseWindow.h"

#include "engine/PlaneMapping.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

TEST(PreciseReal, TheGrammarOfBoundsAndEveryDigit)
{
    struct TCase {
        const char* Text;
        bool Valid;
        const char* Scientific; // 30 significant digits
    } cases[] = {
        {"-1.25", true, "-1.25000000000000000000000000000e+0"},
        {"  -125E-2 ", true, "-1.25000000000000000000000000000e+0"},
        {"+3.5e+10", true, "3.50000000000000000000000000000e+10"},
        {"0.1000000000000000000000000000007", true, "1.00000000000000000000000000001e-1"},
        {"12.", true, "1.20000000000000000000000000000e+1"},
        {".5", true, "5.00000000000000000000000000000e-1"},
        {"1e-3000", true, "1.00000000000000000000000000000e-3000"},
        {"", false, ""},
        {"-", false, ""},
        {"1e", false, ""},
        {"1,5", false, ""},
        {"0x10", false, ""},
        {"inf", false, ""},
        {"nan", false, ""},
        {"1e99999999999", false, ""}, // beyond every exponent: not finite
        {"--1", false, ""},
        {"1 2", false, ""},
    };
    for (const TCase& c : cases) {
        TPreciseReal r(256);
        ASSERT_TRUE(r.Parse("7"));
        EXPECT_EQ(r.Parse(QString::fromLatin1(c.Text)), c.Valid) << c.Text;
        if (c.Valid)
            EXPECT_EQ(r.Scientific(30).toStdString(), c.Scientific) << c.Text;
        else
            EXPECT_EQ(r.ToExtended(), 7) << c.Text << ": the value is kept";
    }
    // Fixed notation rounds to nearest at the decimals asked for.
    TPreciseReal r(256);
    ASSERT_TRUE(r.Parse("-0.000123456789012345678901234567890125"));
    EXPECT_EQ(r.Fixed(35).toStdString(), "-0.00012345678901234567890123456789012");
    EXPECT_EQ(r.Fixed(36).toStdString(), "-0.000123456789012345678901234567890125");
}

// On windows the 80-bit numbers hold, the equalisation is the 80-bit one (to its rounding);
// on a deep one it keeps the centre to the last digit and gives both axes the same scale.
TEST(PreciseWindow, EqualisationAsInEightyBitsAndAtEveryDepth)
{
    const TPlaneWindow windows[] = {
        {-2, 1, 1, -1}, {1, -1, -2, 1}, {-0.75L, 0.2L, -0.74L, 0.1L}, {0.3L, 0.0101L, 0.3001L, 0.01L}};
    for (const TPlaneWindow& w : windows) {
        TPlaneWindow expected = w;
        TPlaneMapping::EqualizeScales(expected, 303, 192);
        TPreciseWindow p(w, 256);
        p.Equalize(303, 192);
        const TPlaneWindow got = p.Nearest();
        const Extended tolerance = 1e-17L * std::fabs(expected.Right - expected.Left);
        EXPECT_NEAR(double(got.Left), double(expected.Left), double(tolerance));
        EXPECT_NEAR(double(got.Top), double(expected.Top), double(tolerance));
        EXPECT_NEAR(double(got.Right), double(expected.Right), double(tolerance));
        EXPECT_NEAR(double(got.Bottom), double(expected.Bottom), double(tolerance));
        EXPECT_LE(got.Left, got.Right);
        EXPECT_GE(got.Top, got.Bottom);
    }

    TPreciseWindow deep(TPlaneWindow{}, 512);
    ASSERT_TRUE(
        deep.Left.Parse("-0.75000000000000000000000000000000000000000000000000000000000000000000000001"));
    ASSERT_TRUE(
        deep.Right.Parse("-0.74999999999999999999999999999999999999999999999999999999999999999999999999"));
    ASSERT_TRUE(
        deep.Top.Parse("0.10000000000000000000000000000000000000000000000000000000000000000000000003"));
    ASSERT_TRUE(
        deep.Bottom.Parse("0.09999999999999999999999999999999999999999999999999999999999999999999999997"));
    const TPreciseWindow before = deep;
    deep.Equalize(160, 120);
    EXPECT_EQ(deep.Top.Scientific(70), before.Top.Scientific(70)); // the taller axis is kept
    // Both spacings equal in magnitude, the centre of x kept.
    EXPECT_NEAR(double(deep.SpacingX(160) / -deep.SpacingY(120)), 1.0, 1e-15);
    TPreciseReal c0(512), c1(512);
    mpfr_add(c0.Get(), before.Left.Get(), before.Right.Get(), MPFR_RNDN);
    mpfr_add(c1.Get(), deep.Left.Get(), deep.Right.Get(), MPFR_RNDN);
    EXPECT_EQ(c1.Scientific(140), c0.Scientific(140));
}

// Bits: the integer part, the magnification and 64 more, in steps of 64.
TEST(PreciseWindow, PrecisionFollowsTheMagnification)
{
    EXPECT_EQ(TPreciseWindow::BitsFor(TPreciseWindow(DefaultPlaneWindow), 1000), 128);
    TPreciseWindow w(TPlaneWindow{}, 1024);
    ASSERT_TRUE(w.Left.Parse("0.3"));
    ASSERT_TRUE(
        w.Right.Parse("0.3000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                      "00000000000000001"));
    ASSERT_TRUE(w.Top.Parse("0.1"));
    ASSERT_TRUE(
        w.Bottom.Parse("0.0999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                       "99999999999999999"));
    // About 1e-99 wide: log2(1e99) = 329, log2(1000) = 10, with 64: 448 in steps of 64.
    EXPECT_EQ(TPreciseWindow::BitsFor(w, 1000), 448);
    EXPECT_TRUE(w.IsDeep());
    EXPECT_FALSE(TPreciseWindow(DefaultPlaneWindow).IsDeep());
    const TPlaneMapping m = w.Mapping(1001, 1001);
    // Finite where the 80-bit bounds coincide: one pixel per spacing.
    EXPECT_NEAR(double(m.FXScale * w.SpacingX(1001)), 1.0, 1e-15);
    EXPECT_NEAR(double(m.FYScale * w.SpacingY(1001)), 1.0, 1e-15);
    EXPECT_LT(std::fabs(w.SpacingX(1001)), 1e-100L);
}

/*
 * Checks the linear map between pixels and the complex plane, first on the bare mapping and then
 * through a bitmap that carries one. The expected factors follow from pixel = plane * scale +
 * offset, where a scale is (pixels - 1) / (end - start), so the first and last pixel centres lie
 * on the bounds. Equalisation is tested separately as a function that rewrites a window in place
 * before it is mapped. The bitmap tests then compare its factors with a mapping set up directly,
 * and check what a resize or a replaced image does to pixels and format.
 */
#include "engine/BitmapRanged.h"
#include "engine/PlaneMapping.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// A few units in the last place of an 80-bit value near 1.
constexpr Extended Tight = 1e-17L;

void ExpectWindowNear(const TPlaneWindow& actual, const TPlaneWindow& expected, Extended tolerance)
{
    EXPECT_NEAR(actual.Left, expected.Left, tolerance);
    EXPECT_NEAR(actual.Top, expected.Top, tolerance);
    EXPECT_NEAR(actual.Right, expected.Right, tolerance);
    EXPECT_NEAR(actual.Bottom, expected.Bottom, tolerance);
}

} // namespace

TEST(PlaneMappingTest, SetWindowPutsPixelCentresOnTheBounds)
{
    TPlaneMapping m;
    m.SetWindow(-2, 1, 1, -1, 101, 51);

    EXPECT_EQ(m.FWindow, (TPlaneWindow{-2, 1, 1, -1}));
    // Across: 100 steps over 3 units, and the offset is 2 * 100 / 3 because Left is -2. Down: 50
    // steps over -2 units give -25, negative because rows grow as y falls.
    EXPECT_NEAR(m.FXScale, 100.0L / 3, Tight * 100);
    EXPECT_NEAR(m.FYScale, -25.0L, Tight);
    EXPECT_NEAR(m.FXOffset, 200.0L / 3, Tight * 100);
    EXPECT_NEAR(m.FYOffset, 25.0L, Tight);

    struct Case {
        std::uint16_t pixel;
        Extended x, y;
    };
    for (const Case& c : {Case{0, -2, 1}, Case{50, -0.5L, -1}, Case{25, -1.25L, 0}}) {
        SCOPED_TRACE(c.pixel);
        EXPECT_NEAR(m.PixelToPlaneX(c.pixel), c.x, Tight);
        EXPECT_NEAR(m.PixelToPlaneY(c.pixel), c.y, Tight);
    }
    // Column 100 is checked apart from the table because the image has only 51 rows, so that index
    // has no matching row.
    EXPECT_NEAR(m.PixelToPlaneX(100), 1.0L, Tight);
}

TEST(PlaneMappingTest, UpdateMappingFollowsTheSizeAndKeepsTheWindow)
{
    TPlaneMapping m;
    m.FWindow = {3, -1, 1, 2}; // reversed on both axes: the mapping takes it as it is
    m.UpdateMapping(5, 4);
    EXPECT_EQ(m.FWindow, (TPlaneWindow{3, -1, 1, 2}));
    // 4 steps over 1 - 3 give -2 and 3 steps over 2 + 1 give 1. These values are exact in binary,
    // so plain equality is enough.
    EXPECT_EQ(m.FXScale, -2.0L);
    EXPECT_EQ(m.FXOffset, 6.0L);
    EXPECT_EQ(m.FYScale, 1.0L);
    EXPECT_EQ(m.FYOffset, 1.0L);
}

TEST(PlaneMappingTest, PlaneToPixelXTruncatesTowardZero)
{
    TPlaneMapping m;
    m.SetWindow(-10, 1, 90, -1, 101, 3); // one pixel per unit, column 10 at x = 0
    struct Case {
        Extended x;
        std::int32_t pixel;
    };
    // The offset is 10, so -10.5 lands at -0.5 and becomes 0, where rounding down would give -1;
    // -11.5 lands at -1.5 and becomes -1. Values beyond the 32-bit range must saturate at its
    // ends.
    for (const Case& c : {Case{2.9L, 12}, Case{-10.5L, 0}, Case{-11.5L, -1}, Case{-10, 0}, Case{89.999L, 99},
                          Case{1e30L, INT32_MAX}, Case{-1e30L, INT32_MIN}}) {
        SCOPED_TRACE(static_cast<double>(c.x));
        EXPECT_EQ(m.PlaneToPixelX(c.x), c.pixel);
    }
}

TEST(PlaneMappingTest, EqualizeWidensTheNarrowerAxisAroundItsCentre)
{
    // 303 x 192: 302/3 pixels per unit across, 95.5 down; the vertical scale wins and the
    // horizontal extent grows to 302/95.5 around the centre -0.5.
    TPlaneWindow w{-2, 1, 1, -1};
    TPlaneMapping::EqualizeScales(w, 303, 192);
    const Extended half = 151 / 95.5L;
    ExpectWindowNear(w, {-0.5L - half, 1, -0.5L + half, -1}, Tight * 10);
    // A literal worked out beforehand, -0.5 - 1.5812, guards against a mistake in the formula for
    // half.
    EXPECT_NEAR(w.Left, -2.0812L, 1e-4L);

    // A tall box: the horizontal scale wins and the vertical extent grows around 0.
    TPlaneWindow tall{-2, 1, 2, -1};
    TPlaneMapping::EqualizeScales(tall, 101, 201);
    ExpectWindowNear(tall, {-2, 4, 2, -4}, Tight * 10);

    // The result maps with one scale on both axes.
    TPlaneMapping m;
    m.SetWindow(w.Left, w.Top, w.Right, w.Bottom, 303, 192);
    EXPECT_NEAR(m.FXScale, -m.FYScale, 1e-15L);
}

TEST(PlaneMappingTest, EqualizeNormalisesEveryOrientation)
{
    struct Case {
        const char* name;
        int width, height;
        TPlaneWindow normal;
        Extended tolerance;
    };
    const Case cases[] = {
        {"equal scales", 101, 51, {-2, 1, 2, -1}, 0},
        {"unequal scales", 303, 192, {-2, 1, 1, -1}, Tight * 10},
    };
    for (const Case& c : cases) {
        // The reference comes from the function under test, so this case proves that orientation
        // does not matter; the test above pins the actual numbers.
        TPlaneWindow expected = c.normal;
        TPlaneMapping::EqualizeScales(expected, c.width, c.height);
        if (c.tolerance == 0) {
            EXPECT_EQ(expected, c.normal) << c.name << ": equal scales leave the bounds alone";
        }

        const TPlaneWindow& n = c.normal;
        // The same rectangle mirrored in x, in y and in both.
        const TPlaneWindow orientations[] = {
            {n.Right, n.Top, n.Left, n.Bottom},
            {n.Left, n.Bottom, n.Right, n.Top},
            {n.Right, n.Bottom, n.Left, n.Top},
        };
        for (const TPlaneWindow& input : orientations) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " from (" << static_cast<double>(input.Left) << ", "
                         << static_cast<double>(input.Top) << ", " << static_cast<double>(input.Right) << ", "
                         << static_cast<double>(input.Bottom) << ")");
            TPlaneWindow w = input;
            TPlaneMapping::EqualizeScales(w, c.width, c.height);
            EXPECT_LE(w.Left, w.Right);
            EXPECT_GE(w.Top, w.Bottom);
            ExpectWindowNear(w, expected, c.tolerance);
        }
    }
}

TEST(BitmapRangedTest, UpdateMappingMovesOnlyTheFactors)
{
    TBitmapRanged bitmap;
    ASSERT_TRUE(bitmap.SetSize(101, 51));
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);

    const TPlaneWindow window{1, -1, -2, 1}; // as written by the owner, not normalised
    // Writing through the reference changes the bounds alone; UpdateMapping must follow to derive
    // the factors from them and the bitmap's size.
    bitmap.Window() = window;
    bitmap.UpdateMapping();
    EXPECT_EQ(bitmap.Window(), window);

    TPlaneMapping reference;
    reference.SetWindow(1, -1, -2, 1, 101, 51);
    EXPECT_EQ(bitmap.Mapping().FXScale, reference.FXScale);
    EXPECT_EQ(bitmap.Mapping().FXOffset, reference.FXOffset);
    EXPECT_EQ(bitmap.Mapping().FYScale, reference.FYScale);
    EXPECT_EQ(bitmap.Mapping().FYOffset, reference.FYOffset);
}

TEST(BitmapRangedTest, SetSizeKeepsTheSharedPixels)
{
    TBitmapRanged bitmap;
    ASSERT_TRUE(bitmap.SetSize(4, 3));
    bitmap.Image().fill(QColor(10, 20, 30));
    ASSERT_TRUE(bitmap.SetSize(6, 2));
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
    // The two sizes share 4 x 2 pixels: (3, 1) is the far corner of that area and keeps its
    // colour, while (4, 0) is in the first added column and must be black.
    EXPECT_EQ(bitmap.Image().pixel(3, 1), qRgb(10, 20, 30));
    EXPECT_EQ(bitmap.Image().pixel(4, 0), qRgb(0, 0, 0));

    // The new image's pixels are uninitialised, so only the conversion of its format is checked.
    bitmap.SetImage(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
}

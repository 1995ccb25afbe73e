// The view arithmetic that needs no window: the zoom band to a plane window, the window sizes
// of "Zoom 1:1" and "Sans déformation", the centre/magnification form, and what a change of
// parameters decides.
#include "document/ViewGeometry.h"

#include "common/Printers.h"
#include "document/ChangePlan.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The default window runs from -2 to 1 and from 1 down to -1, so a box of 301 x 201 gives steps of
// exactly 1/100 between pixels on both axes.
TPlaneMapping MappingOn(int width, int height, const TPlaneWindow& w = DefaultPlaneWindow)
{
    TPlaneMapping m;
    m.SetWindow(w.Left, w.Top, w.Right, w.Bottom, width, height);
    return m;
}

TEST(ZoomBand, EitherDragDirectionGivesTheSameWindow)
{
    const TPlaneMapping m = MappingOn(301, 201);
    const std::optional<TPlaneWindow> expected = ZoomWindow(m, {50, 20, 150, 120});
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(expected->Left, m.PixelToPlaneX(50));
    EXPECT_EQ(expected->Top, m.PixelToPlaneY(20));
    // The band's right and bottom pixels are mapped like the left and top ones, with no pixel
    // added.
    EXPECT_EQ(expected->Right, m.PixelToPlaneX(150));
    EXPECT_EQ(expected->Bottom, m.PixelToPlaneY(120));
    EXPECT_LT(expected->Left, expected->Right);
    // Rows count downward while the plane's vertical axis goes up, so the upper edge has the
    // larger value.
    EXPECT_GT(expected->Top, expected->Bottom);
    for (const TIntRect drawn :
         {TIntRect{150, 120, 50, 20}, TIntRect{150, 20, 50, 120}, TIntRect{50, 120, 150, 20}}) {
        SCOPED_TRACE(drawn.Left);
        // The comparison is exact, so the three other drag directions must end in the same corners
        // before they are mapped.
        EXPECT_EQ(ZoomWindow(m, drawn), expected);
    }
}

TEST(ZoomBand, ABandWithoutWidthOrHeightHasNoWindow)
{
    const TPlaneMapping m = MappingOn(301, 201);
    EXPECT_FALSE(ZoomWindow(m, {40, 40, 40, 40}).has_value()); // a click
    EXPECT_FALSE(ZoomWindow(m, {40, 10, 40, 90}).has_value());
    EXPECT_FALSE(ZoomWindow(m, {10, 40, 90, 40}).has_value());
    // One pixel each way is already enough for a window; only a zero side is refused.
    EXPECT_TRUE(ZoomWindow(m, {10, 40, 11, 41}).has_value());
}

TEST(ZoomBand, OnlyTheLeftButtonStartsABandAndCornersStayInTheBox)
{
    EXPECT_TRUE(StartsZoomBand(Qt::LeftButton));
    EXPECT_FALSE(StartsZoomBand(Qt::RightButton));
    EXPECT_FALSE(StartsZoomBand(Qt::MiddleButton));
    // The second argument is a size, so the valid pixels are 0..99 and 100 itself comes back as
    // 99.
    EXPECT_EQ(ClampToBox(-5, 100), 0);
    EXPECT_EQ(ClampToBox(100, 100), 99);
    EXPECT_EQ(ClampToBox(42, 100), 42);
    TIntRect r{9, 8, 1, 2};
    NormalizeRect(r);
    EXPECT_EQ(r, (TIntRect{1, 2, 9, 8}));
}

TEST(WindowShape, SansDeformationKeepsOneSideAndRoundsHalvesToEven)
{
    // The image rectangle counts its last pixel, so {0, 0, 399, 199} is 400 x 200 and a box 300
    // wide needs the height 150, a change of -150. Which side follows depends on the widths, not
    // on the proportions: 5 x 2 in a box of 10 x 5 is narrower than the box, so the width grows to
    // 12 although shortening the height would also fit.
    const struct {
        TIntRect image;
        int boxW, boxH;
        TSizeDelta expected;
    } cases[] = {
        {{0, 0, 399, 199}, 300, 300, {0, -150}}, // as wide as the box or wider: the height follows
        {{0, 0, 99, 199}, 300, 300, {-150, 0}},  // narrower than the box: the width follows
        {{0, 0, 4, 1}, 10, 3, {-2, 0}},          // 3 x 2.5 = 7.5 -> 8
        {{0, 0, 4, 1}, 10, 5, {2, 0}},           // 5 x 2.5 = 12.5 -> 12
        {{0, 0, 299, 299}, 300, 300, {0, 0}},    // the proportions already match
        {{0, 0, 0, 0}, 300, 300, {0, 0}},        // no image size: nothing to follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.Right * 1000 + c.image.Bottom);
        EXPECT_EQ(NotSqueezedDelta(c.image, c.boxW, c.boxH), c.expected);
    }
}

TEST(WindowShape, OneToOneMakesTheDrawRectangleTheImageSize)
{
    // The image is drawn one pixel smaller than the box on each axis.
    EXPECT_EQ(OneToOneDelta(57, 33, 100, 100), (TSizeDelta{-43, -67}));
    EXPECT_EQ(OneToOneDelta(100, 100, 100, 100), (TSizeDelta{0, 0})); // a window-sized image
}

TEST(CenterMagnification, RoundTripWidensByWOverWMinusOne)
{
    // The magnification is pixels per plane unit over w - 1 steps: 300 / 3 = 100. The way back
    // divides all w pixels by it, and 301 / 100 = 3.01, so the window comes back wider by 301 /
    // 300.
    const int w = 301, h = 201;
    const TPlaneMapping m = MappingOn(w, h);
    const TCenterMagnification c = WindowToCenterMagnification(m);
    EXPECT_EQ(c.CenterX, -0.5L);
    EXPECT_EQ(c.CenterY, 0.0L);
    EXPECT_EQ(c.MagnX, m.FXScale);
    EXPECT_EQ(c.MagnY, m.FYScale);
    // Negative because rows go down while plane values go up; the way back still has to give Top
    // above Bottom.
    EXPECT_LT(c.MagnY, 0);
    const std::optional<TPlaneWindow> back = CenterMagnificationToWindow(c, w, h);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(double((back->Right - back->Left) / 3.0L), double(w) / (w - 1), 1e-15);
    EXPECT_NEAR(double((back->Top - back->Bottom) / 2.0L), double(h) / (h - 1), 1e-15);
    EXPECT_GT(back->Top, back->Bottom);
}

TEST(CenterMagnification, ZeroMagnificationOrNoExtentIsRefused)
{
    // The window's extent is the size divided by the magnification, so zero has no answer on
    // either axis.
    EXPECT_FALSE(CenterMagnificationToWindow({0, 0, 0, 100}, 300, 200).has_value());
    EXPECT_FALSE(CenterMagnificationToWindow({0, 0, 100, 0}, 300, 200).has_value());
    // Around 1, a magnification of 10^30 leaves no extent in 80-bit reals.
    EXPECT_FALSE(CenterMagnificationToWindow({1, 1, 1e30L, -1e30L}, 300, 200).has_value());
    // No width, no height and a bound that is not a number are refused one by one. NAN is unequal
    // to everything, so a mere test for equal bounds would let it through.
    EXPECT_FALSE(IsUsableView({1, 1, 1, -1}, 300, 200));
    EXPECT_FALSE(IsUsableView({-1, 1, 1, 1}, 300, 200));
    EXPECT_FALSE(IsUsableView({-1, NAN, 1, -1}, 300, 200));
    EXPECT_TRUE(IsUsableView(DefaultPlaneWindow, 300, 200));
}

TEST(ChangePlan, AutomaticComputationStartsOrStops)
{
    // In these rows the first result repeats normalize. With autoCompute the second is set when
    // nothing is being computed and the third when a computation is running; without autoCompute
    // both stay false, even during a computation.
    const struct {
        bool normalize, autoCompute, computing;
        TChangePlan expected;
    } cases[] = {
        {true, true, false, {true, true, false}},    {true, true, true, {true, false, true}},
        {false, true, false, {false, true, false}},  {true, false, false, {true, false, false}},
        {false, false, true, {false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanChange(c.normalize, c.autoCompute, c.computing), c.expected)
            << c.normalize << c.autoCompute << c.computing;
}

} // namespace

#include "document/Computation.h"

#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TComputationRequest Request()
{
    TComputationRequest r;
    r.Window = {-2.0L, 1.0L, 1.0L, -1.0L};
    r.Width = 64;
    r.Height = 16; // wider than the window: the window widens around its centre
    r.MaxIter = 200;
    r.Palette = testenv::Palette({{0, RGBColor(255, 0, 0)}, {100, RGBColor(0, 0, 255)}}, 100);
    r.Arithmetic = arFloat80;
    r.ScanMode = smRecursive;
    r.Preview = true;
    r.ColorShift = 7;
    return r;
}

TEST(Computation, BuildsTheJobOfTheParameters)
{
    const TComputationRequest r = Request();
    const TComputation c = BuildComputation(r);

    // The palette laid out for 100 iterations is stretched to 200, and the map built from it.
    TColorBarsData fitted = r.Palette;
    FitColorBarsData(fitted, 200, true);
    fitted.MaxIter = 200;
    EXPECT_EQ(c.Palette, fitted);
    EXPECT_EQ(c.Palette.Bars[1].Position, 200);
    EXPECT_TRUE(c.Job->ColorMap == BuildColorMap(fitted));

    // The window is equalised on the image (no view given) and mapped onto it.
    TPlaneWindow equalised = r.Window;
    TPlaneMapping::EqualizeScales(equalised, 64, 16);
    EXPECT_EQ(c.Window, equalised);
    EXPECT_EQ(c.Mapping.FWindow, equalised);
    TPlaneMapping m;
    m.SetWindow(equalised.Left, equalised.Top, equalised.Right, equalised.Bottom, 64, 16);
    EXPECT_EQ(c.Job->FXScale, m.FXScale);
    EXPECT_EQ(c.Job->FXOffset, m.FXOffset);
    EXPECT_EQ(c.Job->FYScale, m.FYScale);
    EXPECT_EQ(c.Job->FYOffset, m.FYOffset);

    const TCalcJob& job = *c.Job;
    EXPECT_EQ(job.Width, 64);
    EXPECT_EQ(job.Height, 16);
    EXPECT_EQ(job.MaxIter, 200);
    EXPECT_EQ(job.Arithmetic, arFloat80); // until the caller settles it
    EXPECT_EQ(job.ScanMode, smRecursive);
    EXPECT_TRUE(job.Preview);
    EXPECT_EQ(job.ColorShiftLimit, 7);
}

TEST(Computation, TakesTheViewsGridAndColourMapWhenGiven)
{
    TComputationRequest r = Request();
    // A document: its window is equalised on its paint box, its image may have another size,
    // and its own colour map goes to the worker as it is.
    r.ViewWidth = 33;
    r.ViewHeight = 33;
    r.Width = 640;
    r.Height = 480;
    TColorMap map;
    map.fill(RGBColor(1, 2, 3));
    r.ColorMap = &map;
    const TComputation c = BuildComputation(r);
    TPlaneWindow equalised = r.Window;
    TPlaneMapping::EqualizeScales(equalised, 33, 33);
    EXPECT_EQ(c.Window, equalised);
    EXPECT_EQ(c.Job->FXScale, 639 / (equalised.Right - equalised.Left));
    EXPECT_TRUE(c.Job->ColorMap == map);
}

struct TArithmeticCase {
    const char* Name;
    TArithmetic Current;
    bool Automatic;
    Extended Width; // of the plane window, on a 64 x 16 image
    TArithmeticAdvice Advice;
    TArithmetic Silent; // what the render command uses
};

TEST(Computation, ArithmeticCheckIsADecisionForTheCaller)
{
    const TArithmeticCase cases[] = {
        {"automatic, low magnification", arFloat80, true, 3, aaNone, arFixed32},
        {"automatic, deep", arFixed32, true, 1e-14L, aaNone, arFloat80},
        {"asked, a faster one proposed", arFloat80, false, 3, aaQuestion, arFloat80},
        {"asked, a precise one needed", arFixed32, false, 1e-14L, aaQuestion, arFixed32},
        {"beyond 80 bits", arFloat80, true, 1e-18L, aaNone, arPerturbation},
    };
    for (const TArithmeticCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TComputationRequest r = Request();
        r.Window = {-0.5L - k.Width / 2, k.Width / 8, -0.5L + k.Width / 2, -k.Width / 8};
        r.Arithmetic = k.Current;
        r.AutomaticArithmetic = k.Automatic;
        TComputation c = BuildComputation(r);
        EXPECT_EQ(c.Check.Advice, k.Advice);
        EXPECT_EQ(SilentArithmetic(c.Check, k.Current, k.Automatic), k.Silent);
        c.SetArithmetic(arFixed16);
        EXPECT_EQ(c.Job->Arithmetic, arFixed16);
    }
    EXPECT_TRUE(testenv::Messages().Messages.empty()); // building asks nothing
}

} // namespace

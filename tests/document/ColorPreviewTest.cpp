// Colouring a finished image again from its colour indices gives the image a computation with
// the other palette and colour shift draws.
#include "document/ColorPreview.h"

#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Computation.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"

#include <gtest/gtest.h>

namespace {

using testenv::Palette;

struct TRendered {
    QImage Image;
    TIndexPlane Indices;
    TColorSource Source;
    int ShiftUsed = 0;
};

TRendered Render(const TColorBarsData& palette, int shiftLimit, TScanMode scan)
{
    TComputationRequest r;
    // Near the boundary: the lowest count on the border is well above 0, so the shift matters.
    r.Window = {-0.7475L, 0.1075L, -0.7425L, 0.1025L};
    r.Width = 61;
    r.Height = 47;
    r.MaxIter = 400;
    r.Palette = palette;
    r.Arithmetic = arFloat80;
    r.ScanMode = scan;
    r.ColorShift = shiftLimit;
    const TComputation c = BuildComputation(r);
    TImageCalcDocument doc(r.Width, r.Height);
    TCalculatorThread worker(&doc, *c.Job);
    worker.Execute();
    return {doc.Image(),
            doc.Indices(),
            {true, r.MaxIter, doc.Statistics().LowestBorderCount},
            doc.Statistics().ColorShift};
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(ColorPreview, IsTheImageOfAComputationWithTheOtherPaletteAndShift)
{
    const TColorBarsData fire =
        Palette({{0, RGBColor(0, 0, 0)}, {60, RGBColor(255, 200, 0)}, {400, RGBColor(255, 0, 0)}}, 400);
    const TColorBarsData sea = Palette({{0, RGBColor(0, 0, 60)},
                                        {35, RGBColor(255, 255, 255)},
                                        {90, RGBColor(0, 120, 255)},
                                        {250, RGBColor(0, 40, 0)}},
                                       400);
    const TRendered first = Render(fire, 0, smDefault);
    ASSERT_GT(first.Source.LowestBorderCount, 20);
    for (TScanMode scan : {smDefault, smSkipLines, smProgressive}) {
        // No shift, a shift below the border's lowest count, one above it (held to that count).
        for (int shift : {0, 10, 5000}) {
            SCOPED_TRACE(::testing::Message() << "scan " << int(scan) << " shift " << shift);
            const TRendered before = Render(fire, 0, scan);
            const TRendered after = Render(sea, shift, scan);
            EXPECT_EQ(before.Indices, after.Indices);
            EXPECT_EQ(after.ShiftUsed, std::min(shift, first.Source.LowestBorderCount));
            const QImage preview =
                ColorPreviewImage(before.Indices, BuildColorMap(sea), shift, before.Source);
            EXPECT_EQ(DifferentPixels(preview, after.Image), 0);
            EXPECT_GT(DifferentPixels(preview, before.Image), 0);
            // And back: the first palette gives the first image.
            EXPECT_EQ(DifferentPixels(ColorPreviewImage(after.Indices, BuildColorMap(fire), 0, after.Source),
                                      before.Image),
                      0);
        }
    }
}

TEST(ColorPreview, SquareFillWithTheSamePaletteAndAnotherShift)
{
    // The square fill decides what is uniform by colour: with the palette kept and only the
    // shift changed, it fills the same squares, and the preview is the computed image.
    const TColorBarsData bands =
        Palette({{0, RGBColor(0, 0, 0)}, {100, RGBColor(0, 255, 0)}, {400, RGBColor(255, 0, 255)}}, 400);
    const TRendered before = Render(bands, 0, smRecursive);
    for (int shift : {0, 15}) {
        SCOPED_TRACE(shift);
        const TRendered after = Render(bands, shift, smRecursive);
        const QImage preview = ColorPreviewImage(before.Indices, BuildColorMap(bands), shift, before.Source);
        EXPECT_EQ(DifferentPixels(preview, after.Image), 0);
    }
}

} // namespace

// The toolbar glyphs at the device pixel ratios of the screens: the 1x pictures are 16 x 16 (the
// LED strips 32 x 16) at ratio 1, and the 2x pictures are drawn anew with twice the pixels each
// way, not the 1x picture enlarged; each icon hands out the picture of the ratio asked for.
#include "app/Glyphs.h"

#include <QIcon>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr TGlyph AllGlyphs[] = {TGlyph::NewFractal, TGlyph::Open,    TGlyph::SaveImage, TGlyph::SaveParams,
                                TGlyph::Back,       TGlyph::Forward, TGlyph::LedOn,     TGlyph::LedOff,
                                TGlyph::ViewList,   TGlyph::Palette, TGlyph::Options,   TGlyph::Preferences};

bool IsLed(TGlyph glyph)
{
    return glyph == TGlyph::LedOn || glyph == TGlyph::LedOff;
}

QImage Argb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

double AlphaSum(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// The mean difference of opacity between the 1x picture and the 2x one averaged over 2 x 2 blocks.
double MeanAlphaDifference(const QImage& one, const QImage& two)
{
    double sum = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const int block = qAlpha(two.pixel(2 * x, 2 * y)) + qAlpha(two.pixel(2 * x + 1, 2 * y)) +
                              qAlpha(two.pixel(2 * x, 2 * y + 1)) + qAlpha(two.pixel(2 * x + 1, 2 * y + 1));
            sum += std::abs(block / 4.0 - qAlpha(one.pixel(x, y)));
        }
    return sum / (one.width() * one.height());
}

} // namespace

TEST(GlyphsTest, EachRatioHasItsOwnDrawingOfTheSameGlyph)
{
    for (const TGlyph glyph : AllGlyphs) {
        SCOPED_TRACE(static_cast<int>(glyph));
        const QPixmap one = MakeGlyph(glyph);
        const QPixmap two = MakeGlyph(glyph, 2.0);
        const QSize size = IsLed(glyph) ? QSize(LedStripWidth, LedStripHeight) : QSize(GlyphSize, GlyphSize);
        EXPECT_EQ(one.size(), size);
        EXPECT_EQ(one.devicePixelRatio(), 1.0);
        EXPECT_EQ(two.size(), size * 2);
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(size));

        // The same drawing over the whole box: four times the opaque area, and close to the 1x
        // picture pixel by pixel once reduced, but not the 1x picture enlarged.
        const QImage a = Argb(one), b = Argb(two);
        EXPECT_NEAR(AlphaSum(b) / AlphaSum(a), 4.0, 0.4);
        EXPECT_LT(MeanAlphaDifference(a, b), 12.0);
        EXPECT_NE(b, a.scaled(b.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}

TEST(GlyphsTest, IconsGiveThePictureOfTheRatioAskedFor)
{
    for (const TGlyph glyph : AllGlyphs) {
        SCOPED_TRACE(static_cast<int>(glyph));
        const QIcon icon = MakeGlyphIcon(glyph);
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(ratio);
            const QImage strip = Argb(MakeGlyph(glyph, ratio));
            const int side = GlyphSize * static_cast<int>(ratio);
            const QPixmap normal = icon.pixmap(QSize(GlyphSize, GlyphSize), ratio);
            EXPECT_EQ(normal.size(), QSize(side, side));
            EXPECT_EQ(normal.devicePixelRatio(), ratio);
            EXPECT_EQ(Argb(normal), strip.copy(0, 0, side, side));
            if (IsLed(glyph)) {
                const QPixmap disabled = icon.pixmap(QSize(GlyphSize, GlyphSize), ratio, QIcon::Disabled);
                EXPECT_EQ(disabled.devicePixelRatio(), ratio);
                EXPECT_EQ(Argb(disabled), strip.copy(side, 0, side, side));
            }
        }
    }
}

// The moved picture of a new view drawn into the picture kept from before: whatever that
// picture held, the result is the moved picture made anew.
#include "document/ViewPreview.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr int W = 64, H = 48;

QImage Pattern()
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, qRgb(4 * x, 5 * y, (x * 7 + y * 3) & 0xFF));
    return image;
}

TPlaneMapping Scaled(const TPlaneMapping& m, Extended factor, Extended aboutX, Extended aboutY)
{
    // The pixel (aboutX, aboutY) keeps its plane point.
    TPlaneMapping to = m;
    to.FXScale = m.FXScale * factor;
    to.FYScale = m.FYScale * factor;
    to.FXOffset = aboutX - (aboutX - m.FXOffset) * factor;
    to.FYOffset = aboutY - (aboutY - m.FYOffset) * factor;
    return to;
}

TPlaneMapping Shifted(const TPlaneMapping& m, int dx, int dy)
{
    TPlaneMapping to = m;
    to.FXOffset += dx;
    to.FYOffset += dy;
    return to;
}

TEST(ViewPreview, AReusedPictureGivesTheMovedPictureWhateverItHeld)
{
    const QImage old = Pattern();
    TPlaneMapping from;
    from.SetWindow(-2.0L, 1.2L, 1.0L, -1.2L, W, H);
    const QColor blank(10, 20, 30);
    const struct {
        const char* Name;
        TPlaneMapping To;
    } cases[] = {
        {"zoom in", Scaled(from, 1.2599L, 20.3L, 17.6L)},
        {"zoom out", Scaled(from, 1 / 1.2599L, 40.0L, 10.0L)},
        {"zoom out 4x", Scaled(from, 0.25L, 5.5L, 40.25L)},
        {"pan", Shifted(from, 7, -3)},
        {"pan off the picture", Shifted(from, -3 * W, 0)},
        {"same view", from},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage fresh = MovedPicture(old, from, c.To, W, H, blank);
        for (const QColor held : {QColor(Qt::red), QColor(Qt::green)}) {
            QImage target(W, H, QImage::Format_RGB32);
            target.fill(held);
            const uchar* memory = target.constBits();
            MovePicture(target, old, from, c.To, W, H, blank);
            EXPECT_EQ(target.constBits(), memory); // no new picture made
            ASSERT_EQ(target, fresh);
        }
    }
    // A pan by whole pixels moves every pixel as it is; the pixels it uncovers are blank.
    const QImage panned = MovedPicture(old, from, Shifted(from, 7, -3), W, H, blank);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 7 && y < H - 3;
            ASSERT_EQ(panned.pixel(x, y), inside ? old.pixel(x - 7, y + 3) : blank.rgb()) << x << "," << y;
        }
}

TEST(ViewPreview, APictureSharedWithAnotherIsLeftAsItWas)
{
    const QImage old = Pattern();
    TPlaneMapping from;
    from.SetWindow(-2.0L, 1.2L, 1.0L, -1.2L, W, H);
    QImage target(W, H, QImage::Format_RGB32);
    target.fill(Qt::red);
    const QImage copy = target;
    MovePicture(target, old, from, Shifted(from, 5, 5), W, H, Qt::black);
    EXPECT_EQ(target, MovedPicture(old, from, Shifted(from, 5, 5), W, H, Qt::black));
    QImage red(W, H, QImage::Format_RGB32);
    red.fill(Qt::red);
    EXPECT_EQ(copy, red);
    // A target of another size is made at the size asked.
    QImage small(8, 8, QImage::Format_RGB32);
    MovePicture(small, old, from, from, W, H, Qt::black);
    EXPECT_EQ(small, old);
}

} // namespace

// The paint box of a document: it maps with its own size, paints through its owner and hands
// the mouse over.
#include "ui/PaintBoxRanged.h"

#include "engine/PlaneMapping.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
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

TEST(PaintBoxRangedTest, MapsWithItsOwnSize)
{
    TPaintBoxRanged box;
    box.resize(101, 51);
    box.SetWindow(-2, 1, 1, -1);
    EXPECT_NEAR(box.PixelToPlaneX(0), -2.0L, Tight);
    EXPECT_NEAR(box.PixelToPlaneX(100), 1.0L, Tight);
    EXPECT_NEAR(box.PixelToPlaneY(0), 1.0L, Tight);
    EXPECT_NEAR(box.PixelToPlaneY(50), -1.0L, Tight);
    EXPECT_EQ(box.PlaneToPixelX(1), 100);

    // EqualizeScales works on the caller's window only.
    const TPlaneMapping before = box.Mapping();
    TPlaneWindow w{-2, 1, 1, -1};
    box.resize(303, 192);
    box.EqualizeScales(w);
    EXPECT_NEAR(w.Right, -0.5L + 151 / 95.5L, Tight * 10);
    EXPECT_EQ(box.Window(), before.FWindow);
    EXPECT_EQ(box.Mapping().FXScale, before.FXScale);

    // After a resize, UpdateMapping puts the stored bounds on the new corners.
    box.UpdateMapping();
    EXPECT_NEAR(box.PixelToPlaneX(302), 1.0L, Tight);
    EXPECT_NEAR(box.PixelToPlaneY(191), -1.0L, Tight);

    box.EqualizeWindow();
    ExpectWindowNear(box.Window(), {-0.5L - 151 / 95.5L, 1, -0.5L + 151 / 95.5L, -1}, Tight * 10);
    EXPECT_NEAR(box.PixelToPlaneX(302), box.Window().Right, Tight * 10);
}

namespace {

class PressRecorder : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

TEST(PaintBoxRangedTest, OwnerPaintsAndHearsTheMouse)
{
    PressRecorder parent;
    parent.resize(40, 30);
    auto* box = new TPaintBoxRanged(&parent);
    box->setGeometry(5, 5, 20, 10);

    // Nothing connected: a press goes on to the parent, as for any widget.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(parent.presses, 1);

    // Connected: the owner gets it in the box's coordinates and the parent does not.
    QPoint seen;
    QObject::connect(box, &TPaintBoxRanged::MouseDown,
                     [&](QMouseEvent* e) { seen = e->position().toPoint(); });
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(7, 2));
    EXPECT_EQ(seen, QPoint(7, 2));
    EXPECT_EQ(parent.presses, 1);

    box->OnPaint = [&](QPainter& painter) { painter.fillRect(box->rect(), Qt::red); };
    QImage shot(box->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    box->render(&shot);
    EXPECT_EQ(shot.pixel(19, 9), qRgb(255, 0, 0));
}

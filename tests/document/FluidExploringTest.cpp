// Exploring with the wheel, a pan drag and the keys: the point under the pointer stays, notches
// rolled back give the first picture again, a pan computes only its new strip and gives the
// picture a whole computation gives, a newer view stops the computation of the one before, and
// a run of notches is one entry of the view history.
#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/ComputationController.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ViewMotion.h"
#include "palette/ColorBars.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using testenv::WaitFor;

void Wheel(QWidget* target, QPoint at, int units, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent e(QPointF(at), target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, units), Qt::NoButton,
                  modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, modifiers);
    QCoreApplication::sendEvent(target, &e);
}

// A document that notes the scale of every computation it starts.
class TNotingDocument : public TKestrova {
public:
    using TKestrova::TKestrova;
    std::vector<Extended> Scales;

protected:
    TCalculatorThread* CreateWorker(const TCalcJob& job) override
    {
        Scales.push_back(job.FXScale);
        return TKestrova::CreateWorker(job);
    }
};

class FluidExploring : public DocumentFixture<240, 160> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        PrefWheelNotchesPerDoubling = 3;
        host.History().Clear();
    }
    void TearDown() override
    {
        if (noting)
            noting->StopComputing();
        noting.reset();
        DocumentFixture::TearDown();
        host.History().Clear();
        ResetAllPreferences();
    }
    // The document with a palette of many colours, its view computed.
    TKestrova& Computed(TKestrova& d)
    {
        ResetColorBarsData(d.Palette());
        d.Palette().Bars[0] = {0, RGBColor(0, 0, 80)};
        d.Palette().Bars[1] = {7, RGBColor(255, 200, 0)};
        d.Palette().Bars[2] = {23, RGBColor(0, 160, 255)};
        d.Palette().Bars[3] = {100, RGBColor(255, 255, 255)};
        d.Palette().MaxIter = 100;
        d.Changed(); // computes with the preferences' defaults
        EXPECT_TRUE(WaitForEnd(d));
        return d;
    }
    std::unique_ptr<TNotingDocument> noting;
};

TEST_F(FluidExploring, WheelKeepsThePointUnderThePointerAndNotchesBackGiveTheFirstPicture)
{
    TKestrova& d = Computed(MakeDocument());
    const TPlaneMapping first = d.Image().Mapping();
    const QImage firstPicture = d.Image().Image().copy();
    const QPoint at(61, 43);

    for (int i = 0; i < 6; ++i)
        Wheel(d.PaintBox, at, TExplorer::NotchUnits);
    ASSERT_TRUE(WaitForEnd(d));
    const TPlaneMapping zoomed = d.Image().Mapping();
    EXPECT_EQ(MappedX(zoomed, at.x()), MappedX(first, at.x()));
    EXPECT_EQ(MappedY(zoomed, at.y()), MappedY(first, at.y()));
    EXPECT_NEAR(double(zoomed.FXScale / first.FXScale), 4.0, 1e-15); // 2x every 3 notches
    EXPECT_NE(d.Image().Image(), firstPicture);

    // Back by as many notches, in half notches as a touchpad sends them.
    for (int i = 0; i < 12; ++i)
        Wheel(d.PaintBox, at, -TExplorer::NotchUnits / 2);
    ASSERT_TRUE(WaitForEnd(d));
    const TPlaneMapping back = d.Image().Mapping();
    EXPECT_EQ(back.FXScale, first.FXScale);
    EXPECT_EQ(back.FXOffset, first.FXOffset);
    EXPECT_EQ(back.FYOffset, first.FYOffset);
    EXPECT_EQ(d.Image().Image(), firstPicture);
}

TEST_F(FluidExploring, NewerViewsStopTheRunningComputationAndARunIsOneHistoryEntry)
{
    noting = std::make_unique<TNotingDocument>(&host);
    noting->resize(240, 160);
    noting->show();
    QCoreApplication::processEvents();
    TKestrova& d = Computed(*noting);
    const int recorded = host.History().Count();
    const Extended scale = d.Image().Mapping().FXScale;
    noting->Scales.clear();

    // Five notches at once: each one's computation is stopped by the next one at once, and
    // only the last view's runs to its end.
    std::vector<bool> stopped;
    QObject::connect(&d.Controller(), &TComputationController::Finished, &d,
                     [&](TCalculatorThread* worker) { stopped.push_back(worker->StopRequested()); });
    for (int i = 0; i < 5; ++i)
        Wheel(d.PaintBox, {100, 70}, TExplorer::NotchUnits);
    ASSERT_TRUE(WaitForEnd(d));
    ASSERT_EQ(noting->Scales.size(), 5u);
    ASSERT_EQ(stopped.size(), 5u);
    EXPECT_EQ(stopped, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_NEAR(double(noting->Scales[0] / scale), std::exp2(1.0 / 3), 1e-15);
    EXPECT_NEAR(double(noting->Scales[4] / scale), std::exp2(5.0 / 3), 1e-15);

    // The run is recorded once, when it is over; the stopped views are not.
    ASSERT_TRUE(WaitFor([&] { return host.History().Count() == recorded + 1; }));
    const TViewEntry& entry = host.History().Entry(recorded);
    EXPECT_EQ(entry.Window, d.Window());
    testenv::WaitFor([] { return false; }, TExplorer::RunPause + 300);
    EXPECT_EQ(host.History().Count(), recorded + 1);

    // The next run is the next entry.
    Wheel(d.PaintBox, {10, 10}, -TExplorer::NotchUnits);
    ASSERT_TRUE(WaitFor([&] { return host.History().Count() == recorded + 2; }));
}

TEST_F(FluidExploring, PanDragComputesOnlyTheNewStripAndGivesTheWholeComputationsPicture)
{
    TKestrova& d = Computed(MakeDocument());
    const TPlaneMapping first = d.Image().Mapping();
    const int h = d.Image().Height();

    for (const auto& [button, modifiers] :
         {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)},
          {Qt::LeftButton, Qt::ShiftModifier}}) {
        Mouse(d.PaintBox, QEvent::MouseButtonPress, button, {100, 60}, modifiers);
        Mouse(d.PaintBox, QEvent::MouseMove, button, {80, 60}, modifiers);
        EXPECT_TRUE(d.Explorer()->Panning());
        EXPECT_EQ(d.Explorer()->PanOffset(), QPoint(-20, 0));
        Mouse(d.PaintBox, QEvent::MouseMove, button, {76, 60}, modifiers);
        Mouse(d.PaintBox, QEvent::MouseButtonRelease, button, {76, 60}, modifiers);
        EXPECT_FALSE(d.Dragging()); // no band
        ASSERT_TRUE(WaitForEnd(d));
        EXPECT_EQ(d.Explorer()->LastPanComputed(), std::int64_t(24) * h);
    }
    // Two pans of 24 pixels: the points moved with their pixels.
    EXPECT_EQ(MappedX(d.Image().Mapping(), 0), MappedX(first, 48));
    const QImage panned = d.Image().Image().copy();
    const TIndexPlane indices = d.Indices();

    d.Compute(); // the same view computed whole
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(d.Image().Image(), panned);
    EXPECT_TRUE(d.Indices() == indices);
}

// In continuous colouring a pan computes the whole view: the picture is still the one a whole
// computation gives, blended colours included.
TEST_F(FluidExploring, PanInContinuousColouringGivesTheWholeComputationsPicture)
{
    TKestrova& d = MakeDocument();
    d.SetColouring(coContinuous);
    Computed(d);
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::MiddleButton, {100, 60});
    Mouse(d.PaintBox, QEvent::MouseMove, Qt::MiddleButton, {76, 60});
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::MiddleButton, {76, 60});
    ASSERT_TRUE(WaitForEnd(d));
    const QImage panned = d.Image().Image().copy();
    const TIndexPlane indices = d.Indices();
    ASSERT_TRUE(indices.HasFractions());

    d.Compute();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(d.Image().Image(), panned);
    EXPECT_TRUE(d.Indices() == indices);
}

TEST_F(FluidExploring, KeysZoomAboutTheCentreAndPanByATenth)
{
    TKestrova& d = Computed(MakeDocument());
    EXPECT_TRUE(d.Zoomavant1->shortcuts().contains(QKeySequence(Qt::Key_Plus)));
    EXPECT_TRUE(d.Zoomarriere1->shortcuts().contains(QKeySequence(Qt::Key_Minus)));
    EXPECT_TRUE(d.Verslagauche1->shortcuts().contains(QKeySequence(Qt::Key_Left)));
    EXPECT_TRUE(d.Lancerlecalcul1->shortcuts().contains(QKeySequence(Qt::Key_Space)));
    EXPECT_TRUE(d.Copier1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_C))); // kept

    const TPlaneMapping first = d.Image().Mapping();
    d.Versladroite1->trigger();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(MappedX(d.Image().Mapping(), 0), MappedX(first, d.PaintBox->width() / 10));
    EXPECT_EQ(d.Explorer()->LastPanComputed(), std::int64_t(d.PaintBox->width() / 10) * d.Image().Height());

    const TPlaneMapping before = d.Image().Mapping();
    d.Zoomavant1->trigger();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_NEAR(double(d.Image().Mapping().FXScale / before.FXScale), std::exp2(1.0 / 3), 1e-15);
}

// The context menu opens on the first right press (as on X11): the second press of a right
// double-click lands on the menu, and zooms out there; a press elsewhere is the menu's own.
TEST_F(FluidExploring, RightDoubleClickZoomsOutThoughTheMenuOpenedOnTheFirstPress)
{
    TKestrova& d = Computed(MakeDocument());
    const QPoint at(70, 50);
    struct {
        QPoint Second;      // where the second press comes, on the paint box
        QEvent::Type Press; // X11 gives it as a double-click
        bool ZoomsOut;
    } cases[] = {{at, QEvent::MouseButtonDblClick, true},
                 {at + QPoint(1, 1), QEvent::MouseButtonPress, true},
                 {at + QPoint(60, 40), QEvent::MouseButtonDblClick, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "second press at " << c.Second.x() << "," << c.Second.y());
        const TPlaneMapping before = d.Image().Mapping();
        Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::RightButton, at);
        emit d.PaintBox->customContextMenuRequested(at);
        ASSERT_TRUE(d.PopupMenu1->isVisible());
        Mouse(d.PopupMenu1, c.Press, Qt::RightButton,
              d.PopupMenu1->mapFromGlobal(d.PaintBox->mapToGlobal(c.Second)));
        if (c.ZoomsOut) {
            EXPECT_FALSE(d.PopupMenu1->isVisible());
            ASSERT_TRUE(WaitForEnd(d));
            EXPECT_NEAR(double(d.Image().Mapping().FXScale / before.FXScale), 0.5, 1e-15);
        } else {
            EXPECT_FALSE(d.Computing());
            EXPECT_EQ(d.Image().Mapping().FXScale, before.FXScale);
        }
        d.PopupMenu1->close();
    }
}

TEST_F(FluidExploring, BandWithoutConfirmationAppliesAtOnce)
{
    TKestrova& d = Computed(MakeDocument());
    int asked = 0;
    const TModalHook old = SetModalHook([&](QDialog*) {
        ++asked;
        return int(mrCancel);
    });
    PrefZoomWithoutConfirm = true;
    const TPlaneWindow before = d.Window();
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, {40, 30});
    Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, {120, 90});
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::LeftButton, {120, 90});
    EXPECT_EQ(asked, 0);
    EXPECT_NE(d.Window(), before);
    ASSERT_TRUE(WaitForEnd(d));
    // A click without a drag still does nothing.
    const TPlaneWindow zoomed = d.Window();
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, {50, 50});
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::LeftButton, {50, 50});
    EXPECT_EQ(d.Window(), zoomed);
    SetModalHook(old);
}

TEST_F(FluidExploring, ResizeComputesTheViewAtTheNewSizeOnceItSettles)
{
    TKestrova& d = Computed(MakeDocument());
    const TPlaneMapping before = d.Image().Mapping();
    const QSize oldSize(d.Image().Width(), d.Image().Height());
    const Extended cx = MappedX(before, (oldSize.width() - 1) / 2.0L);

    // Off (a preferences file from before the option): the picture is only stretched.
    PrefRecomputeOnResize = false;
    d.resize(d.width() + 40, d.height());
    testenv::WaitFor([] { return false; }, 2 * TExplorer::ResizeSettle);
    EXPECT_FALSE(d.Computing());
    EXPECT_EQ(QSize(d.Image().Width(), d.Image().Height()), oldSize);

    PrefRecomputeOnResize = true;
    d.SetModified(false); // as opened from a file
    d.resize(d.width() + 40, d.height() + 20);
    ASSERT_TRUE(WaitFor([&] { return d.Image().Width() == d.PaintBox->width() && !d.Computing(); }));
    EXPECT_EQ(d.Image().Height(), d.PaintBox->height());
    // The same view on another size (a tiling of the windows, say): nothing to save for it.
    EXPECT_FALSE(d.Modified());
    const TPlaneMapping after = d.Image().Mapping();
    EXPECT_EQ(after.FXScale, before.FXScale); // the scale is kept, more of the plane is shown
    EXPECT_NEAR(double(MappedX(after, (d.Image().Width() - 1) / 2.0L) - cx), 0.0, 1e-15);
}

} // namespace

// "Cycle des couleurs": the image's colours move from its indices without computing, and the
// image shown is at every moment, and after stopping, the one a computation draws with the
// palette's cycle; keys, clicks and commands stop it.
#include "document/ColorCycle.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "engine/BitmapRanged.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using testenv::Palette;
using testenv::WaitFor;

class ColorCycleTest : public DocumentFixture<> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        PrefShowStatistics = false;
        MakeDocument();
        doc->SetMaxIter(400);
        // Near the boundary: the border's lowest count is well above 0, so the colour shift acts.
        doc->SetWindow({-0.7475L, 0.1075L, -0.7425L, 0.1025L});
        doc->Palette() = Palette({{0, RGBColor(0, 0, 60)},
                                  {35, RGBColor(255, 255, 255)},
                                  {90, RGBColor(0, 120, 255)},
                                  {250, RGBColor(0, 40, 0)}},
                                 400);
        doc->SetColorShift(10);
        Recompute();
        doc->SetModified(false);
    }
    void Recompute()
    {
        doc->Changed();
        ASSERT_TRUE(WaitForEnd());
        ASSERT_TRUE(doc->ColorSource().Valid);
    }
    TColorCycler& Cycler() { return *doc->ColorCycler(); }
};

TEST_F(ColorCycleTest, EveryStepIsTheImageAComputationWithThatCycleDraws)
{
    for (TColouring colouring : {coBands, coContinuous})
        for (TScanMode scan : {smDefault, smSkipLines, smProgressive}) {
            SCOPED_TRACE(testing::Message() << "colouring " << int(colouring) << " scan " << int(scan));
            doc->SetColouring(colouring);
            doc->SetScanMode(scan);
            doc->Palette().Cycle = 0;
            Recompute();
            ASSERT_EQ(doc->Indices().HasFractions(), colouring == coContinuous);
            const QImage start = doc->Image().Image();
            ASSERT_TRUE(doc->Cycledescouleurs1->isEnabled());
            Cycler().Start();
            ASSERT_TRUE(Cycler().Running());
            EXPECT_TRUE(doc->Modified());
            // Steps as the timer makes them, past the wrap of the 399 counts.
            for (int i = 0; i < 405; ++i)
                ASSERT_TRUE(Cycler().Step());
            Cycler().Stop();
            EXPECT_EQ(doc->Palette().Cycle, 6);
            const QImage cycled = doc->Image().Image();
            EXPECT_NE(cycled, start);
            // The document's own map is the palette's, so a computation now draws the same image.
            EXPECT_TRUE(doc->ColorMap() == BuildColorMap(doc->Palette()));
            Recompute();
            EXPECT_EQ(doc->Image().Image(), cycled);
        }
}

TEST_F(ColorCycleTest, KeysClicksAndCommandsStopItAndItsOwnCommandToggles)
{
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(doc->PaintBox, &press);
    };
    // The timer moves the colours by itself; any key stops it.
    doc->Cycledescouleurs1->trigger();
    ASSERT_TRUE(Cycler().Running());
    EXPECT_TRUE(doc->Cycledescouleurs1->isChecked());
    ASSERT_TRUE(WaitFor([&] { return doc->Palette().Cycle >= 2; }));
    key(Qt::Key_Space);
    EXPECT_FALSE(Cycler().Running());
    EXPECT_FALSE(doc->Cycledescouleurs1->isChecked());
    const int stoppedAt = doc->Palette().Cycle;
    testenv::WaitFor([] { return false; }, 150);
    EXPECT_EQ(doc->Palette().Cycle, stoppedAt);

    // A click on the image.
    Cycler().Start();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5),
                      QPointF(doc->PaintBox->mapToGlobal(QPoint(5, 5))), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(doc->PaintBox, &click);
    EXPECT_FALSE(Cycler().Running());

    // Any command of the window, and the cycle's own command a second time.
    for (QAction* command : {doc->Copier1, doc->Cycledescouleurs1}) {
        Cycler().Start();
        command->trigger();
        EXPECT_FALSE(Cycler().Running()) << command->text().toStdString();
    }
    // A computation started stops it before its first step over the new image.
    Cycler().Start();
    doc->Compute();
    EXPECT_FALSE(Cycler().Step());
    EXPECT_FALSE(Cycler().Running());
    ASSERT_TRUE(WaitForEnd());

    // Nothing to cycle when the limit changed since the image was computed.
    doc->SetMaxIter(500);
    EXPECT_FALSE(Cycler().CanCycle());
    Cycler().Start();
    EXPECT_FALSE(Cycler().Running());
}

} // namespace

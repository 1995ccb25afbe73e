// "Couleurs...": the palette editor run on a document, through the modal runner; the palette
// question that "Options..." asks when the iteration limit changes.
#include "document/DocumentColors.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "engine/BitmapRanged.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternForm.h"
#include "paletteeditor/RGBEditForm.h"
#include "paletteeditor/RandomPatternForm.h"
#include "paletteeditor/StorePatternForm.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using testenv::Palette;

// Red is in the lowest byte and green in the next one, so Yellow fills both and Red only the
// lowest.
constexpr TColor Black = 0x02000000, Yellow = 0x0200FFFF, Red = 0x020000FF;

using testenv::WaitFor;

// Clicks the editor's strip at pixel x, 10 pixels down. sendEvent has both events handled before
// it returns, so a caller can check the effect on its next line.
void ClickStrip(TPatternForm* form, int x)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons held after the event, so the release names the left button as its
        // cause but holds none.
        QMouseEvent event(type, QPointF(x, 10), QPointF(form->MapRanged->mapToGlobal(QPoint(x, 10))),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form->MapRanged, &event);
    }
}

class DocumentColorsTest : public DocumentFixture<> {
protected:
    // Gives each test an idle, unmodified document whose palette ends at the iteration limit, 100.
    // The shift is 20 and not 0, so a shift that is lost or reset shows up in the checks.
    void SetUp() override
    {
        PrefBeep = false;
        MakeDocument();
        doc->SetMaxIter(100);
        doc->Palette() = Palette({{0, Black}, {50, Yellow}, {100, Red}}, 100);
        doc->Changed();
        ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
        doc->SetColorShift(20);
        // Cleared last, after every change made here, so that the tests see only what the editor
        // does to the mark.
        doc->SetModified(false);
    }
    // The document goes first, then the forms, which are global and would carry their state into
    // the next test. Deleting a null pointer does nothing, so a form that was not opened needs no
    // check.
    void TearDown() override
    {
        DocumentFixture::TearDown();
        delete PatternForm.data();
        delete RGBEditForm.data();
        delete RandomPatternForm.data();
        delete StorePatternForm.data();
        // Objects handed to deleteLater are otherwise freed only by an event loop, which may not
        // run again before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DocumentColorsTest, CancelLeavesPaletteMapAndShiftAsTheyWere)
{
    PrefColorBarWidth = 7;
    // Copies, not references: compared after the dialog, a reference would only be set against
    // itself.
    const TColorBarsData palette = doc->Palette();
    const TColorMap map = doc->ColorMap();
    // Filled by the hook and checked after it, so the test fails if no dialog ran or if it was not
    // the palette editor.
    TPatternForm* seen = nullptr;
    SetModalHook([&](QDialog* d) {
        seen = qobject_cast<TPatternForm*>(d);
        if (!seen)
            return int(mrCancel);
        // The editor shows the document's palette at its limit, its shift and the preferences.
        EXPECT_EQ(seen->MaxIter(), 100);
        EXPECT_EQ(seen->ColorBars().size(), 3);
        EXPECT_EQ(seen->ColorBars()[1]->Position, 50);
        EXPECT_EQ(seen->ColorBars()[1]->width(), 7);
        EXPECT_EQ(seen->ColorBarShift->Position, 20);
        EXPECT_TRUE(seen->ColorMap() == map);
        // Two edits, a new cursor and the shift moved from 20 to 60, so that Cancel has something
        // to drop.
        ClickStrip(seen, 200);
        seen->ColorBarShift->Position = 60;
        return int(mrCancel);
    });
    doc->Couleurs1->trigger();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen, PatternForm.data());
    EXPECT_EQ(doc->Palette(), palette);
    EXPECT_TRUE(doc->ColorMap() == map);
    EXPECT_EQ(doc->ColorShift(), 20);
    EXPECT_FALSE(doc->Modified());
    EXPECT_FALSE(doc->Computing());
}

TEST_F(DocumentColorsTest, OkHandsPaletteMapAndShiftToTheDocument)
{
    for (bool autoCompute : {true, false}) {
        SCOPED_TRACE(autoCompute);
        PrefAutoCompute = autoCompute;
        // The second pass must not inherit the marks that the first one left.
        doc->SetModified(false);
        doc->SetStoreView(false);
        SetModalHook([&](QDialog* d) {
            auto* form = qobject_cast<TPatternForm*>(d);
            if (!form)
                return int(mrCancel);
            ClickStrip(form, 250); // a cursor at Round(250 * 100 / 325) = 77
            form->ColorBarShift->Position = 35;
            return int(mrOk);
        });
        doc->ShowColors();
        const TColorBarsData& palette = doc->Palette();
        EXPECT_EQ(palette.MaxIter, 100);
        // Only a lower bound: the first pass goes from 3 cursors to 4 (0, 50, 77, 100), and the
        // second clicks where a cursor already stands at 77.
        EXPECT_GE(ColorBarCount(palette), 4);
        EXPECT_EQ(palette.Bars[ColorBarCount(palette) - 2].Position, 77);
        EXPECT_EQ(palette.Bars[ColorBarCount(palette) - 1].Position, 100);
        EXPECT_TRUE(doc->ColorMap() == BuildColorMap(palette));
        EXPECT_EQ(doc->ColorShift(), 35);
        EXPECT_TRUE(doc->Modified());
        EXPECT_EQ(doc->Computing(), autoCompute);
        // Without automatic computing the document must have StoreView set; with it, either value
        // passes.
        EXPECT_TRUE(doc->StoreView() || autoCompute);
        // A computation still running from the first pass would make Computing() true in the
        // second, where false is expected.
        ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    }
    // An editor opened again starts from the document's palette.
    SetModalHook([&](QDialog* d) {
        auto* form = qobject_cast<TPatternForm*>(d);
        if (form) {
            EXPECT_EQ(form->ColorBars().size(), ColorBarCount(doc->Palette()));
        }
        return int(mrCancel);
    });
    doc->ShowColors();
}

TEST_F(DocumentColorsTest, TheImageShowsTheEditedPaletteAtOnceAndIsThenTheRecomputedImage)
{
    int clickAt = 40;
    for (TColouring colouring : {coBands, coContinuous})
        for (TScanMode scan : {smDefault, smSkipLines, smProgressive}) {
            SCOPED_TRACE(testing::Message() << "colouring " << int(colouring) << " scan " << int(scan));
            // The six clicks go from pixel 70 to 220. On a strip of 325 pixels for a limit of 100,
            // a step of 30 is about 9 positions, so no click falls on the cursor of an earlier
            // pass, which OK has kept in the palette.
            clickAt += 30; // a new cursor each time
            doc->SetColouring(colouring);
            doc->SetScanMode(scan);
            // The pass before left a shift of 3; starting from 0 makes the shift set below a real
            // change.
            doc->SetColorShift(0);
            doc->Compute();
            ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
            const QImage computed = doc->Image().Image();
            QImage previewed, cleared;
            SetModalHook([&](QDialog* d) {
                auto* form = qobject_cast<TPatternForm*>(d);
                if (!form)
                    return int(mrCancel);
                // Opening changes nothing; every edit shows on the document's image at once.
                EXPECT_EQ(doc->Image().Image(), computed);
                ClickStrip(form, clickAt);
                EXPECT_NE(doc->Image().Image(), computed);
                form->Touteffacer1Click();
                cleared = doc->Image().Image();
                // Takes back the clearing, so that OK hands over a palette with cursors and not
                // the emptied one.
                form->UndoButton->click();
                // The shift cursor let go at pixel 10: a shift of Round(10 * 100 / 325) = 3.
                form->ColorBarShift->move(10, 0);
                // Moving the widget from code sends no mouse release, so its handler is called by
                // hand.
                form->ColorBarShiftMouseUp(form->ColorBarShift, nullptr);
                previewed = doc->Image().Image();
                return int(mrOk);
            });
            doc->ShowColors();
            // Without cursors the whole image is black.
            EXPECT_EQ(cleared.pixel(0, 0), qRgb(0, 0, 0));
            EXPECT_EQ(cleared.pixel(cleared.width() / 2, cleared.height() / 2), qRgb(0, 0, 0));
            // OK computes the view again: the same pixels as shown during the edit.
            ASSERT_TRUE(doc->Computing());
            ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
            EXPECT_EQ(doc->ColorShift(), 3);
            // Without this, an edit that had no effect would also pass the comparison below.
            EXPECT_NE(previewed, computed);
            EXPECT_EQ(doc->Image().Image(), previewed);
        }

    // Cancel gives the image its colours back.
    const QImage computed = doc->Image().Image();
    SetModalHook([&](QDialog* d) {
        if (auto* form = qobject_cast<TPatternForm*>(d)) {
            form->Touteffacer1Click();
            EXPECT_NE(doc->Image().Image(), computed);
        }
        return int(mrCancel);
    });
    doc->ShowColors();
    EXPECT_EQ(doc->Image().Image(), computed);
    // The colours came back by the time ShowColors returned, with no computation left running to
    // bring them.
    EXPECT_FALSE(doc->Computing());
}

TEST_F(DocumentColorsTest, WhileComputingTheImageIsLeftToTheComputation)
{
    doc->SetWindow({-0.2L, 0.1L, 0.1L, -0.1L}); // inside the set: a long computation
    doc->SetMaxIter(65535);
    // Set by hand along with the document's limit, so that the palette still ends where the limit
    // does.
    doc->Palette().MaxIter = 65535;
    doc->Compute();
    ASSERT_TRUE(doc->Computing());
    // Holds the computation, so that it cannot change the picture itself between the copy taken
    // next and the comparisons.
    doc->PauseResume();
    const QImage shown = doc->Image().Image();
    SetModalHook([&](QDialog* d) {
        if (auto* form = qobject_cast<TPatternForm*>(d)) {
            form->Touteffacer1Click();
            EXPECT_EQ(doc->Image().Image(), shown);
        }
        return int(mrCancel);
    });
    doc->ShowColors();
    EXPECT_EQ(doc->Image().Image(), shown);
    doc->StopComputing();
}

TEST_F(DocumentColorsTest, OptionsFitsThePaletteInExtendedPrecisionOnlyWhenTheLimitChanges)
{
    auto runOptions = [&](int maxIter) {
        // The limit is captured by value because the hook stays installed after runOptions
        // returns, when the parameter no longer exists.
        SetModalHook([maxIter](QDialog* d) {
            auto* options = qobject_cast<TParamDialog2*>(d);
            if (!options)
                return int(mrCancel);
            options->MaxIterSpinEdit->setValue(maxIter);
            // -1 is neither Accepted nor Rejected, so only a click that really accepts the dialog
            // counts as OK, not a result left from before.
            options->setResult(-1);
            options->OKBtn->click();
            return options->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        doc->ParamtresCalcul->trigger();
    };
    doc->Palette() = Palette({{0, Black}, {25, Yellow}, {50, Red}, {100, Black}}, 100);
    // The same limit: nothing is asked and nothing moves.
    runOptions(100);
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_EQ(doc->Palette().Bars[1].Position, 25);

    // From 100 to 10, stretched: 25 x 0.1 is a little above 2.5 in extended precision and
    // gives 3, 50 x 0.1 gives 5.
    testenv::Messages().Answer(mrYes);
    runOptions(10);
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(doc->MaxIter(), 10);
    EXPECT_EQ(doc->Palette().MaxIter, 10);
    // An exact 2.5 rounded to the even neighbour would give 2, so this position shows which
    // precision was used.
    EXPECT_EQ(doc->Palette().Bars[1].Position, 3);
    EXPECT_EQ(doc->Palette().Bars[2].Position, 5);
    EXPECT_EQ(doc->Palette().Bars[3].Position, 10);
    EXPECT_TRUE(doc->ColorMap() == BuildColorMap(doc->Palette()));

    // From 100 to 1: position 50 gives 1.
    doc->SetMaxIter(100);
    // The limit and the palette go back to 100 together, so the second change again starts from a
    // matching pair.
    doc->Palette() = Palette({{0, Black}, {50, Yellow}, {100, Red}}, 100);
    // Forgets the first question, so that the count below is of this run alone.
    testenv::Messages().Clear();
    testenv::Messages().Answer(mrYes);
    runOptions(1);
    EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
    // 50 x 0.01 is about one half: the cursor must go up to the new limit and not down onto the
    // one at 0.
    EXPECT_EQ(doc->Palette().Bars[1].Position, 1);
}

} // namespace

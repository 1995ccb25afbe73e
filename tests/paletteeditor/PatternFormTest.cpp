// The palette editor on the offscreen platform: opening, adding, dragging, erasing, recolouring,
// copying, pasting and cutting cursors, the scale, undo, random palettes, storing and loading
// palettes, and its three dialogs.
#include "paletteeditor/PatternForm.h"

#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternLogic.h"
#include "paletteeditor/RGBEditForm.h"
#include "paletteeditor/RandomPatternForm.h"
#include "paletteeditor/StorePatternForm.h"
#include "ui/Help.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using testenv::Palette;

constexpr TColor Black = 0x02000000, Yellow = 0x0200FFFF, Red = 0x020000FF, Blue = 0x02FF0000;

using testenv::Settle;

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, at, button, button);
}

void Release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void Move(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    Press(w, at, button);
    Release(w, at, button);
}

// Drags a cursor with the left button so that its left edge goes by dx pixels, in steps.
void Drag(TColorBar* bar, int dx, int steps = 4)
{
    const int start = bar->x();
    Press(bar, QPoint(2, 5));
    for (int i = 1; i <= steps; ++i) {
        const int target = start + dx * i / steps;
        Move(bar, QPoint(2 + target - bar->x(), 5), Qt::LeftButton);
    }
    Release(bar, QPoint(2 + start + dx - bar->x(), 5));
}

std::vector<int> Positions(const TPatternForm& form)
{
    std::vector<int> positions;
    for (const TColorBar* bar : form.ColorBars())
        positions.push_back(bar->Position);
    return positions;
}

// The three-cursor palette most tests start from: black at 0, yellow at 500, red at 1000.
TColorBarsData Fire(int maxIter = 1000)
{
    return Palette({{0, Black}, {maxIter / 2, Yellow}, {maxIter, Red}}, maxIter);
}

class PatternFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatePatternForms(nullptr);
        form = PatternForm;
    }
    void TearDown() override
    {
        // As at the end of a run: the next test starts as a new run would.
        delete PatternForm.data();
        delete RGBEditForm.data();
        delete RandomPatternForm.data();
        delete StorePatternForm.data();
        Settle();
    }

    // Opens the editor on a palette as the document does, and shows it.
    void Open(const TColorBarsData& data, int shift = 0)
    {
        form->SetColorBarsData(data);
        form->ColorBarShift->Position = shift;
        form->SetPreferences(PrefColorBarWidth, PrefShowRGB, PrefShowColorIndex);
        form->FormActivate();
        form->show();
        Settle();
    }
    // Deletes the editor and its dialogs and makes them again, as a new run would.
    void Restart()
    {
        TearDown();
        SetUp();
    }
    TColorBarsData Record()
    {
        form->ColorBarsDataReset();
        TColorBarsData data;
        form->GetColorBarsData(data);
        return data;
    }
    QStringList ComboItems() const
    {
        QStringList items;
        for (int i = 0; i < form->PatternCombo->count(); ++i)
            items << form->PatternCombo->itemText(i);
        return items;
    }
    bool UndoEnabled() const { return form->UndoButton->isEnabled(); }
    // The strip's colours column by column, as drawn.
    bool StripShowsTheMap() const
    {
        const QImage& strip = form->MapBitmap();
        if (strip.width() != form->MapRanged->width())
            return false;
        for (int x = 0; x < strip.width(); ++x) {
            const int count = form->CountAtPixel(x);
            const TColor expected =
                count >= 0 && count < ColorMapSize ? form->ColorMap()[std::size_t(count)] : 0;
            if (strip.pixel(x, strip.height() / 2) != ColorToRgb32(expected))
                return false;
        }
        return true;
    }
    // Scripts the store dialog: the name typed, and the button pressed.
    void ScriptStore(const QString& name, int result = mrOk)
    {
        SetModalHook([name, result](QDialog* d) {
            auto* store = qobject_cast<TStorePatternForm*>(d);
            if (!store)
                return int(mrCancel);
            store->NameEdit->setText(name);
            return result;
        });
    }

    TPatternForm* form = nullptr;
};

TEST_F(PatternFormTest, OpeningTakesThePaletteItsLimitAndTheShift)
{
    Open(Fire(), 250);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Palette"));
    EXPECT_EQ(form->MaxIter(), 1000);
    EXPECT_EQ(form->MapRanged->width(), 326);
    ASSERT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));
    for (const TColorBar* bar : form->ColorBars()) {
        EXPECT_EQ(bar->x(), std::min(form->PixelOfCount(bar->Position), 325));
        EXPECT_EQ(bar->width(), 10);
        EXPECT_FALSE(bar->isHidden());
    }
    EXPECT_EQ(form->ColorBars()[1]->Color(), Yellow);
    // The shift cursor stands at the pixel of the document's shift and shows in its mode only.
    EXPECT_EQ(form->ColorBarShift->Position, 250);
    EXPECT_EQ(form->ColorBarShift->x(), 81); // Trunc(250 * 325 / 1000)
    EXPECT_TRUE(form->ColorBarShift->isHidden());
    EXPECT_EQ(form->EditMode(), emNormal);
    EXPECT_TRUE(form->NormalButton->isChecked());
    EXPECT_FALSE(UndoEnabled());
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Fire()));
    EXPECT_TRUE(StripShowsTheMap());
    EXPECT_EQ(Record(), Fire());

    // A palette without cursors: a black strip, no cursor; the record handed back has no
    // cursor and the editor's limit.
    Open(Palette({}, 700));
    EXPECT_TRUE(form->ColorBars().isEmpty());
    EXPECT_TRUE(
        std::all_of(form->ColorMap().begin(), form->ColorMap().end(), [](TColor c) { return c == 0; }));
    EXPECT_TRUE(StripShowsTheMap());
    EXPECT_EQ(Record(), Palette({}, 700));

    // A limit below one still gives the strip a scale.
    Open(Palette({{0, Red}, {5, Blue}}, 0));
    EXPECT_EQ(form->MaxIter(), 1);
    EXPECT_EQ(form->CountAtPixel(325), 1);
}

TEST_F(PatternFormTest, ClickingTheStripAddsACursorInThePickedColour)
{
    Open(Palette({}, 1000));
    // Before any pick, the selected colour is the one its panel shows.
    EXPECT_EQ(form->SelectedColor(), TPatternForm::InitialSelectedColor);
    EXPECT_EQ(form->SelectedLabel->text(), QStringLiteral("(153 0 187)"));
    Click(form->MapRanged, QPoint(100, 10));
    ASSERT_EQ(form->ColorBars().size(), 1);
    TColorBar* first = form->ColorBars()[0];
    EXPECT_EQ(first->Position, 308); // Round(100 * 1000 / 325)
    EXPECT_EQ(first->x(), 100);
    EXPECT_EQ(first->Color(), TPatternForm::InitialSelectedColor);
    EXPECT_EQ(form->SelectedBar(), first);
    EXPECT_TRUE(first->Selected());
    EXPECT_FALSE(UndoEnabled()); // adding by a click takes no undo copy

    // Moving over the chart shows the colour under the mouse; a left press picks it.
    const QPoint at(150, 20);
    const TColor under = Rgb32ToColor(form->Image1->pixmap().toImage().pixel(at));
    Move(form->ColorsRanged, at);
    EXPECT_EQ(form->CurrentLabel->text(), ColorLabelText(under, false, true));
    EXPECT_EQ(form->SelectedColor(), TPatternForm::InitialSelectedColor);
    Press(form->ColorsRanged, at, Qt::RightButton);
    EXPECT_EQ(form->SelectedColor(), TPatternForm::InitialSelectedColor);
    Press(form->ColorsRanged, at);
    EXPECT_EQ(form->SelectedColor(), under);
    EXPECT_EQ(under >> 24, 0u); // a colour read off the screen carries no palette byte
    EXPECT_EQ(form->SelectedLabel->text(), form->CurrentLabel->text());

    Click(form->MapRanged, QPoint(300, 10));
    ASSERT_EQ(form->ColorBars().size(), 2);
    EXPECT_EQ(form->ColorBars()[1]->Color(), under);
    EXPECT_EQ(form->SelectedBar(), form->ColorBars()[1]);
    EXPECT_FALSE(first->Selected());
    // The map follows at once: a gradient between the two cursors.
    EXPECT_EQ(form->ColorMap()[308], RGBColor(153, 0, 187));
    EXPECT_TRUE(StripShowsTheMap());

    // Another button only marks the place for "Coller"; the other modes add nothing.
    Press(form->MapRanged, QPoint(50, 10), Qt::RightButton);
    EXPECT_EQ(form->PasteX(), 50);
    form->EraserButton->click();
    Click(form->MapRanged, QPoint(200, 10));
    form->ColorShiftButton->click();
    Click(form->MapRanged, QPoint(200, 10));
    EXPECT_EQ(form->ColorBars().size(), 2);
    EXPECT_EQ(form->PasteX(), 50);

    // The readout under the strip follows the mouse.
    Move(form->MapRanged, QPoint(162, 5));
    EXPECT_EQ(form->IndexLabel->text(), QStringLiteral("498"));
    EXPECT_EQ(form->IndexLabel->x(), 162);
}

TEST_F(PatternFormTest, LabelsFollowThePreferences)
{
    PrefShowColorIndex = true;
    Open(Palette({}, 100));
    Press(form->ColorsRanged, QPoint(0, 0)); // the white top row
    EXPECT_EQ(form->SelectedLabel->text(), QStringLiteral("clWhite"));
    PrefShowColorIndex = false;
    PrefShowRGB = false;
    Open(Palette({}, 100));
    Press(form->ColorsRanged, QPoint(0, 0));
    EXPECT_EQ(form->SelectedLabel->text(), QString());
}

TEST_F(PatternFormTest, DraggingMovesACursorAndUndoBringsItBack)
{
    Open(Fire());
    form->PatternCombo->addItem("x");
    form->PatternCombo->setCurrentIndex(0);
    TColorBar* middle = form->ColorBars()[1];
    const int left = middle->x();
    Drag(middle, 60);
    EXPECT_EQ(middle->x(), left + 60);
    EXPECT_EQ(middle->Position, form->CountAtPixel(left + 60));
    EXPECT_EQ(form->PatternCombo->currentIndex(), -1);
    EXPECT_TRUE(UndoEnabled());
    EXPECT_EQ(form->UndoData(), Fire());
    EXPECT_EQ(form->ColorMap()[std::size_t(middle->Position)], Yellow);
    EXPECT_TRUE(StripShowsTheMap());

    // Past its neighbour: the list stays sorted by position.
    Drag(form->ColorBars()[0], 250);
    EXPECT_EQ(form->ColorBars()[0], middle);
    const std::vector<int> positions = Positions(*form);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_TRUE(StripShowsTheMap());

    // One step of undo: the cursors as they stood before the last drag.
    const std::vector<int> beforeLast = {0, middle->Position, 1000};
    form->UndoButton->click();
    EXPECT_EQ(Positions(*form)[0], 0);
    EXPECT_EQ(Positions(*form)[1], beforeLast[1]);
    EXPECT_FALSE(UndoEnabled());
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Record()));

    // Held to the strip: left of 0 stops at 0, far right jumps to the strip's end.
    Drag(form->ColorBars()[1], -400);
    EXPECT_EQ(form->ColorBars()[0]->x(), 0);
    EXPECT_EQ(form->ColorBars()[0]->Position, 0);
    Drag(form->ColorBars()[1], 400);
    const TColorBar* last = form->ColorBars().last();
    EXPECT_EQ(last->x(), form->Panel8->width() - 1);
    EXPECT_EQ(last->Position, form->CountAtPixel(form->Panel8->width() - 1)); // a little above the limit
}

TEST_F(PatternFormTest, WithoutLiveRefreshTheMapFollowsAtTheRelease)
{
    PrefRefreshPalette = false;
    Open(Fire());
    const TColorMap before = form->ColorMap();
    TColorBar* middle = form->ColorBars()[1];
    Press(middle, QPoint(2, 5));
    Move(middle, QPoint(32, 5), Qt::LeftButton);
    Move(middle, QPoint(2 + 30, 5), Qt::LeftButton);
    EXPECT_TRUE(form->ColorMap() == before);
    Release(middle, QPoint(2, 5));
    EXPECT_EQ(middle->Position, form->CountAtPixel(middle->x()));
    EXPECT_NE(middle->Position, 500);
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Record()));
}

TEST_F(PatternFormTest, EraserAndShiftModes)
{
    Open(Fire(), 100);
    int changes = 0;
    form->OnColorsChanged = [&] { ++changes; };

    form->EraserButton->click();
    EXPECT_EQ(form->EditMode(), emEraser);
    Press(form->ColorBars()[1], QPoint(2, 5), Qt::RightButton);
    Settle();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 1000}));
    EXPECT_TRUE(UndoEnabled());
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Palette({{0, Black}, {1000, Red}})));
    EXPECT_GT(changes, 0);
    form->UndoButton->click();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));

    // The shift mode shows only the shift cursor; its release sets the shift.
    form->ColorShiftButton->click();
    EXPECT_EQ(form->EditMode(), emColorShift);
    EXPECT_FALSE(form->ColorBarShift->isHidden());
    for (const TColorBar* bar : form->ColorBars())
        EXPECT_TRUE(bar->isHidden());
    changes = 0;
    Drag(form->ColorBarShift, 40);
    EXPECT_EQ(form->ColorBarShift->x(), 32 + 40);
    EXPECT_EQ(form->ColorBarShift->Position, form->CountAtPixel(72));
    EXPECT_EQ(changes, 1);
    form->NormalButton->click();
    EXPECT_TRUE(form->ColorBarShift->isHidden());
    EXPECT_FALSE(form->ColorBars()[0]->isHidden());
}

// Delete does what the eraser does to the selected cursor (undo included); without a selection,
// or in a box that edits text, it removes nothing.
TEST_F(PatternFormTest, DeleteRemovesTheSelectedCursorAsTheEraserDoes)
{
    Open(Fire(), 100);
    int changes = 0;
    form->OnColorsChanged = [&] { ++changes; };
    TColorBar* middle = form->ColorBars()[1];
    Click(middle, QPoint(2, 5));
    ASSERT_EQ(form->SelectedBar(), middle);
    const std::vector<int> before = Positions(*form);
    ASSERT_EQ(before.size(), 3u);

    form->ScaleSpin->setFocus();
    QKeyEvent inBox(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->ScaleSpin, &inBox);
    EXPECT_EQ(Positions(*form), before);

    QTest::keyClick(form, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 1000}));
    EXPECT_EQ(form->SelectedBar(), nullptr);
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Palette({{0, Black}, {1000, Red}})));
    EXPECT_GT(changes, 0);
    // Nothing selected any more: a second Delete removes nothing.
    QTest::keyClick(form, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 1000}));
    form->UndoButton->click();
    EXPECT_EQ(Positions(*form), before);
}

TEST_F(PatternFormTest, CopyPasteCutAndClearAll)
{
    Open(Palette({}, 1000));
    TColorBar* red = form->NewColorBar(0x000000FF, 10); // pure red as picked from the screen
    form->Copier1Click(red);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("255"));
    form->Copier1Click(form->NewColorBar(Blue, 20));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::number(0x02FF0000));

    // "Coller" puts the clipboard's colour at the place of the last other-button press.
    Press(form->MapRanged, QPoint(163, 10), Qt::RightButton);
    struct {
        const char* text;
        bool makes;
        TColor color;
    } pastes[] = {{"$FF", true, 0xFF},      {" 33554687\n", true, 0x020000FF},
                  {"-1", true, 0xFFFFFFFF}, {"abc", false, 0},
                  {"", false, 0},           {"12x", false, 0}};
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.text);
        const int before = int(form->ColorBars().size());
        QGuiApplication::clipboard()->setText(QString::fromLatin1(p.text));
        form->Coller1Click();
        ASSERT_EQ(int(form->ColorBars().size()), before + (p.makes ? 1 : 0));
        if (p.makes) {
            const TColorBar* pasted = form->SelectedBar();
            EXPECT_EQ(pasted->Color(), p.color);
            EXPECT_EQ(pasted->Position, 502);
        }
    }
    EXPECT_FALSE(UndoEnabled());
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Record()));

    // "Couper" deletes without an undo copy and clears the combo's selection.
    form->PatternCombo->addItem("x");
    form->PatternCombo->setCurrentIndex(0);
    const int before = int(form->ColorBars().size());
    form->Effacer1Click(form->ColorBars()[0]);
    Settle();
    EXPECT_EQ(int(form->ColorBars().size()), before - 1);
    EXPECT_EQ(form->PatternCombo->currentIndex(), -1);
    EXPECT_FALSE(UndoEnabled());

    // "Tout effacer": nothing left, a black strip, and undo brings everything back.
    const TColorBarsData all = Record();
    form->Touteffacer1Click();
    EXPECT_TRUE(form->ColorBars().isEmpty());
    EXPECT_EQ(form->ColorMap()[502], 0u);
    EXPECT_TRUE(StripShowsTheMap());
    EXPECT_TRUE(UndoEnabled());
    form->UndoButton->click();
    EXPECT_EQ(Record(), all);

    // The cursor menu acts on the cursor it was opened on.
    TColorBar* target = form->ColorBars()[1];
    emit target->PopupRequested(target, QPoint(0, 0));
    EXPECT_EQ(form->PopupBar(), target);
    EXPECT_TRUE(form->ColorBarPopupMenu->isVisible());
    form->ColorBarPopupMenu->hide();
    form->Effacer1->trigger();
    Settle();
    EXPECT_FALSE(form->ColorBars().contains(target));
}

TEST_F(PatternFormTest, RecolouringThroughTheColourDialog)
{
    Open(Fire());
    TColorBar* middle = form->ColorBars()[1];
    TRGBEditForm* shown = nullptr;
    int answer = mrCancel;
    SetModalHook([&](QDialog* d) {
        shown = qobject_cast<TRGBEditForm*>(d);
        if (!shown)
            return int(mrCancel);
        // The dialog shows the cursor's colour: yellow is red 255, green 255, blue 0.
        EXPECT_EQ(shown->RedTrackBar->value(), 0);
        EXPECT_EQ(shown->GreenTrackBar->value(), 0);
        EXPECT_EQ(shown->BlueTrackBar->value(), 255);
        shown->GreenTrackBar->setValue(255); // green 0: pure red
        return answer;
    });
    form->Modifiercouleur1Click(middle);
    ASSERT_EQ(shown, RGBEditForm.data());
    EXPECT_EQ(middle->Color(), Yellow);
    EXPECT_FALSE(UndoEnabled());

    answer = mrOk;
    form->Modifiercouleur1Click(middle);
    EXPECT_EQ(middle->Color(), Red);
    EXPECT_EQ(form->ColorMap()[500], Red);
    EXPECT_TRUE(UndoEnabled());
    form->UndoButton->click();
    EXPECT_EQ(form->ColorBars()[1]->Color(), Yellow);
}

TEST_F(PatternFormTest, ScaleWidensTheStripAndKeepsTheCursors)
{
    Open(Fire(), 500);
    form->Scale1ButtonClick();
    EXPECT_EQ(form->ScaleSpin->value(), 6);
    EXPECT_EQ(form->Panel4->width(), 979);
    EXPECT_EQ(form->MapRanged->width(), 977);
    EXPECT_EQ(form->ScrollBox1->horizontalScrollBar()->maximum(),
              979 - form->ScrollBox1->viewport()->width());
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));
    for (const TColorBar* bar : form->ColorBars())
        EXPECT_EQ(bar->x(), std::min(form->PixelOfCount(bar->Position), 976));
    EXPECT_EQ(form->ColorBars()[1]->x(), 488);
    // The shift cursor keeps its count and takes the place of it at the new scale.
    EXPECT_EQ(form->ColorBarShift->Position, 500);
    EXPECT_EQ(form->ColorBarShift->x(), 488);
    EXPECT_TRUE(StripShowsTheMap());
    // A dragged cursor keeps its new place through a change of scale (the record is taken in).
    Drag(form->ColorBars()[1], 100);
    const int dragged = form->ColorBars()[1]->Position;
    form->Button1->click();
    EXPECT_EQ(form->ScaleSpin->value(), 0);
    EXPECT_EQ(form->MapRanged->width(), 326);
    EXPECT_EQ(form->ColorBars()[1]->Position, dragged);
    // A scale typed and confirmed with Enter applies; the editor stays open.
    form->ScaleSpin->findChild<QLineEdit*>()->setText("2");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ScaleSpin, &enter);
    EXPECT_EQ(form->Panel4->width(), ScaledStripWidth(2, 328));
    EXPECT_TRUE(form->isVisible());
    form->ScaleSpin->setValue(-3);
    EXPECT_EQ(form->Panel4->width(), ScaledStripWidth(-3, 328));
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, dragged, 1000}));
    EXPECT_TRUE(StripShowsTheMap());
}

TEST_F(PatternFormTest, RandomPaletteThroughItsDialog)
{
    Open(Fire());
    form->NewRandom = [] { return TPatternRandom(99); };
    int asked = 0, lastOffered = -1;
    int count = 5;
    int answer = mrOk;
    SetModalHook([&](QDialog* d) {
        auto* random = qobject_cast<TRandomPatternForm*>(d);
        if (!random)
            return int(mrCancel);
        ++asked;
        lastOffered = random->NColorBarsSpinEdit->value();
        random->NColorBarsSpinEdit->setValue(count);
        return answer;
    });
    form->SurpriseButton->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastOffered, 0);
    TPatternRandom same(99);
    std::vector<TColorBarRec> expected = RandomPalette(5, 1000, same);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TColorBarRec& a, const TColorBarRec& b) { return a.Position < b.Position; });
    EXPECT_EQ(Record(), RecordOfCursors(expected, 1000));
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Record()));
    EXPECT_TRUE(StripShowsTheMap());
    EXPECT_TRUE(UndoEnabled());
    EXPECT_EQ(form->UndoData(), Fire());

    // The number is offered again; Cancel changes nothing.
    answer = mrCancel;
    const TColorBarsData kept = Record();
    form->SurpriseButton->click();
    EXPECT_EQ(lastOffered, 5);
    EXPECT_EQ(Record(), kept);

    // One cursor: at 0, and a black map.
    answer = mrOk;
    count = 1;
    form->SurpriseButton->click();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0}));
    EXPECT_EQ(form->ColorMap()[0], 0u);
    // The dialog holds at most a palette's worth of cursors.
    EXPECT_EQ(RandomPatternForm->NColorBarsSpinEdit->maximum(), MaxColorBars);
}

TEST_F(PatternFormTest, StoringUnderANameAndReloadingAfterARestart)
{
    Open(Palette({{0, Black}, {100, Yellow}, {250, Red}, {400, Blue}, {500, Red}}, 500));
    EXPECT_TRUE(form->PatternsLoaded());
    ScriptStore("Feu");
    form->SpeedButton1->click();
    const QString file = AppDir() + "Feu.pal";
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(ReadPaletteFile(file).Data, Record());
    EXPECT_EQ(ComboItems(), (QStringList{"Feu (500)"}));
    EXPECT_EQ(form->PatternCombo->currentIndex(), 0);
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // Again under the same name with fewer cursors: two items, and the file holds only the new.
    form->Touteffacer1Click();
    Click(form->MapRanged, QPoint(0, 10));
    Click(form->MapRanged, QPoint(325, 10));
    // The name typed last is offered again.
    QString offered;
    SetModalHook([&](QDialog* d) {
        auto* store = qobject_cast<TStorePatternForm*>(d);
        offered = store ? store->NameEdit->text() : QString();
        return int(mrOk);
    });
    form->SpeedButton1->click();
    EXPECT_EQ(offered, "Feu");
    EXPECT_EQ(ComboItems(), (QStringList{"Feu (500)", "Feu (500)"}));
    EXPECT_EQ(form->PatternCombo->currentIndex(), 1);
    EXPECT_EQ(ColorBarCount(ReadPaletteFile(file).Data), 2);

    // A palette stored while the program ran in another folder, and one of the current folder.
    const QString elsewhere = testenv::NewTempDir();
    ASSERT_TRUE(
        WritePaletteFile(elsewhere + "/Ocean.pal", "Ocean", Palette({{0, Blue}, {100, Yellow}}, 100), 100));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    Restart();
    Open(Fire());
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(ComboItems(), (QStringList{"Feu (500)", "Ocean (100)"}));
    EXPECT_EQ(form->PatternCombo->currentIndex(), -1);

    // Loading one made for another limit asks; Yes stretches it, No keeps its layout.
    testenv::Messages().Answer(mrYes);
    form->PatternComboChange(1);
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Title, QStringLiteral("Avertissement"));
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 1000}));
    EXPECT_FALSE(UndoEnabled()); // loading takes no undo copy
    EXPECT_TRUE(form->ColorMap() == BuildColorMap(Record()));
    testenv::Messages().Clear();
    testenv::Messages().Answer(mrNo);
    form->PatternComboChange(1);
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 100}));
    EXPECT_EQ(form->ColorMap()[101], 0u); // the part above 100 stays black
    // The stored entry itself is never changed.
    EXPECT_EQ(form->Patterns().At(1).Data, Palette({{0, Blue}, {100, Yellow}}, 100));
    // Choosing a palette of the editor's own limit asks nothing.
    testenv::Messages().Clear();
    Open(Palette({}, 500));
    form->PatternComboChange(0);
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500}));
    // Each opening starts from the document's palette; the list stays.
    Open(Fire());
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(ComboItems().size(), 2);
}

TEST_F(PatternFormTest, StoringRefusesBadNamesAndSaysWhenTheFileCannotBeWritten)
{
    Open(Fire());
    auto& messages = testenv::Messages();

    // Cancelled: nothing.
    ScriptStore("Feu", mrCancel);
    form->SpeedButton1->click();
    EXPECT_FALSE(QFileInfo(AppDir() + "Feu.pal").exists());

    struct {
        QString name;
        const char* says;
    } refused[] = {
        {"", "Entrez un nom"}, {"../Feu", "« / »"}, {"a\\b", "« \\ »"}, {QString(300, 'x'), "trop long"}};
    for (const auto& r : refused) {
        messages.Clear();
        ScriptStore(r.name);
        form->SpeedButton1->click();
        ASSERT_EQ(messages.Messages.size(), 1u);
        EXPECT_EQ(messages.Messages[0].Type, mtError);
        EXPECT_TRUE(messages.Messages[0].Text.contains(QString::fromUtf8(r.says)))
            << messages.Texts().join("|").toStdString();
        EXPECT_TRUE(ComboItems().isEmpty());
    }
    EXPECT_EQ(QDir(AppDir()).entryList({"*.pal"}, QDir::AllEntries).size(), 0);
    EXPECT_FALSE(QFileInfo(AppDir() + "../Feu.pal").exists());

    // A file that cannot be written: said, and no entry without a file behind it.
    ASSERT_TRUE(QDir(AppDir()).mkdir("Bloc.pal"));
    messages.Clear();
    ScriptStore("Bloc");
    form->PatternCombo->setCurrentIndex(-1);
    form->SpeedButton1->click();
    EXPECT_EQ(messages.Texts(), (QStringList{"Ne peut écrire dans " + AppDir() + "Bloc.pal"}));
    EXPECT_TRUE(ComboItems().isEmpty());
    EXPECT_EQ(form->Patterns().Count(), 0);

    // The dialog itself keeps itself open on a bad name when its OK button is pressed.
    messages.Clear();
    StorePatternForm->NameEdit->setText("a/b");
    StorePatternForm->OKBtn->click();
    EXPECT_NE(StorePatternForm->result(), QDialog::Accepted);
    EXPECT_EQ(messages.Messages.size(), 1u);
}

TEST_F(PatternFormTest, AHundredCursorsAtMost)
{
    std::vector<TColorBarRec> full;
    for (int i = 0; i < MaxColorBars; ++i)
        full.push_back({i * 10, RGBColor(std::uint8_t(i), 0, 0)});
    Open(RecordOfCursors(full, 990));
    EXPECT_EQ(form->ColorBars().size(), MaxColorBars);
    Click(form->MapRanged, QPoint(50, 10));
    QGuiApplication::clipboard()->setText("255");
    form->Coller1Click();
    EXPECT_EQ(form->ColorBars().size(), MaxColorBars);
    ASSERT_EQ(testenv::Messages().Messages.size(), 2u);
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.contains("100 curseurs"));
    EXPECT_EQ(Record(), RecordOfCursors(full, 990));
}

TEST(RGBEditForm, SlidersAreUpsideDownChannels)
{
    TRGBEditForm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modifier le curseur"));
    EXPECT_EQ(dialog.RedLabel->text(), "255");
    dialog.SetColor(255); // pure red as read off the screen
    EXPECT_EQ(dialog.RedTrackBar->value(), 0);
    EXPECT_EQ(dialog.GreenTrackBar->value(), 255);
    EXPECT_EQ(dialog.BlueTrackBar->value(), 255);
    EXPECT_EQ(dialog.RedLabel->text(), "255");
    EXPECT_EQ(dialog.GreenLabel->text(), "0");
    EXPECT_EQ(dialog.BlueLabel->text(), "0");
    EXPECT_EQ(dialog.GetColor(), 0x020000FFu);
    // The top of a slider (position 0) is 255.
    dialog.RedTrackBar->setValue(0);
    dialog.GreenTrackBar->setValue(255);
    dialog.BlueTrackBar->setValue(128);
    EXPECT_EQ(dialog.BlueLabel->text(), "127");
    EXPECT_EQ(dialog.GetColor(), RGBColor(255, 0, 127));
    EXPECT_TRUE(dialog.RedTrackBar->invertedAppearance());
    EXPECT_EQ(dialog.RedTrackBar->orientation(), Qt::Vertical);
    // "Surprise": some colour with the palette byte, the sliders showing it.
    dialog.Surprise->click();
    const TRGB c = SplitColor(dialog.GetColor());
    EXPECT_EQ(dialog.GetColor() >> 24, 2u);
    EXPECT_EQ(dialog.RedTrackBar->value(), 255 - c.R);
    EXPECT_EQ(dialog.GreenLabel->text(), QString::number(c.G));
}

// The groove is filled up to the handle from the bottom: the filled length grows with the
// channel (7 shows a short fill, 255 a full one), the handle at the same place as before.
TEST(RGBEditForm, GroovesFillWithTheChannelsAmount)
{
    TRGBEditForm dialog;
    dialog.show();
    QSlider* bar = dialog.RedTrackBar;
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    // Rows of the bar painted in the highlight's hue (the filled groove).
    auto filledRows = [&](int channel) {
        dialog.SetColor(RGBColor(std::uint8_t(channel), 0, 0));
        const QImage shot = bar->grab().toImage();
        int rows = 0;
        for (int y = 0; y < shot.height(); ++y) {
            bool filled = false;
            for (int x = 0; x < shot.width() && !filled; ++x) {
                const QColor c = shot.pixelColor(x, y);
                filled = c.hsvSaturation() > 60 && std::abs(c.hsvHue() - highlight.hsvHue()) < 20;
            }
            rows += filled;
        }
        return rows;
    };
    const int low = filledRows(7), middle = filledRows(128), high = filledRows(255);
    EXPECT_LT(low, middle);
    EXPECT_LT(middle, high);
    EXPECT_LT(low, bar->height() / 4);
    EXPECT_GT(high, bar->height() * 3 / 4);
}

TEST(PaletteDialogs, CaptionsAndHelp)
{
    TRandomPatternForm random;
    TStorePatternForm store;
    EXPECT_EQ(random.windowTitle(), QString::fromUtf8("Palette aléatoire"));
    EXPECT_EQ(random.Label3->text(), QStringLiteral("Combien de curseurs ?"));
    EXPECT_EQ(store.windowTitle(), QString::fromUtf8("Mémoriser la palette"));
    EXPECT_EQ(store.Label1->text(), QStringLiteral("Entrez un nom:"));
    TPatternForm editor;
    TRGBEditForm rgb;
    const std::pair<QWidget*, int> contexts[] = {{&editor, 3}, {&rgb, 4}, {&random, 8}, {&store, 10002}};
    for (const auto& [dialog, context] : contexts)
        EXPECT_EQ(dialog->property("HelpContext").toInt(), context) << dialog->objectName().toStdString();
    for (QPushButton* help : {editor.HelpButton, rgb.HelpBtn, random.HelpBtn, store.HelpBtn}) {
        if (HelpWindow())
            HelpWindow()->hide();
        help->click();
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(HelpWindow()->isVisible());
    }
    HelpWindow()->hide();
}

} // namespace

namespace {

TEST_F(PatternFormTest, RepeatOptionIsShownEditedAndHandedBackWithTheCursors)
{
    TColorBarsData data = Palette({{0, Black}, {200, Yellow}}, 1000);
    data.Cycle = 30;
    Open(data);
    EXPECT_FALSE(form->RepeatCheck->isChecked());
    EXPECT_EQ(form->ColorMap()[300], 0u);

    // Ticking the box repeats the strip beyond the last cursor at once.
    form->RepeatCheck->setChecked(true);
    EXPECT_EQ(form->ColorMap()[300], form->ColorMap()[300 - 201]);
    EXPECT_TRUE(StripShowsTheMap());
    // Moving a cursor keeps the option; the record handed back carries it and the cycle.
    Drag(form->ColorBars()[1], 20);
    const TColorBarsData back = Record();
    EXPECT_TRUE(back.Repeat);
    EXPECT_EQ(back.Cycle, 30);
    EXPECT_TRUE(form->ColorMap() == [&] {
        TColorBarsData noCycle = back;
        noCycle.Cycle = 0;
        return BuildColorMap(noCycle);
    }());

    // Undo brings back the option with the cursors; "Tout effacer" clears it with them.
    form->Touteffacer1Click();
    EXPECT_FALSE(form->RepeatCheck->isChecked());
    form->UndoButtonClick();
    EXPECT_TRUE(form->RepeatCheck->isChecked());
    EXPECT_EQ(Record(), back);

    // A palette opened with the option shows the box ticked.
    data.Repeat = true;
    Open(data);
    EXPECT_TRUE(form->RepeatCheck->isChecked());
    EXPECT_TRUE(form->ColorMap() == [&] {
        TColorBarsData noCycle = data;
        noCycle.Cycle = 0;
        return BuildColorMap(noCycle);
    }());
}

} // namespace

namespace {

TEST_F(PatternFormTest, ImportReplacesTheCursorsOrSaysWhyAndChangesNothing)
{
    const QString dir = testenv::NewTempDir();
    testenv::WriteBytes(dir + "/trois.gpl", "GIMP Palette\nName: Trois\n0 0 0\n255 0 0\n255 255 0\n");
    testenv::WriteBytes(dir + "/faux.gpl", "GIMP Palette\n0 0 0\nbleu\n");
    TColorBarsData start = Fire();
    start.Repeat = true;
    Open(start);

    // Through the dialog: the file chosen replaces the cursors, spread over the editor's limit;
    // the palette's option stays.
    SetModalHook([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(mrCancel);
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(fd->nameFilters().contains("Palettes GIMP (*.gpl *.ggr)"));
        fd->selectFile(dir + "/trois.gpl");
        return int(mrOk);
    });
    form->ImportButton->click();
    SetModalHook(nullptr);
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(form->ColorBars()[2]->Color(), RGBColor(255, 255, 0));
    EXPECT_TRUE(form->RepeatCheck->isChecked());
    EXPECT_TRUE(StripShowsTheMap());
    EXPECT_TRUE(UndoEnabled());
    const TColorBarsData imported = Record();

    // A malformed file: its name and reason, and nothing changes.
    testenv::Messages().Clear();
    EXPECT_FALSE(form->ImportFile(dir + "/faux.gpl"));
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.startsWith(
        "La palette faux.gpl n'a pas été importée.\rLigne 3"));
    EXPECT_EQ(Record(), imported);

    // Undo brings back the palette before the import.
    form->UndoButtonClick();
    EXPECT_EQ(Positions(*form), (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(form->ColorBars()[1]->Color(), Yellow);
}

} // namespace

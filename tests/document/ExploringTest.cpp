// Exploring a document as a user does: the zoom band and its dialog, "Zoom 1:1" and
// "Sans déformation" on the MDI sub-window, moving through the shared view history, the
// history dialog and the calculation parameters dialog, each run through the modal runner.
#include "DocumentFixture.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ViewGeometry.h"
#include "document/ZoomDialog.h"
#include "engine/BitmapRanged.h"
#include "ui/DoubleEdit.h"
#include "ui/IntegerEdit.h"
#include "ui/PaintBoxRanged.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testenv::WaitFor;

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Presses the dialog's OK button as a user would: the dialog may refuse and stay open, and
// is then cancelled. Returns what the dialog ended with.
int PressOk(QDialog* dialog, QPushButton* ok)
{
    dialog->setResult(-1);
    ok->click();
    if (dialog->result() == QDialog::Accepted)
        return mrOk;
    dialog->reject();
    return mrCancel;
}

TViewEntry Entry(const TPlaneWindow& window, int maxIter, TColor color, double time)
{
    TViewEntry e;
    e.Window = window;
    e.MaxIter = maxIter;
    ResetColorBarsData(e.Palette);
    e.Palette.Bars[0] = {0, color};
    e.Palette.Bars[1] = {maxIter, RGBColor(255, 255, 255)};
    e.Palette.MaxIter = maxIter;
    e.Time = time;
    e.Thumbnail = QImage(THistoryView::PreviewWidth, THistoryView::PreviewHeight, QImage::Format_RGB32);
    e.Thumbnail.fill(Qt::darkBlue);
    return e;
}

class Exploring : public DocumentFixture<240, 180> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        history().Clear();
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        area.reset();
        history().Clear();
    }

    static TViewHistory& history() { return HistoryViewForm()->History(); }

    // A document in a sub-window of an MDI area, its paint box boxW x boxH.
    TKestrova& MakeChild(int boxW, int boxH)
    {
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        auto* d = new TKestrova(&host);
        sub = area->addSubWindow(d);
        sub->show();
        QCoreApplication::processEvents();
        sub->resize(sub->width() + boxW - d->PaintBox->width(), sub->height() + boxH - d->PaintBox->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(d->PaintBox->size(), QSize(boxW, boxH));
        child = d;
        return *d;
    }

    // Draws a band from a to b with the left button; the zoom dialog answers `answer`.
    void DragBand(TKestrova& d, QPoint a, QPoint b, int answer)
    {
        zoomAnswer = answer;
        Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, a);
        Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, (a + b) / 2);
        Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, b);
        Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::LeftButton, b);
    }

    void ScriptZoomDialog()
    {
        SetModalHook([this](QDialog* dialog) {
            ++modalCount;
            EXPECT_NE(qobject_cast<TZoomDialog*>(dialog), nullptr);
            return zoomAnswer;
        });
    }

    std::unique_ptr<QMdiArea> area;
    QMdiSubWindow* sub = nullptr;
    TKestrova* child = nullptr;
    int modalCount = 0;
    int zoomAnswer = mrOk;
};

// ---- The zoom band ---------------------------------------------------------------------------

TEST_F(Exploring, ConfirmedBandBecomesTheWindowThroughTheOldMapping)
{
    PrefAutoCompute = false;
    PrefNormalize = false;
    TKestrova& d = MakeDocument();
    ScriptZoomDialog();
    const TPlaneMapping before = d.PaintBox->Mapping();
    d.SetStoreView(false);

    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, {120, 90});
    EXPECT_TRUE(d.Dragging());
    EXPECT_TRUE(d.ZoomBandShown());
    // Dragging up and to the left; the readout follows the mouse meanwhile.
    Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, {40, 30});
    EXPECT_EQ(d.ZoomRect(), (TIntRect{120, 90, 40, 30}));
    EXPECT_TRUE(d.ZoomBandShown());
    EXPECT_TRUE(host.Panels[0].startsWith(
        "x=" + NumberText::FormatMouseCoord(before.PixelToPlaneX(40), QLocale().decimalPoint().at(0))));
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::LeftButton, {40, 30});

    EXPECT_EQ(modalCount, 1);
    EXPECT_FALSE(d.Dragging());
    EXPECT_FALSE(d.ZoomBandShown());
    EXPECT_EQ(d.ZoomRect(), (TIntRect{40, 30, 120, 90}));
    const TPlaneWindow expected{before.PixelToPlaneX(40), before.PixelToPlaneY(30), before.PixelToPlaneX(120),
                                before.PixelToPlaneY(90)};
    EXPECT_EQ(d.Window(), expected);
    EXPECT_TRUE(d.StoreView()); // "Mémoriser après calcul"
    EXPECT_TRUE(d.Modified());  // through Changed
    EXPECT_FALSE(d.Computing());
}

TEST_F(Exploring, ConfirmedBandIsComputedAtOnceWithTheDefaultPreferences)
{
    TKestrova& d = MakeDocument();
    ScriptZoomDialog();
    DragBand(d, {30, 20}, {90, 70}, mrOk);
    EXPECT_TRUE(d.Computing());
    ASSERT_TRUE(WaitForEnd(d));
    // Equalised around the band's centre before computing.
    const TPlaneMapping& m = d.PaintBox->Mapping();
    EXPECT_NEAR(double(std::fabs(m.FXScale) / std::fabs(m.FYScale)), 1.0, 1e-12);
    EXPECT_EQ(history().Count(), 1);
}

TEST_F(Exploring, CancelRightButtonAndClicksLeaveTheWindowUntouched)
{
    PrefAutoCompute = false;
    TKestrova& d = MakeDocument();
    ScriptZoomDialog();
    const TPlaneWindow before = d.Window();

    // A right press starts nothing, and its release ends nothing.
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::RightButton, {20, 20});
    EXPECT_FALSE(d.Dragging());
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::RightButton, {20, 20});
    EXPECT_EQ(modalCount, 0);

    // Any release ends a band: here the right button's, answered with Cancel.
    zoomAnswer = mrCancel;
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, {20, 20});
    Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, {80, 60});
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::RightButton, {80, 60});
    EXPECT_EQ(modalCount, 1);
    EXPECT_FALSE(d.Dragging());
    EXPECT_FALSE(d.ZoomBandShown());
    EXPECT_EQ(d.Window(), before);
    EXPECT_FALSE(d.Modified());

    // A click (a band without width or height) asks nothing and changes nothing; so does a
    // band of one column.
    DragBand(d, {50, 50}, {50, 50}, mrOk);
    DragBand(d, {50, 10}, {50, 90}, mrOk);
    EXPECT_EQ(modalCount, 1);
    EXPECT_FALSE(d.Dragging());
    EXPECT_EQ(d.Window(), before);
    EXPECT_FALSE(d.Modified());
}

// Shown for real: after the user moved to "Annuler" and pressed Enter, the next band's dialog
// opens with OK as the default again, so Enter confirms.
TEST(ZoomDialogKeys, EnterConfirmsEveryTimeTheDialogOpens)
{
    SetModalHook(TModalHook());
    TZoomDialog* dialog = ZoomDialogForm();
    auto pressWhenShown = [dialog](bool toCancel) {
        QTimer::singleShot(0, dialog, [dialog, toCancel] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_EQ(QApplication::focusWidget(), dialog->OKBtn);
            EXPECT_TRUE(dialog->OKBtn->isDefault());
            if (toCancel)
                dialog->CancelBtn->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTimer::singleShot(3000, dialog, [dialog] { dialog->done(mrNone); }); // no hang
    };
    pressWhenShown(true);
    EXPECT_EQ(RunModal(dialog), mrCancel);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        pressWhenShown(false);
        EXPECT_EQ(RunModal(dialog), mrOk);
    }
}

TEST_F(Exploring, BandCornersDraggedPastTheEdgesStayOnTheImage)
{
    PrefAutoCompute = false;
    PrefNormalize = false;
    TKestrova& d = MakeDocument();
    ScriptZoomDialog();
    const TPlaneMapping before = d.PaintBox->Mapping();
    const int w = d.PaintBox->width(), h = d.PaintBox->height();
    Mouse(d.PaintBox, QEvent::MouseButtonPress, Qt::LeftButton, {30, 30});
    Mouse(d.PaintBox, QEvent::MouseMove, Qt::LeftButton, {-40, h + 500});
    EXPECT_EQ(d.ZoomRect(), (TIntRect{30, 30, 0, h - 1}));
    Mouse(d.PaintBox, QEvent::MouseButtonRelease, Qt::LeftButton, {-40, h + 500});
    EXPECT_EQ(d.Window().Left, before.FWindow.Left);
    EXPECT_EQ(d.Window().Bottom, before.FWindow.Bottom);
    EXPECT_LT(w, 65536);
}

// ---- The window's shape -----------------------------------------------------------------------

TEST_F(Exploring, SansDeformationReshapesTheSubWindowToTheImageProportions)
{
    TKestrova& d = MakeChild(300, 300);
    d.SetWindowResolution(false);
    d.SetImageRect({0, 0, 399, 199});
    const int width = sub->width();
    d.SansDeformationClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.PaintBox->size(), QSize(300, 150));
    EXPECT_EQ(sub->width(), width);
    // The mapping follows the new size: the last row shows the window's bottom.
    EXPECT_NEAR(double(d.PaintBox->PixelToPlaneY(149)), double(d.Window().Bottom), 1e-15);
}

TEST_F(Exploring, ZoomOneToOneShowsTheImagePixelForPixel)
{
    TKestrova& d = MakeChild(200, 150);
    EXPECT_FALSE(d.Zoom111->isEnabled());
    d.SetWindowResolution(false);
    d.SetImageRect({0, 0, 57, 33});
    d.Compute();
    ASSERT_TRUE(WaitForEnd(d));
    for (QAction* a : {d.Zoom111, d.Nondforme1, d.Slectionner1})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    d.Zoom111->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.DrawRect(), (TIntRect{0, 0, 57, 33}));
    // Once 1:1, again changes nothing; so does it at window resolution.
    const QSize size = sub->size();
    d.zoom11Click();
    EXPECT_EQ(sub->size(), size);

    // Maximised, the window is first put back to its normal state.
    sub->showMaximized();
    QCoreApplication::processEvents();
    d.zoom11Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(d.DrawRect(), (TIntRect{0, 0, 57, 33}));
}

// ---- Moving through the history ----------------------------------------------------------------

TEST_F(Exploring, BackAndForwardGiveTheSamePixelsAndRecordNothingNew)
{
    TKestrova& d = MakeDocument(260, 200);
    ScriptZoomDialog();
    d.Palette().Bars[0] = {0, RGBColor(0, 0, 80)};
    d.Palette().Bars[1] = {50, RGBColor(255, 200, 0)};
    d.Palette().Bars[2] = {100, RGBColor(255, 255, 255)};
    d.Changed();
    ASSERT_TRUE(WaitForEnd(d));
    const QImage first = d.Image().Image();
    const TPlaneWindow firstWindow = d.Image().Window();
    ASSERT_EQ(history().Count(), 1);
    EXPECT_EQ(history().Entry(0).Window, firstWindow);
    EXPECT_EQ(history().Entry(0).Thumbnail.size(), QSize(231, 151));
    EXPECT_EQ(history().Entry(0).Time, d.EndTime());

    DragBand(d, {100, 60}, {140, 95}, mrOk);
    ASSERT_TRUE(WaitForEnd(d));
    const QImage second = d.Image().Image();
    ASSERT_EQ(history().Count(), 2);
    EXPECT_EQ(history().Position(), 2);
    ASSERT_FALSE(first == second);

    const int updates = host.UpdateButtonsCount;
    d.HistoryBack();
    EXPECT_GT(host.UpdateButtonsCount, updates);
    EXPECT_EQ(history().Position(), 0);
    EXPECT_FALSE(d.StoreView());
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_TRUE(d.Image().Image() == first);
    EXPECT_EQ(history().Count(), 2); // not recorded again
    EXPECT_TRUE(d.StoreView());      // once it has ended, the next computation is recorded again

    d.HistoryForward();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(history().Position(), 1);
    EXPECT_TRUE(d.Image().Image() == second);
    EXPECT_EQ(history().Count(), 2);
    EXPECT_EQ(d.MaxIter(), 100);
}

TEST_F(Exploring, GoingBackWhileComputingStopsAndComputesTheViewGoneTo)
{
    TKestrova& d = MakeDocument(260, 200);
    history().AddView(Entry({-2, 1, 1, -1}, 50, RGBColor(0, 0, 90), 0.25), 80);
    history().AddView(Entry({-1.5L, 0.5L, 0.5L, -0.5L}, 60, RGBColor(0, 90, 0), 0.3), 80);
    // A long computation of another window.
    d.SetWindow({-0.2L, 0.1L, 0.1L, -0.1L});
    d.SetMaxIter(65535);
    d.Compute();
    ASSERT_TRUE(d.Computing());
    d.HistoryBack();
    // The stopped computation was recorded first (3 views), then the position moved back to
    // the view before the last, which is being computed.
    EXPECT_EQ(history().Count(), 3);
    EXPECT_EQ(history().Position(), 1);
    EXPECT_TRUE(d.Computing());
    EXPECT_EQ(d.MaxIter(), 60);
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(history().Count(), 3);
}

// ---- The history dialog --------------------------------------------------------------------------

TEST_F(Exploring, HistoryDialogBrowsesAndAppliesTheShownView)
{
    PrefAutoCompute = false;
    PrefNormalize = false;
    TKestrova& d = MakeDocument();
    const TPlaneWindow w1{-2, 1, 1, -1}, w2{-0.7436438870371587L, 0.2L, -0.5L, 0.1L}, w3{-1, 0.5L, 0, -0.5L};
    history().AddView(Entry(w1, 100, RGBColor(10, 0, 0), 0.5), 80);
    history().AddView(Entry(w2, 200, RGBColor(20, 0, 0), 0.6), 80);
    history().AddView(Entry(w3, 300, RGBColor(30, 0, 0), 0.7), 80);
    THistoryView* view = HistoryViewForm();

    QStringList numbers;
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, view);
        numbers << view->NumberLabel->text();
        EXPECT_EQ(view->TimeLabel->text(), LongTimeText(0.7));
        EXPECT_EQ(view->TopEdit->text(), " 5.00000000000000E-0001");
        view->SpinButton1->UpButton->click();
        numbers << view->NumberLabel->text();
        EXPECT_EQ(view->LeftEdit->text(), "-7.43643887037159E-0001");
        for (int i = 0; i < 3; ++i)
            view->SpinButton1->UpButton->click();
        numbers << view->NumberLabel->text();
        for (int i = 0; i < 5; ++i)
            view->SpinButton1->DownButton->click();
        numbers << view->NumberLabel->text();
        view->SpinButton1->UpButton->click();
        numbers << view->NumberLabel->text();
        // The user edits one bound of view 2.
        view->RightEdit->setText(QStringLiteral("-0.25"));
        return PressOk(view, view->OKBtn);
    });
    d.ShowHistory();
    EXPECT_EQ(numbers, (QStringList{"3", "2", "1", "3", "2"}));
    // The shown view's palette and limit, the window as edited (untouched bounds exactly).
    EXPECT_EQ(d.Window(), (TPlaneWindow{w2.Left, w2.Top, -0.25L, w2.Bottom}));
    EXPECT_EQ(d.MaxIter(), 200);
    EXPECT_EQ(d.Palette(), history().Entry(1).Palette);
    EXPECT_EQ(d.ColorMap(), BuildColorMap(d.Palette()));
    EXPECT_FALSE(d.StoreView());
    // Browsing moved nothing; closing on the end state kept it.
    EXPECT_EQ(history().Position(), 3);
    EXPECT_GT(host.UpdateButtonsCount, 0);
}

TEST_F(Exploring, HistoryDialogCancelAppliesNothingAndABadWindowIsRefused)
{
    PrefAutoCompute = false;
    TKestrova& d = MakeDocument();
    history().AddView(Entry({-1, 0.5L, 0, -0.5L}, 300, RGBColor(30, 0, 0), 0.7), 80);
    THistoryView* view = HistoryViewForm();
    const TPlaneWindow before = d.Window();

    SetModalHook([&](QDialog*) { return int(mrCancel); });
    d.ShowHistory();
    EXPECT_EQ(d.Window(), before);
    EXPECT_EQ(d.MaxIter(), 100);

    int shown = 0;
    SetModalHook([&](QDialog*) {
        ++shown;
        view->RightEdit->setText(view->LeftEdit->text()); // no width
        EXPECT_EQ(PressOk(view, view->OKBtn), mrCancel);
        EXPECT_EQ(testenv::Messages().Texts(), QStringList{WindowWithoutExtentMessage()});
        testenv::Messages().Clear();
        view->RightEdit->setText(QStringLiteral("1,5")); // not a real
        EXPECT_EQ(PressOk(view, view->OKBtn), mrCancel);
        EXPECT_EQ(testenv::Messages().Texts(), QStringList{"Vous devez rentrer un nombre réel"});
        return int(mrCancel);
    });
    d.ShowHistory();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(d.Window(), before);
    EXPECT_FALSE(d.Modified());

    // The dialog opens on the stored bounds again, not on the ones typed last time.
    SetModalHook([&](QDialog*) {
        EXPECT_EQ(view->RightEdit->text(), " 0.00000000000000E+0000");
        return int(mrCancel);
    });
    d.ShowHistory();
}

// ---- The calculation parameters dialog -------------------------------------------------------------

class Options : public Exploring {
protected:
    TParamDialog2* dialog() { return ParamDialog2Form(); }
    // Runs "Options..." with the hook acting on the dialog.
    void Run(TKestrova& d, const std::function<int(TParamDialog2*)>& act)
    {
        int shown = 0;
        SetModalHook([&](QDialog* dlg) {
            ++shown;
            EXPECT_EQ(dlg, dialog());
            return act(dialog());
        });
        d.ParamtresCalcul->trigger();
        EXPECT_EQ(shown, 1);
    }
};

TEST_F(Options, OkWithoutChangesKeepsTheDocumentAndTakesTheDialogsValues)
{
    TKestrova& d = MakeDocument();
    const TPlaneWindow window{-0.74364388703715L, 0.13182590420533L, -0.74364388703712L, 0.13182590420531L};
    d.SetWindow(window);
    Run(d, [&](TParamDialog2* p) {
        EXPECT_EQ(p->FPaintBox, d.PaintBox);
        EXPECT_EQ(p->MaxIterSpinEdit->value(), 100);
        EXPECT_EQ(p->EpsilonEdit->text(), "0.0000100000000000");
        EXPECT_EQ(p->LeftEdit->text(), "-0.7436438870371500");
        EXPECT_TRUE(p->NormalResolutionRadio->isChecked());
        EXPECT_FALSE(p->WidthEdit->isEnabled());
        EXPECT_EQ(p->CalcModeCombo->currentIndex(), int(arFixed32));
        EXPECT_FALSE(p->CalcModeCombo->isEnabled()); // the automatic choice is on
        p->ScanModeCombo->setCurrentIndex(smProgressive);
        p->EpsilonEdit->setText(QStringLiteral("2.5e-3"));
        return PressOk(p, p->OKBtn);
    });
    // The window, 3e-14 wide, is kept exactly: no 16-decimal rounding of untouched bounds.
    EXPECT_EQ(d.Window(), window);
    EXPECT_EQ(d.ScanMode(), smProgressive);
    EXPECT_EQ(d.Epsilon(), 2.5e-3L);
    EXPECT_EQ(d.MaxIter(), 100);
    EXPECT_TRUE(testenv::Messages().Messages.empty()); // the limit did not change
    // Options start no computation and do not mark the document.
    EXPECT_FALSE(d.Computing());
    EXPECT_FALSE(d.Modified());
}

TEST_F(Options, CancelRestoresTheWindowAndItsMapping)
{
    TKestrova& d = MakeDocument(300, 150);
    const TPlaneMapping before = d.PaintBox->Mapping();
    Run(d, [&](TParamDialog2* p) {
        p->SetSquareButton->click(); // works on the document's paint box
        const TPlaneMapping& m = d.PaintBox->Mapping();
        EXPECT_NEAR(double(std::fabs(m.FXScale)), double(std::fabs(m.FYScale)), 1e-12);
        EXPECT_NE(p->LeftEdit->text(), "-2.0000000000000000");
        p->MaxIterSpinEdit->setValue(5000);
        return int(mrCancel);
    });
    EXPECT_EQ(d.PaintBox->Mapping().FWindow, before.FWindow);
    EXPECT_EQ(d.PaintBox->Mapping().FXScale, before.FXScale);
    EXPECT_EQ(d.PaintBox->Mapping().FYScale, before.FYScale);
    EXPECT_EQ(d.MaxIter(), 100);
}

TEST_F(Options, ANewLimitAsksOnceToFitThePaletteAndComputesNothing)
{
    TKestrova& d = MakeDocument();
    d.Palette().Bars[0] = {0, RGBColor(0, 0, 0)};
    d.Palette().Bars[1] = {30, RGBColor(0, 0, 255)};
    d.Palette().Bars[2] = {100, RGBColor(255, 255, 255)};
    d.SetStoreView(false);
    testenv::Messages().Answer(mrYes);
    Run(d, [&](TParamDialog2* p) {
        p->MaxIterSpinEdit->setValue(150);
        return PressOk(p, p->OKBtn);
    });
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Text,
              "La palette ne correspond pas au nombre d'itérations.\r"
              "Voulez-vous adapter la palette au nombre d'itérations fixé ?");
    EXPECT_EQ(d.MaxIter(), 150);
    EXPECT_EQ(d.Palette().Bars[1].Position, 45);
    EXPECT_EQ(d.Palette().Bars[2].Position, 150);
    EXPECT_EQ(d.Palette().MaxIter, 150);
    EXPECT_EQ(d.ColorMap(), BuildColorMap(d.Palette()));
    EXPECT_TRUE(d.StoreView());
    EXPECT_FALSE(d.Computing());
    EXPECT_FALSE(d.Modified());

    // "No" keeps the positions below the new limit; the limit itself is above 65535 nowhere.
    testenv::Messages().Clear();
    testenv::Messages().Answer(mrNo);
    Run(d, [&](TParamDialog2* p) {
        EXPECT_EQ(p->MaxIterSpinEdit->maximum(), 65535);
        EXPECT_EQ(p->MaxIterSpinEdit->minimum(), 1);
        p->MaxIterSpinEdit->setValue(40);
        return PressOk(p, p->OKBtn);
    });
    EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(d.Palette().Bars[1].Position, 40);
    EXPECT_EQ(d.Palette().Bars[2].Position, 40);
}

TEST_F(Options, AUserImageSizeReshapesTheWindowAndIsChecked)
{
    TKestrova& d = MakeChild(300, 300);
    Run(d, [&](TParamDialog2* p) {
        p->UserResolutionRadio->click();
        EXPECT_TRUE(p->WidthEdit->isEnabled());
        p->WidthEdit->setText(QStringLiteral("1"));
        p->HeightEdit->SetValue(199);
        EXPECT_EQ(PressOk(p, p->OKBtn), mrCancel); // refused: too narrow
        EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
        p->WidthEdit->setText(QStringLiteral("$18F")); // 399
        return PressOk(p, p->OKBtn);
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.WindowResolution());
    EXPECT_EQ(d.ImageRect(), (TIntRect{0, 0, 399, 199}));
    EXPECT_EQ(d.PaintBox->size(), QSize(300, 150));
    EXPECT_FALSE(d.Computing());
}

TEST_F(Options, CentreAndMagnificationViewAndItsConversions)
{
    TKestrova& d = MakeDocument(301, 201);
    const int w = d.PaintBox->width(), h = d.PaintBox->height();
    Run(d, [&](TParamDialog2* p) {
        EXPECT_TRUE(p->ShowsWindowPanel());
        p->MagnRadio->click();
        EXPECT_TRUE(p->ShowsMagnPanel());
        EXPECT_FALSE(p->ShowsWindowPanel());
        EXPECT_EQ(p->CenterXEdit->Value(), -0.5L);
        EXPECT_EQ(p->CenterYEdit->Value(), 0.0L);
        EXPECT_EQ(p->MagnXEdit->text(), NumberText::FormatGeneral15(d.PaintBox->Mapping().FXScale));
        EXPECT_EQ(p->MagnYEdit->text(), NumberText::FormatGeneral15(d.PaintBox->Mapping().FYScale));
        EXPECT_FALSE(p->MagnYEdit->isEnabled());
        // Back without typing: each axis widens by W / (W - 1).
        p->WindowRadio->click();
        EXPECT_TRUE(p->ShowsWindowPanel());
        const TPlaneWindow& win = d.PaintBox->Window();
        EXPECT_NEAR(double((win.Right - win.Left) / 3), double(w) / (w - 1), 1e-12);
        EXPECT_NEAR(double((win.Top - win.Bottom) / 2), double(h) / (h - 1), 1e-12);
        // One magnification typed serves both axes.
        p->MagnRadio->click();
        p->CenterXEdit->setText(QStringLiteral("-0.75"));
        p->MagnXEdit->setText(QStringLiteral("100"));
        EXPECT_EQ(p->MagnYEdit->text(), "-100");
        p->WindowRadio->click();
        EXPECT_EQ(p->EdgeWindow().Left, -0.75L - w / 200.0L);
        EXPECT_EQ(p->EdgeWindow().Right, -0.75L + w / 200.0L);
        // The Y magnification keeps the window's orientation: the top stays above.
        EXPECT_EQ(p->EdgeWindow().Top, h / 200.0L);
        EXPECT_EQ(p->EdgeWindow().Bottom, -h / 200.0L);
        return PressOk(p, p->OKBtn);
    });
    EXPECT_EQ(d.Window().Left, -0.75L - w / 200.0L);
}

// The magnification reads in the digits that matter, and going there and back without typing
// keeps the exact window; a typed magnification keeps the top above the bottom, whatever its
// sign is written with.
TEST_F(Options, MagnificationShowsItsDigitsThatMatterAndKeepsTheOrientation)
{
    TKestrova& d = MakeDocument(301, 201);
    const int w = d.PaintBox->width(), h = d.PaintBox->height();
    const Extended width = double(w - 1) / 924; // a bound saved in a file, rounded
    d.SetWindow({-0.5L, width / 3, -0.5L + width, -width / 3});
    Run(d, [&](TParamDialog2* p) {
        const TPlaneWindow before = d.PaintBox->Window();
        EXPECT_NE(d.PaintBox->Mapping().FXScale, 924.0L); // the scale is not exactly 924...
        p->MagnRadio->click();
        EXPECT_EQ(p->MagnXEdit->text(), "924"); // ...but reads as 924
        p->WindowRadio->click();
        const TPlaneWindow back = p->EdgeWindow();
        EXPECT_NEAR(double((back.Right - back.Left) / (before.Right - before.Left)), double(w) / (w - 1),
                    1e-15);

        for (const char* typed : {"2000", "+2000", " 2000", "2E3"}) {
            SCOPED_TRACE(typed);
            p->MagnRadio->click();
            p->MagnXEdit->setText(QString::fromLatin1(typed));
            EXPECT_EQ(p->MagnYEdit->Value(), -2000.0L);
            p->WindowRadio->click();
            EXPECT_GT(p->TopEdit->Value(), p->BottomEdit->Value());
            EXPECT_NEAR(double(p->EdgeWindow().Top - p->EdgeWindow().Bottom), h / 2000.0, 1e-15);
        }
        return int(mrCancel);
    });
}

TEST_F(Options, ValuesTypedInTheMagnificationViewAreTakenAtOk)
{
    TKestrova& d = MakeDocument(301, 201);
    const int w = d.PaintBox->width();
    Run(d, [&](TParamDialog2* p) {
        p->MagnRadio->click();
        p->CenterXEdit->setText(QStringLiteral("0.25"));
        p->MagnXEdit->setText(QStringLiteral("1000"));
        return PressOk(p, p->OKBtn);
    });
    EXPECT_EQ(d.Window().Left, 0.25L - w / 2000.0L);
    EXPECT_EQ(d.Window().Right, 0.25L + w / 2000.0L);

    // The next opening, still on that view, shows the document's window, not the old values.
    d.SetWindow(DefaultPlaneWindow);
    Run(d, [&](TParamDialog2* p) {
        EXPECT_TRUE(p->ShowsMagnPanel());
        EXPECT_EQ(p->CenterXEdit->Value(), -0.5L);
        p->WindowRadio->click();
        return int(mrCancel);
    });
}

TEST_F(Options, ZeroMagnificationAndWindowsWithoutExtentAreRefusedAndTheDialogStaysOpen)
{
    TKestrova& d = MakeDocument();
    const TPlaneWindow before = d.Window();
    Run(d, [&](TParamDialog2* p) {
        p->MagnRadio->click();
        p->MagnXEdit->setText(QStringLiteral("0"));
        p->WindowRadio->click();
        EXPECT_EQ(testenv::Messages().Texts(), QStringList{ZeroMagnificationMessage()});
        EXPECT_TRUE(p->MagnRadio->isChecked());
        EXPECT_TRUE(p->ShowsMagnPanel());
        EXPECT_EQ(PressOk(p, p->OKBtn), mrCancel);
        EXPECT_EQ(testenv::Messages().Messages.size(), 2u);
        testenv::Messages().Clear();

        p->MagnXEdit->setText(QStringLiteral("50"));
        p->WindowRadio->click();
        EXPECT_TRUE(testenv::Messages().Messages.empty());
        p->RightEdit->setText(p->LeftEdit->text());
        EXPECT_EQ(PressOk(p, p->OKBtn), mrCancel);
        EXPECT_EQ(testenv::Messages().Texts(), QStringList{WindowWithoutExtentMessage()});
        // Nor does such a window go into the paint box on the way to the other view.
        p->MagnRadio->click();
        EXPECT_TRUE(p->WindowRadio->isChecked());
        EXPECT_TRUE(p->ShowsWindowPanel());
        EXPECT_EQ(testenv::Messages().Messages.size(), 2u);
        return int(mrCancel);
    });
    EXPECT_EQ(d.Window(), before);
}

// The limit as typed: a value outside 1..65535 keeps its digits and is refused at OK with the
// range said; the dialog stays open and the document keeps its limit until a good value.
TEST_F(Options, IterationLimitOutsideItsRangeIsRefusedWithTheRange)
{
    TKestrova& d = MakeDocument();
    const struct {
        const char* Typed;
        int Taken; // 0: refused
    } cases[] = {{"100000", 0}, {"0", 0}, {"", 0}, {"65536", 0}, {"65535", 65535}, {"1", 1}, {"2500", 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        testenv::Messages().Clear();
        const int before = d.MaxIter();
        Run(d, [&](TParamDialog2* p) {
            p->show(); // shown for real: its pages hide and show as a user switches them
            // Each opening shows the document's limit, whatever was left typed before.
            EXPECT_EQ(p->MaxIterSpinEdit->text(), QString::number(before));
            p->MaxIterSpinEdit->selectAll();
            QTest::keyClick(p->MaxIterSpinEdit, Qt::Key_Delete);
            QTest::keyClicks(p->MaxIterSpinEdit, QString::fromLatin1(c.Typed));
            EXPECT_EQ(p->MaxIterSpinEdit->text(), QString::fromLatin1(c.Typed)); // no digit lost
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(p->MaxIterSpinEdit, &leave);
            EXPECT_EQ(p->MaxIterSpinEdit->text(), QString::fromLatin1(c.Typed)); // nor on leaving
            p->PageControl1->setCurrentIndex(1); // nor when its page is hidden
            p->PageControl1->setCurrentIndex(0);
            EXPECT_EQ(p->MaxIterSpinEdit->text(), QString::fromLatin1(c.Typed));
            const int result = PressOk(p, p->OKBtn);
            EXPECT_EQ(result, c.Taken ? int(mrOk) : int(mrCancel));
            return result;
        });
        if (c.Taken) {
            EXPECT_FALSE(testenv::Messages().Texts().contains(IterationRangeMessage()));
            EXPECT_EQ(d.MaxIter(), c.Taken);
        } else {
            EXPECT_EQ(testenv::Messages().Texts(), QStringList{IterationRangeMessage()});
            EXPECT_EQ(d.MaxIter(), before);
        }
    }
}

TEST_F(Options, ArithmeticListIsOpenWithoutTheAutomaticChoice)
{
    PrefAutoArithmetic = false;
    TKestrova& d = MakeDocument();
    Run(d, [&](TParamDialog2* p) {
        EXPECT_TRUE(p->CalcModeCombo->isEnabled());
        p->CalcModeCombo->setCurrentIndex(arFloat64);
        return PressOk(p, p->OKBtn);
    });
    EXPECT_EQ(d.Arithmetic(), arFloat64);
}

} // namespace

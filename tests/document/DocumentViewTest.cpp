// The document's view as a plain model (its window, deep or moved, and what is computed), and
// the document changing it: a zoom, a history step and a dialog each give the window the
// document computes and its paint box maps, to the last bit.
#include "document/DocumentView.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/Computation.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ViewGeometry.h"
#include "ui/DoubleEdit.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool SameMapping(const TPlaneMapping& a, const TPlaneMapping& b)
{
    return a.FWindow == b.FWindow && a.FXScale == b.FXScale && a.FXOffset == b.FXOffset &&
           a.FYScale == b.FYScale && a.FYOffset == b.FYOffset;
}

TPlaneWindow Equalized(TPlaneWindow w, int width, int height)
{
    TPlaneMapping::EqualizeScales(w, width, height);
    return w;
}

// A deep window 1e-25 wide about (-0.75, 0.1): its 80-bit bounds coincide.
std::shared_ptr<const TPreciseWindow> DeepWindow()
{
    auto p = std::make_shared<TPreciseWindow>(TPlaneWindow{-1, 1, 1, -1}, 200);
    mpfr_set_str(p->Left.Get(), "-0.75000000000000000000000005", 10, MPFR_RNDN);
    mpfr_set_str(p->Right.Get(), "-0.74999999999999999999999995", 10, MPFR_RNDN);
    mpfr_set_str(p->Top.Get(), "0.10000000000000000000000004", 10, MPFR_RNDN);
    mpfr_set_str(p->Bottom.Get(), "0.09999999999999999999999996", 10, MPFR_RNDN);
    return p;
}

TEST(DocumentView, DeepWindowGoesWithItsNearestFormAndMapsFromEveryDigit)
{
    TDocumentView view;
    const std::shared_ptr<const TPreciseWindow> deep = DeepWindow();
    view.SetPrecise(deep);
    ASSERT_EQ(view.Window(), deep->Nearest());
    EXPECT_EQ(view.Window().Left, view.Window().Right); // no 80-bit extent
    EXPECT_EQ(view.Precise(), deep);
    const TPlaneMapping m = view.Mapping(201, 101);
    EXPECT_TRUE(SameMapping(m, deep->Mapping(201, 101)));
    EXPECT_TRUE(std::isfinite(m.FXScale));

    // Another window leaves the deep one aside; the deep one's own nearest form takes it back.
    view.SetWindow(DefaultPlaneWindow);
    EXPECT_EQ(view.Precise(), nullptr);
    EXPECT_TRUE(SameMapping(view.Mapping(201, 101), [] {
        TPlaneMapping d;
        d.SetWindow(-2, 1, 1, -1, 201, 101);
        return d;
    }()));
    view.SetWindow(deep->Nearest());
    EXPECT_EQ(view.Precise(), deep);
    view.SetOrdinaryWindow(deep->Nearest());
    EXPECT_EQ(view.Precise(), nullptr);
}

// Equalising follows one rule for the document and for every computation: an ordinary window as
// the 80-bit rule gives it, a deep one at its own precision (its digits kept, so that a
// computation of it is still deep).
TEST(DocumentView, EqualizingIsTheComputationsRule)
{
    const struct {
        const char* name;
        TPlaneWindow window;
        bool deep;
        int width, height;
    } cases[] = {
        {"wide", {-2, 1, 1, -1}, false, 301, 101},
        {"tall", {-0.75L, 0.3L, -0.7L, -0.2L}, false, 120, 90},
        {"turned over", {1, -1, -2, 1}, false, 64, 64},
        {"deep", {}, true, 160, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocumentView view;
        if (c.deep)
            view.SetPrecise(DeepWindow());
        else
            view.SetWindow(c.window);
        const TEqualizedView rule = EqualizeView(view.Window(), view.Precise(), c.width, c.height);
        view.Equalize(c.width, c.height);
        EXPECT_EQ(view.Window(), rule.Window);
        if (c.deep) {
            ASSERT_NE(view.Precise(), nullptr);
            EXPECT_TRUE(*view.Precise() == *rule.Precise);
            const TPlaneMapping m = view.Mapping(c.width, c.height);
            EXPECT_NEAR(double(std::fabs(m.FXScale / m.FYScale)), 1.0, 1e-12);
        } else {
            EXPECT_EQ(view.Window(), Equalized(c.window, c.width, c.height));
        }

        TComputationRequest request;
        request.Window = view.Window();
        request.Precise = view.Precise();
        request.Width = c.width;
        request.Height = c.height;
        const TComputation computation = BuildComputation(request);
        if (c.deep) {
            ASSERT_NE(computation.Precise, nullptr);
            EXPECT_EQ(computation.Window, computation.Precise->Nearest());
            EXPECT_TRUE(std::isfinite(computation.Mapping.FXScale));
        } else {
            EXPECT_EQ(computation.Precise, nullptr);
            EXPECT_EQ(computation.Window, Equalized(view.Window(), c.width, c.height));
        }
    }
}

TEST(DocumentView, MovedViewsMappingHoldsOnlyForItsWindowAndSize)
{
    TDocumentView view;
    TPlaneMapping moved;
    moved.SetWindow(-1.5L, 0.5L, 0.5L, -0.5L, 200, 100);
    moved.FXScale *= 1.0000001L; // factors of their own, not those of the window
    view.SetWindow(moved.FWindow);
    view.SetMotion(moved, 200, 100);
    ASSERT_TRUE(view.MotionMapping(200, 100).has_value());
    EXPECT_TRUE(SameMapping(*view.MotionMapping(200, 100), moved));
    EXPECT_FALSE(view.MotionMapping(201, 100).has_value());
    view.Equalize(200, 120);
    EXPECT_FALSE(view.MotionMapping(200, 100).has_value());
    view.SetWindow(moved.FWindow);
    EXPECT_TRUE(view.MotionMapping(200, 100).has_value());
    view.ResetMotion();
    EXPECT_FALSE(view.MotionMapping(200, 100).has_value());
}

void Mouse(QWidget* target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

class DocumentViewChanges : public DocumentFixture<240, 180> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        PrefZoomWithoutConfirm = true;
        HistoryViewForm()->History().Clear();
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        SetModalHook(nullptr);
        PrefZoomWithoutConfirm = false;
        HistoryViewForm()->History().Clear();
    }
};

// Each change gives the view the window its computation uses: a band (through the box's
// mapping) and a history step are equalised on the paint box when the document changes and
// again when the computation is built; the dialog's window is taken as typed and equalised when
// it is computed. The paint box maps exactly the document's view.
TEST_F(DocumentViewChanges, ZoomHistoryStepAndDialogGiveTheComputedWindowToTheLastBit)
{
    const TPlaneWindow skewed{-0.9L, 0.35L, -0.55L, 0.05L};
    const struct {
        const char* name;
        std::function<TPlaneWindow(TKestrova&)> change; // returns the window the old path computed
    } cases[] = {
        {"zoom band",
         [](TKestrova& d) {
             const TPlaneMapping before = d.PaintBox->Mapping();
             const TIntRect band{31, 17, 150, 60};
             Mouse(d.PaintBox, QEvent::MouseButtonPress, {band.Left, band.Top});
             Mouse(d.PaintBox, QEvent::MouseMove, {band.Right, band.Bottom});
             Mouse(d.PaintBox, QEvent::MouseButtonRelease, {band.Right, band.Bottom});
             const int w = d.PaintBox->width(), h = d.PaintBox->height();
             return Equalized(Equalized(*ZoomWindow(before, band), w, h), w, h);
         }},
        {"history step",
         [&skewed](TKestrova& d) {
             TViewHistory& history = d.ViewHistory();
             TViewEntry entry;
             entry.Window = skewed;
             entry.MaxIter = 80;
             ResetColorBarsData(entry.Palette);
             entry.Palette.MaxIter = 80;
             entry.Thumbnail =
                 QImage(THistoryView::PreviewWidth, THistoryView::PreviewHeight, QImage::Format_RGB32);
             history.AddView(entry, 80);
             entry.Window = DefaultPlaneWindow;
             history.AddView(entry, 80);
             d.HistoryBack();
             const int w = d.PaintBox->width(), h = d.PaintBox->height();
             return Equalized(Equalized(skewed, w, h), w, h);
         }},
        {"parameters dialog",
         [&skewed](TKestrova& d) {
             SetModalHook([&](QDialog* dialog) {
                 auto* p = qobject_cast<TParamDialog2*>(dialog);
                 EXPECT_NE(p, nullptr);
                 p->SetEdgeWindow(skewed);
                 p->setResult(-1);
                 p->OKBtn->click();
                 return p->result() == QDialog::Accepted ? mrOk : mrCancel;
             });
             d.EditOptions();
             // Taken as typed, once; computing equalises it.
             EXPECT_EQ(d.Window(), skewed);
             d.Compute();
             return Equalized(skewed, d.PaintBox->width(), d.PaintBox->height());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKestrova& d = MakeDocument();
        const TPlaneWindow expected = c.change(d);
        ASSERT_TRUE(WaitForEnd(d));
        EXPECT_EQ(d.Window(), expected);
        EXPECT_EQ(d.ComputedView().Window, expected);
        EXPECT_TRUE(
            SameMapping(d.PaintBox->Mapping(), d.View().Mapping(d.PaintBox->width(), d.PaintBox->height())));
        EXPECT_EQ(d.View().MaxIter, d.MaxIter());
        doc.reset();
    }
}

// The dialog maps what it shows on the paint box; cancelled, it leaves the document's deep view
// as it was and the box mapping it from every digit (its 80-bit bounds coincide).
TEST_F(DocumentViewChanges, CancelledDialogLeavesADeepViewMappedFromEveryDigit)
{
    PrefAutoCompute = false;
    TKestrova& d = MakeDocument();
    const std::shared_ptr<const TPreciseWindow> deep = DeepWindow();
    d.SetPreciseWindow(deep);
    SetModalHook([](QDialog*) { return mrCancel; });
    d.EditOptions();
    EXPECT_EQ(d.PreciseWindow(), deep);
    const int w = d.PaintBox->width(), h = d.PaintBox->height();
    EXPECT_TRUE(SameMapping(d.PaintBox->Mapping(), deep->Mapping(w, h)));
    EXPECT_TRUE(std::isfinite(d.PaintBox->Mapping().FXScale));
}

} // namespace

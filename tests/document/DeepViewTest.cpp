// Views deeper than the 80-bit window holds: parameter files that keep every digit, and a
// document that zooms past 2^63 with the band, computes in Perturbation, goes back through
// its history and saves and reopens such a view.
#include "document/DeepView.h"

#include "DocumentFixture.h"
#include "PaletteFixtures.h"
#include "base/IniFile.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "document/ZoomDialog.h"
#include "engine/BitmapRanged.h"
#include "ui/DoubleEdit.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testenv::Palette;
using testenv::ReadBytes;

TPreciseWindow Deep(const char* left, const char* top, const char* right, const char* bottom)
{
    std::optional<TPreciseWindow> w =
        ParseDeepWindow(QString::fromLatin1(left), QString::fromLatin1(top), QString::fromLatin1(right),
                        QString::fromLatin1(bottom));
    EXPECT_TRUE(w.has_value()) << left;
    return w ? *w : TPreciseWindow();
}

QString Bound(const QByteArray& file, const char* key)
{
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qsizetype(qstrlen(key)) + 1).trimmed());
    return QString();
}

// A view 1e-100 wide near c = i: 120 digits of each bound.
const char* const L100 =
    "-0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000012345678901234567891";
const char* const R100 =
    "0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0008765432109876543211";
const char* const T100 =
    "1.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00033333333333333333333";
const char* const B100 =
    "0.99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "99966666666666666666667";
} // namespace

// A deep view writes its bounds with every decimal it needs in the same keys; the file reads
// back to the same window, writes again byte for byte, and an 80-bit reader of the same keys
// finds its nearest 80-bit window. A window that fits keeps the ordinary 24-character form.
TEST(DeepParamFile, EveryDigitSurvivesWriteReadWrite)
{
    const QString dir = testenv::NewTempDir();
    const TColorBarsData palette = Palette({{0, 0x02000000}, {900, 0x02FFFFFF}}, 900);
    const TPreciseWindow deep = Deep(L100, T100, R100, B100);
    ASSERT_TRUE(deep.IsDeep());
    ASSERT_TRUE(WriteParamFile(dir + "/a.qbx", 900, deep.Nearest(), palette, &deep));
    const QByteArray first = ReadBytes(dir + "/a.qbx");
    EXPECT_EQ(Bound(first, "Bord Gauche"), QString::fromLatin1(L100));
    EXPECT_EQ(Bound(first, "Bord Droit"), QString::fromLatin1(R100));

    const TParamFileData back = ReadParamFile(dir + "/a.qbx");
    ASSERT_NE(back.Precise, nullptr);
    EXPECT_TRUE(*back.Precise == deep);
    EXPECT_EQ(back.Window, deep.Nearest());
    EXPECT_EQ(back.Window.Left, std::strtold(L100, nullptr));
    ASSERT_TRUE(WriteParamFile(dir + "/b.qbx", back.MaxIter, back.Window, back.Palette, back.Precise.get()));
    EXPECT_EQ(ReadBytes(dir + "/b.qbx"), first);

    // The precise form of another window, or an ordinary window, writes the ordinary form.
    const TPreciseWindow ordinary(DefaultPlaneWindow);
    for (const TPreciseWindow* w : {&deep, &ordinary}) {
        ASSERT_TRUE(WriteParamFile(dir + "/c.qbx", 900, DefaultPlaneWindow, palette, w));
        ASSERT_TRUE(WriteParamFile(dir + "/d.qbx", 900, DefaultPlaneWindow, palette));
        EXPECT_EQ(ReadBytes(dir + "/c.qbx"), ReadBytes(dir + "/d.qbx"));
        EXPECT_EQ(ReadParamFile(dir + "/c.qbx").Precise, nullptr);
    }
    // The text carried by an image holds the same digits.
    const std::optional<TParamFileData> text =
        ReadParamFileText(ParamFileText(900, deep.Nearest(), palette, &deep));
    ASSERT_TRUE(text && text->Precise);
    EXPECT_TRUE(*text->Precise == deep);
}

// Bounds that no 80-bit number tells apart are read all the same, as a usable deep window; a
// window past the depth limit is recognised as such.
TEST(DeepParamFile, BoundsBeyondTheEightyBitsAreRead)
{
    const QString path = testenv::NewTempDir() + "/deep.qbx";
    TIniFile ini(path);
    ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, "-1.7500000000000000000000003");
    ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey, "-1.7500000000000000000000001");
    ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, "0.0000000000000000000000001");
    ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey, "-0.0000000000000000000000001");
    ASSERT_TRUE(ini.UpdateFile());
    const TParamFileData d = ReadParamFile(path);
    ASSERT_NE(d.Precise, nullptr);
    EXPECT_EQ(d.Window.Left, d.Window.Right); // the 80-bit window has no extent
    EXPECT_FALSE(BeyondDepthLimit(*d.Precise));
    EXPECT_NEAR(double(d.Precise->SpacingX(201) * 1e25L), 0.01, 1e-12);

    EXPECT_FALSE(BeyondDepthLimit(Deep("1e-3999", "1e-3999", "2e-3999", "0")));
    EXPECT_TRUE(BeyondDepthLimit(Deep("1e-4001", "1e-4001", "2e-4001", "0")));
}

namespace {
void Mouse(QWidget* target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

int DistinctColors(const QImage& image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return int(colors.size());
}

class DeepZoom : public DocumentFixture<200, 150> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        PrefAutoArithmetic = true;
        HistoryViewForm()->History().Clear();
        SetModalHook([](QDialog* dialog) {
            EXPECT_NE(qobject_cast<TZoomDialog*>(dialog), nullptr);
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        SetModalHook(nullptr);
        HistoryViewForm()->History().Clear();
        PrefAutoArithmetic = false;
    }
};
} // namespace

// From 1e-10 to about 1e-30 around c = i in bands one tenth wide: past 2^63 the automatic choice takes
// Perturbation without a word, the images keep their detail, Back brings each earlier view
// back pixel for pixel, and a view saved and opened again gives the same image.
TEST_F(DeepZoom, BandsPastTheEightyBitsStaySharpAndComeBack)
{
    TKestrova& d = MakeDocument();
    d.SetMaxIter(3000);
    d.Palette() = Palette({{0, 0x02000040}, {40, 0x0200C0FF}, {90, 0x02FFFFFF}, {200, 0x02FF8000}}, 100);
    // Around c = i exactly, as a file with these bounds opens (the 80-bit window is off by
    // about 1e-19, where the bands below end up).
    auto start = std::make_shared<TPreciseWindow>(TPlaneWindow{}, 256);
    const char* bounds[] = {"-5e-11", "1.00000000004", "5e-11", "0.99999999996"};
    TPreciseReal* sides[] = {&start->Left, &start->Top, &start->Right, &start->Bottom};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(sides[i]->Parse(QString::fromLatin1(bounds[i])));
    d.SetPreciseWindow(start);
    d.Changed();
    ASSERT_TRUE(WaitForEnd());
    const int w = d.PaintBox->width(), h = d.PaintBox->height();
    std::vector<QImage> images{d.Image().Image()};
    for (int zoom = 0; zoom < 20; ++zoom) {
        // A band a tenth of the box around its centre.
        const QPoint a(w / 2 - w / 20, h / 2 - h / 20), b(w - 1 - a.x(), h - 1 - a.y());
        Mouse(d.PaintBox, QEvent::MouseButtonPress, a);
        Mouse(d.PaintBox, QEvent::MouseMove, b);
        Mouse(d.PaintBox, QEvent::MouseButtonRelease, b);
        ASSERT_TRUE(WaitForEnd());
        images.push_back(d.Image().Image());
    }
    EXPECT_TRUE(testenv::Messages().Messages.empty()); // no warning, no question
    EXPECT_EQ(d.Arithmetic(), arPerturbation);
    ASSERT_NE(d.PreciseWindow(), nullptr);
    EXPECT_LT(d.PreciseWindow()->SmallerExtent(), 1e-28L);
    EXPECT_GT(DistinctColors(images.back()), 20); // (in 80 bits: one colour, every pixel one point)

    TViewHistory& history = HistoryViewForm()->History();
    ASSERT_EQ(history.Count(), 21);
    for (int back = 19; back >= 12; --back) {
        d.HistoryBack();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_TRUE(d.Image().Image() == images[std::size_t(back)]) << "view " << back;
    }

    // The mouse readout and the history dialog show every digit the view needs; the dialog's
    // texts left as they are bring the view back with every digit, a bound typed with 40
    // digits is taken with all of them.
    Mouse(d.PaintBox, QEvent::MouseMove, {w / 2, h / 2});
    EXPECT_GT(host.Panels[0].size(), 60) << host.Panels[0].toStdString();
    THistoryView* dialog = HistoryViewForm();
    dialog->FormActivate();
    const std::shared_ptr<const TPreciseWindow> shown = d.PreciseWindow();
    EXPECT_GT(dialog->LeftEdit->text().size(), 30) << dialog->LeftEdit->text().toStdString();
    ASSERT_NE(dialog->EditedPreciseWindow(), nullptr);
    EXPECT_TRUE(*dialog->EditedPreciseWindow() == *shown);
    dialog->RightEdit->setText("1.000000000000000000000000000000000000001e-22");
    const std::shared_ptr<const TPreciseWindow> typed = dialog->EditedPreciseWindow();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Right.Scientific(40), "1.000000000000000000000000000000000000001e-22");
    EXPECT_TRUE(typed->Left == shown->Left);
    dialog->FormClose();

    // Saved and opened in a new document: the same image.
    const QString path = testenv::NewTempDir() + "/profond.qbx";
    ASSERT_TRUE(d.SaveParamAs(path));
    const QImage saved = d.Image().Image();
    doc.reset();
    TKestrova& e = MakeDocument();
    ASSERT_TRUE(e.ReadParam(path));
    e.Changed();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(e.Image().Image() == saved);
}

namespace {
class DeepOptions : public DocumentFixture<200, 150> {
protected:
    void TearDown() override
    {
        DocumentFixture::TearDown();
        SetModalHook(nullptr);
    }
    // Opens the calculation parameters dialog, runs `script` on it and returns its answer.
    void Run(TKestrova& d, const std::function<int(TParamDialog2*)>& script)
    {
        SetModalHook([&](QDialog* dialog) {
            auto* p = qobject_cast<TParamDialog2*>(dialog);
            EXPECT_NE(p, nullptr);
            return p ? script(p) : int(mrCancel);
        });
        d.EditOptions();
    }
    static int PressOk(TParamDialog2* p)
    {
        p->setResult(-1);
        p->OKBtn->click();
        if (p->result() == QDialog::Accepted)
            return mrOk;
        p->reject();
        return mrCancel;
    }
};
} // namespace

// A window 1e-100 wide is typed as a centre and a magnification, and its bounds come back in the
// "Fenêtre" view with every digit; OK without a change keeps every digit.
TEST_F(DeepOptions, DeepWindowsAreTypedAndShownWithEveryDigit)
{
    PrefAutoArithmetic = true;
    TKestrova& d = MakeDocument();
    const int w = d.PaintBox->width();
    Run(d, [&](TParamDialog2* p) {
        p->MagnRadio->click();
        p->CenterXEdit->setText(
            "0.3000000000000000000000000000000000000000000000000000000000000000000000000000000000000001");
        p->CenterYEdit->setText("0.1");
        p->MagnXEdit->setText("1e102");
        return PressOk(p);
    });
    const std::shared_ptr<const TPreciseWindow> typed = d.PreciseWindow();
    ASSERT_NE(typed, nullptr);
    EXPECT_NEAR(double(typed->SpacingX(w) * (w - 1) * 1e102L / w), 1.0, 1e-12); // w pixels per 1e-102
    TPreciseReal centre(typed->Bits());
    mpfr_add(centre.Get(), typed->Left.Get(), typed->Right.Get(), MPFR_RNDN);
    mpfr_div_2ui(centre.Get(), centre.Get(), 1, MPFR_RNDN);
    EXPECT_EQ(centre.Scientific(88).toStdString(),
              "3.000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e-1");

    Run(d, [&](TParamDialog2* p) {
        p->WindowRadio->click();
        EXPECT_GT(p->LeftEdit->text().size(), 100) << p->LeftEdit->text().toStdString();
        return PressOk(p);
    });
    ASSERT_NE(d.PreciseWindow(), nullptr);
    EXPECT_TRUE(*d.PreciseWindow() == *typed);
    PrefAutoArithmetic = false;
}

// Deep bounds typed in "Fenêtre" keep every digit through "Centre/grossissement" (its centre
// shown from them), whether OK is pressed there or after going back.
TEST_F(DeepOptions, TypedDeepBoundsKeepTheirDigitsThroughTheCentreView)
{
    const char* bounds[] = {
        "-1.749999999999999999999999999998123456789", "0.000000000000000000000000000001123456789",
        "-1.749999999999999999999999999995123456789", "-0.000000000000000000000000000000876543211"};
    std::optional<TPreciseWindow> expected = ParseDeepWindow(bounds[0], bounds[1], bounds[2], bounds[3]);
    ASSERT_TRUE(expected);
    expected->FitBits(1 << 16);
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "OK in Fenêtre" : "OK in Centre/grossissement");
        TKestrova& d = MakeDocument();
        d.SetArithmetic(arPerturbation);
        Run(d, [&](TParamDialog2* p) {
            p->WindowRadio->click();
            TDoubleEdit* edits[] = {p->LeftEdit, p->TopEdit, p->RightEdit, p->BottomEdit};
            for (int i = 0; i < 4; ++i)
                edits[i]->setText(QString::fromLatin1(bounds[i]));
            p->MagnRadio->click();
            EXPECT_FALSE(p->MagnPanel->isHidden());
            EXPECT_TRUE(p->CenterXEdit->text().contains("-1.74999999999999999999999999999662345"))
                << p->CenterXEdit->text().toStdString();
            EXPECT_TRUE(p->CenterYEdit->text().startsWith("1.234567890000") &&
                        p->CenterYEdit->text().endsWith("e-31"))
                << p->CenterYEdit->text().toStdString();
            if (back) {
                p->WindowRadio->click();
                EXPECT_TRUE(p->LeftEdit->text().startsWith("-1.749999999999999999999999999998123456789"))
                    << p->LeftEdit->text().toStdString();
            }
            return PressOk(p);
        });
        ASSERT_NE(d.PreciseWindow(), nullptr);
        EXPECT_TRUE(*d.PreciseWindow() == *expected);
        doc.reset();
    }
}

// "Dupliquer" copies the document in memory: the copy has the view its saved and reopened
// parameter file gives (a deep window with every digit, the limit, an edited palette with its
// options).
TEST_F(DeepZoom, ADuplicateIsTheDocumentSavedAndOpenedAgain)
{
    TKestrova& d = MakeDocument();
    d.SetMaxIter(3000);
    d.Palette() = Palette({{0, 0x02000040}, {40, 0x0200C0FF}, {90, 0x02FFFFFF}, {200, 0x02FF8000}}, 3000);
    d.Palette().Repeat = true;
    d.Palette().Cycle = 17;
    d.SetPreciseWindow(std::make_shared<TPreciseWindow>(Deep(L100, T100, R100, B100)));
    ASSERT_TRUE(d.PreciseWindow() && d.PreciseWindow()->IsDeep());

    const QString file = testenv::NewTempDir() + QStringLiteral("/vue.qbx");
    ASSERT_TRUE(d.SaveParamAs(file));
    TKestrova reopened(&host);
    ASSERT_TRUE(reopened.ReadParam(file));
    TKestrova copy(&host);
    copy.CopyViewFrom(d);

    EXPECT_EQ(copy.MaxIter(), reopened.MaxIter());
    EXPECT_EQ(copy.Palette(), reopened.Palette());
    EXPECT_EQ(copy.Window(), reopened.Window());
    ASSERT_TRUE(copy.PreciseWindow() && reopened.PreciseWindow());
    EXPECT_TRUE(*copy.PreciseWindow() == *reopened.PreciseWindow());
    EXPECT_TRUE(*copy.PreciseWindow() == *d.PreciseWindow());
}

// Page setup and printing: the layout arithmetic, the page setup dialog, the print command,
// and a printed PDF page.
#include "FakeDocumentHost.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/PageSetupForm.h"
#include "document/PrintLayout.h"
#include "engine/BitmapRanged.h"
#include "ui/CatchPanel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The layout functions are called with plain sizes, without a printer or a dialog, so each
// expected number can be worked out by hand.
TEST(PrintLayout, MiniaturePageScaleAndPlaces)
{
    // A page of 4800 x 6600 printer pixels in the 320 x 321 panel.
    const TPagePreview p = LayoutPage({320, 321}, {4800, 6600});
    // Five pixels are kept free on each side, so 320 x 321 leaves 310 x 311. The smaller ratio is
    // used for both directions: 4800 * 311 / 6600 = 226.2 gives the width 226, and (320 - 226) / 2
    // = 47 centres it.
    EXPECT_DOUBLE_EQ(p.RatioX, 310.0 / 4800);
    EXPECT_DOUBLE_EQ(p.RatioY, 311.0 / 6600);
    EXPECT_DOUBLE_EQ(p.PreviewRatio, 311.0 / 6600);
    EXPECT_EQ(p.PagePanel, QRect(47, 5, 226, 311)); // centred
    // A landscape page is limited by its width.
    const TPagePreview l = LayoutPage({320, 321}, {6600, 4800});
    // Here the horizontal ratio is the smaller one: 4800 * 310 / 6600 = 225.5 gives the height
    // 225, and (321 - 225) / 2 = 48 is the top.
    EXPECT_DOUBLE_EQ(l.PreviewRatio, 310.0 / 6600);
    EXPECT_EQ(l.PagePanel, QRect(5, 48, 310, 225));
    EXPECT_EQ(LayoutPage({320, 321}, {0, 0}).PreviewRatio, 0); // no page: no miniature

    // "Maximum": 95 % of the page in the limiting direction (95 x 16 for 300 x 200).
    EXPECT_EQ(MaximumScale({4800, 6600}, {300, 200}), 1520);
    EXPECT_EQ(MaximumScale({4800, 6600}, {100, 1000}), 627); // 95 x 6.6, truncated

    // The scale is a percentage: 1520 stands for 15.2 printer pixels per image pixel, which the
    // preview ratio turns into panel pixels.
    EXPECT_DOUBLE_EQ(PreviewScale(1520, 311.0 / 6600), 15.2 * 311 / 6600);
    EXPECT_EQ(PreviewImageSize({300, 200}, 15.2 * 311 / 6600), QSize(214, 142));
    // 300 * 0.001 is less than a pixel, but the miniature keeps at least one pixel each way so
    // that it does not vanish.
    EXPECT_EQ(PreviewImageSize({300, 200}, 0.001), QSize(1, 1));

    EXPECT_EQ(CenteredOffset(226, 100), 63);
    // 125 / 2 = 62.5 loses its fraction. When the miniature is larger than the page, as in the
    // next check, the offset is negative and the miniature hangs over on both sides.
    EXPECT_EQ(CenteredOffset(226, 101), 62);
    EXPECT_EQ(CenteredOffset(100, 227), -63); // toward zero

    // The miniature's place in printer pixels; past the page's edge it is negative.
    EXPECT_EQ(PrintOffset({16, 121}, 0.05), QPoint(320, 2420));
    EXPECT_EQ(PrintOffset({-10, 3}, 0.04), QPoint(-250, 75));
    // Only the size is multiplied by the scale (300 * 2.5 = 750); the offset is already in printer
    // pixels and passes unchanged.
    EXPECT_EQ(PrintTargetRect({300, 200}, 2.5, {10, -20}), QRect(10, -20, 750, 500));
    EXPECT_EQ(PrintTargetRect({300, 200}, 1.0, {0, 0}), QRect(0, 0, 300, 200));
    EXPECT_EQ(PrintJobTitle({300, 200}), "Quorbit: Bitmap 300*200.");
    // Both values are ties and go to the even neighbour; rounding halves away from zero would give
    // 3 for the first.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
}

// One document on a fake host whose printer writes to a PDF file, with the page setup dialog at
// hand. The tests set the dialog's controls directly or from a modal hook and then look at the
// document, the host's counters or the file.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testenv::NewTempDir();
        doc = std::make_unique<TKestrova>(&host);
        // The size and the colour come back in later expectations: 60 x 40 in the target rectangle
        // and the job title, pure red in the rendered page.
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        doc->Image().SetImage(image);
        // With a name ending in .pdf, QPrinter writes a PDF and needs no real printer. Size and
        // orientation are then fixed, so that the page does not depend on the machine's defaults.
        host.Printer()->setOutputFileName(dir + "/page.pdf");
        host.Printer()->setPageSize(QPageSize(QPageSize::A4));
        host.Printer()->setPageOrientation(QPageLayout::Portrait);
        form = PageSetupWindow();
        // Each test starts from the dialog's first state.
        form->ImagePanel->move(16, 121);
        form->ScaleSpinEdit->setValue(100);
    }
    // The document was given a pointer to the host, so it goes first.
    void TearDown() override { doc.reset(); }

    // Asked from the printer each time, in printer pixels; it is only meaningful once SetUp has
    // chosen the page size.
    QSize Page() { return TPageSetupForm::PageSize(host.Printer()); }

    // Has to stay declared before doc: members are destroyed in reverse order, and the document
    // points to the host.
    FakeDocumentHost host;
    std::unique_ptr<TKestrova> doc;
    // Comes from PageSetupWindow() and is not deleted here. Its scale and miniature position are
    // put back in SetUp.
    TPageSetupForm* form = nullptr;
    QString dir;
};

TEST_F(PrintingTest, PageSetupTakesScaleAndPlace)
{
    EXPECT_EQ(doc->PrintScale(), 1.0);
    EXPECT_FALSE(doc->PageSetupDone());
    const QSize page = Page();
    ASSERT_GT(page.width(), 0);
    const TPagePreview expected = LayoutPage({320, 321}, page);

    // The hook runs while the dialog is being shown, and the value it returns is the dialog's
    // answer, so everything a user would do in the dialog is done inside it.
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, form);
        EXPECT_EQ(form->windowTitle(), "Mise en page");
        EXPECT_EQ(form->Label4->text(), "Fichier PDF : page.pdf");
        EXPECT_EQ(form->PagePanel->geometry(), expected.PagePanel);
        EXPECT_EQ(form->ImagePanel->pos(), QPoint(16, 121)); // where it starts
        EXPECT_EQ(form->ImagePanel->size(),
                  PreviewImageSize({60, 40}, PreviewScale(100, expected.PreviewRatio)));
        form->MaxSizeButton->click();
        EXPECT_EQ(form->Scale(), MaximumScale(page, {60, 40}));
        form->ScaleSpinEdit->setValue(400);
        const QSize mini = PreviewImageSize({60, 40}, PreviewScale(400, expected.PreviewRatio));
        EXPECT_EQ(form->ImagePanel->size(), mini);
        form->CenterHButton->click();
        form->CenterVButton->click();
        EXPECT_EQ(form->ImagePanel->pos(),
                  QPoint(CenteredOffset(expected.PagePanel.width(), mini.width()),
                         CenteredOffset(expected.PagePanel.height(), mini.height())));
        // Dragging the miniature by (-30, 12) through the panel that catches the mouse.
        const QPoint before = form->ImagePanel->pos();
        // The points are relative to the catching panel. From (2, 2) to (-28, 14) is a move of
        // (-30, 12), and the miniature has to follow by exactly that much from where it was
        // centred.
        QTest::mousePress(form->CatchPanel1, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(form->CatchPanel1, QPoint(-28, 14));
        QTest::mouseRelease(form->CatchPanel1, Qt::LeftButton, {}, QPoint(-28, 14));
        EXPECT_EQ(form->ImagePanel->pos(), before + QPoint(-30, 12));
        return int(mrOk);
    });
    ASSERT_TRUE(doc->PageSetup());
    EXPECT_TRUE(doc->PageSetupDone());
    EXPECT_DOUBLE_EQ(doc->PrintScale(), 4.0);
    const QPoint place = form->ImagePanel->pos();
    // The document keeps the place in printer pixels, not in panel pixels, so it is compared after
    // the same conversion.
    EXPECT_EQ(QPoint(doc->PrintLeft(), doc->PrintTop()), PrintOffset(place, expected.PreviewRatio));

    // The next showing offers the same scale and place; Cancel keeps the document's layout.
    SetModalHook([&](QDialog*) {
        EXPECT_EQ(form->Scale(), 400);
        EXPECT_EQ(form->ImagePanel->pos(), place);
        // These two changes are there to be thrown away: after Cancel the document must still have
        // the scale 4.0 and the old place, though the dialog's controls have moved.
        form->ScaleSpinEdit->setValue(20);
        form->ImagePanel->move(0, 0);
        return int(mrCancel);
    });
    EXPECT_FALSE(doc->PageSetup());
    EXPECT_DOUBLE_EQ(doc->PrintScale(), 4.0);
    EXPECT_EQ(QPoint(doc->PrintLeft(), doc->PrintTop()), PrintOffset(place, expected.PreviewRatio));
}

TEST_F(PrintingTest, PrintCommandAsksForAPageSetupFirst)
{
    const QString question = "Vous n'avez pas encore fait la mise en page.\rLe document apparaîtra sans "
                             "doute trop petit sur la feuille.\r\rVoulez vous faire la mise en page "
                             "maintenant ?";
    // Cancel: nothing more.
    testenv::Messages().Answer(mrCancel);
    doc->Imprimer1Click();
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Text, question);
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtConfirmation);
    EXPECT_EQ(testenv::Messages().Messages[0].Buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(host.PrintDialogCount, 0);
    EXPECT_FALSE(QFile::exists(dir + "/page.pdf"));

    // No: the print dialog, cancelled there: nothing printed.
    testenv::Messages().Answer(mrNo);
    // Refusing the page setup question does not end the command; it goes on to the print dialog,
    // which is refused here in turn.
    host.PrintAnswer = false;
    doc->Imprimer1Click();
    EXPECT_EQ(host.PrintDialogCount, 1);
    EXPECT_FALSE(QFile::exists(dir + "/page.pdf"));

    // Yes: the page setup (cancelled here), then printing all the same.
    int setups = 0;
    SetModalHook([&](QDialog* dialog) {
        // Adds one only when the dialog shown is the page setup.
        setups += dialog == form;
        return int(mrCancel);
    });
    testenv::Messages().Answer(mrYes);
    host.PrintAnswer = true;
    doc->Imprimer1Click();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(host.PrintDialogCount, 2);
    EXPECT_TRUE(QFile::exists(dir + "/page.pdf"));
    // The cancelled page setup does not count as done even though the page was printed, so the
    // next print would ask again.
    EXPECT_FALSE(doc->PageSetupDone());

    // Once a page setup is confirmed, nothing is asked.
    SetModalHook([](QDialog*) { return int(mrOk); });
    ASSERT_TRUE(doc->PageSetup());
    // Removes the earlier questions, so that the empty list below speaks of this print alone.
    testenv::Messages().Clear();
    doc->Imprimer1Click();
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_EQ(host.PrintDialogCount, 3);

    // "Configurer l'impression..." is the frame's.
    doc->Configurerlimpression1->trigger();
    EXPECT_EQ(host.PrinterSetupCount, 1);
}

TEST_F(PrintingTest, PrintFailureIsReported)
{
    // The directory does not exist, so the PDF cannot be created and printing fails at its start.
    host.Printer()->setOutputFileName(dir + "/absent/page.pdf");
    EXPECT_FALSE(doc->PrintImage());
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Text,
              "L'impression n'a pas pu commencer :\r" + dir + "/absent/page.pdf");
}

// The non-white box of a rendered page.
QRect InkBox(const QImage& page)
{
    // Starts as a null rectangle, which leaves the other operand unchanged when united; the first
    // dark pixel therefore sets the box, and a blank page returns a null one.
    QRect box;
    // Pure red has a qGray of 87, far under the limit of 200, and so does an edge pixel that is
    // half red and half white (about 171).
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(PrintingTest, PrintedPageHoldsTheImageAtItsPlaceAndSize)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // A layout of 10 printer pixels per image pixel, 1 inch from the left and 2 inches from the
    // top of the printable area.
    const double ratio = LayoutPage({320, 321}, Page()).PreviewRatio;
    const int dpi = host.Printer()->resolution();
    SetModalHook([&](QDialog*) {
        form->ScaleSpinEdit->setValue(1000);
        // The ratio turns printer pixels into panel pixels, so dpi * ratio is one inch in the
        // miniature. The panel only has whole pixels, and one of them is 1 / ratio printer pixels,
        // which is the tolerance allowed for PrintLeft below.
        form->ImagePanel->move(RoundHalfEven(dpi * ratio), RoundHalfEven(2 * dpi * ratio));
        return int(mrOk);
    });
    ASSERT_TRUE(doc->PageSetup());
    // 1000 % is ten printer pixels per image pixel, hence 60 * 10 by 40 * 10. The place is taken
    // from the document, since rounding in the panel may have shifted it.
    const QRect target(doc->PrintLeft(), doc->PrintTop(), 600, 400);
    EXPECT_EQ(PrintTargetRect({60, 40}, doc->PrintScale(), {doc->PrintLeft(), doc->PrintTop()}), target);
    EXPECT_NEAR(doc->PrintLeft(), dpi, 1 / ratio);
    ASSERT_TRUE(doc->PrintImage());
    ASSERT_TRUE(QFile::exists(dir + "/page.pdf"));

    // Skipping only at this point keeps the checks of the layout and of the written file on
    // machines without the tool.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the page is not looked at";
    constexpr int RenderDpi = 144;
    QProcess render;
    // With -singlefile no page number is added to the name, so the result is page.png, as read
    // below.
    render.start(pdftoppm,
                 {"-png", "-r", QString::number(RenderDpi), "-singlefile", dir + "/page.pdf", dir + "/page"});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0);
    const QImage page(dir + "/page.png");
    ASSERT_FALSE(page.isNull());

    // The page is A4; the image stands at the printable area's origin plus the offset.
    const QRectF paint = host.Printer()->pageLayout().paintRect(QPageLayout::Inch);
    EXPECT_NEAR(page.width(), 8.27 * RenderDpi, 2);
    // Turns printer pixels into pixels of the rendered picture.
    const double scale = double(RenderDpi) / dpi;
    const QRectF expected((paint.left() * dpi + target.left()) * scale,
                          (paint.top() * dpi + target.top()) * scale, target.width() * scale,
                          target.height() * scale);
    const QRect ink = InkBox(page);
    EXPECT_NEAR(ink.left(), expected.left(), 1.5);
    EXPECT_NEAR(ink.top(), expected.top(), 1.5);
    EXPECT_NEAR(ink.width(), expected.width(), 1.5);
    EXPECT_NEAR(ink.height(), expected.height(), 1.5);
    const QColor inside = page.pixel(ink.center());
    EXPECT_GT(inside.red(), 240);
    EXPECT_LT(inside.green() + inside.blue(), 20);

    // The job's title is the document's title.
    QProcess info;
    // This check is optional: if pdfinfo is not found the process does not start, waitForFinished
    // returns false and the title is not looked at.
    info.start(QStandardPaths::findExecutable("pdfinfo"), {dir + "/page.pdf"});
    if (info.waitForFinished(60000) && info.exitCode() == 0) {
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("Quorbit: Bitmap 60*40."));
    }
}

} // namespace

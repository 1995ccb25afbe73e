// "Enregistrer l'image sous...": the kind of image and the anti-aliasing last chosen are
// offered again, in any document; an anti-aliased export runs in the background and
// "Annuler" stops it without writing anything.
#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/SupersampledImage.h"
#include "engine/BitmapRanged.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ImageSaveTest : public DocumentFixture<> {
protected:
    void SetUp() override
    {
        PrefBeep = false;
        PrefShowStatistics = false;
        dir = testenv::NewTempDir();
    }
    // The palette's last colour sits at maxIter and the palette's own limit equals the document's.
    // Changed() then starts the computation. A failing ASSERT here leaves only this helper, not
    // the test that called it.
    void Compute(TKestrova& d, int maxIter)
    {
        d.SetMaxIter(std::uint16_t(maxIter));
        d.Palette() = testenv::Palette({{0, RGBColor(0, 0, 0)}, {maxIter, RGBColor(255, 255, 0)}}, maxIter);
        d.Changed();
        ASSERT_TRUE(WaitForEnd(d));
    }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    QString dir;
};

// The first document saves as PNG at 2 x 2. The second is a new object, so what its dialog offers
// must have been kept outside the first. doc is the document made last.
TEST_F(ImageSaveTest, TheLastKindAndAntiAliasingAreOfferedAgainInAnyDocument)
{
    Compute(MakeDocument(), 60);
    SetModalHook([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(mrCancel);
        fd->selectNameFilter("Images PNG (*.png)");
        emit fd->filterSelected("Images PNG (*.png)");
        fd->findChild<QComboBox*>("SupersampleCombo")->setCurrentIndex(1); // 2 x 2
        fd->selectFile(Path("premier.png"));
        return int(mrOk);
    });
    ASSERT_TRUE(doc->Enregistrerlimagesous1Click());
    // Anti-aliasing computes more points but averages them back, so the file keeps the image's
    // size.
    EXPECT_EQ(QImage(Path("premier.png")).size(), doc->Image().Image().size());

    // Another document: its dialog opens on PNG, 2 x 2, and a name without extension is a PNG.
    Compute(MakeDocument(), 60);
    SetModalHook([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(mrCancel);
        EXPECT_EQ(fd->selectedNameFilter(), "Images PNG (*.png)");
        EXPECT_EQ(fd->defaultSuffix(), "png");
        auto* combo = fd->findChild<QComboBox*>("SupersampleCombo");
        // The item's data is the factor itself, 2 for 2 x 2, while its index is 1.
        EXPECT_EQ(combo->currentData().toInt(), 2);
        // Back to the first item, with no anti-aliasing: the file must then equal the document's
        // image pixel for pixel.
        combo->setCurrentIndex(0);
        fd->selectFile(Path("second.png"));
        return int(mrOk);
    });
    ASSERT_TRUE(doc->Enregistrerlimagesous1Click());
    EXPECT_EQ(QImage(Path("second.png")).convertToFormat(QImage::Format_RGB32), doc->Image().Image());
    SetModalHook(nullptr);
}

// 4 x 4 points for each of 320 x 240 pixels make 1,228,800 points of up to 60,000 iterations each,
// which leaves time to find the button and press it.
TEST_F(ImageSaveTest, CancellingTheAntiAliasedExportWritesNothing)
{
    // A long computation: 4 x 4 points a pixel deep in the set (the document's own image is
    // not computed: its size and view are enough for the export).
    TKestrova& d = MakeDocument(320, 240);
    d.SetWindow({-0.3L, 0.2L, 0.1L, -0.1L});
    d.SetMaxIter(60000);
    d.Image().SetImage(QImage(320, 240, QImage::Format_RGB32));
    bool seen = false;
    // SaveImageAs returns only when the export is over, so the press must come from an event
    // handled meanwhile. The timer looks every 50 ms because the progress dialog may not be
    // visible at once.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                seen = true;
                auto* button = p->findChild<QPushButton*>();
                ASSERT_TRUE(button);
                EXPECT_EQ(button->text(), QStringLiteral("Annuler"));
                button->click();
            }
        }
    });
    press.start(50);
    EXPECT_FALSE(d.SaveImageAs(Path("lisse.png"), 4));
    press.stop();
    // Shows that the false above came after a press of the button, not from a save refused before
    // it began.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QDir(dir).isEmpty());
    EXPECT_TRUE(testenv::Messages().Messages.empty());
}

TEST(SupersampledImage, BlocksAverageWithHalvesUp)
{
    // Two blocks of 2 x 2 side by side, with equal rows. In the first, red sums to 2, green to 20
    // and blue to 510, and each is divided by 4; in the second each channel sums to 30, which
    // gives 7.5.
    QImage image(4, 2, QImage::Format_RGB32);
    const QRgb pixels[2][4] = {{qRgb(0, 0, 0), qRgb(1, 10, 255), qRgb(7, 7, 7), qRgb(8, 8, 8)},
                               {qRgb(0, 0, 0), qRgb(1, 10, 255), qRgb(7, 7, 7), qRgb(8, 8, 8)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, pixels[y][x]);
    const QImage average = AverageImageBlocks(image, 2);
    ASSERT_EQ(average.size(), QSize(2, 1));
    EXPECT_EQ(average.pixel(0, 0), qRgb(1, 5, 128)); // 0.5 -> 1, 5, 127.5 -> 128
    EXPECT_EQ(average.pixel(1, 0), qRgb(8, 8, 8));   // 7.5 -> 8
    // A factor of 1 makes blocks of one pixel, so the image comes back unchanged.
    EXPECT_EQ(AverageImageBlocks(image, 1), image);
}

} // namespace

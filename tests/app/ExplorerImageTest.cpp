// PNG and JPEG images of the explorer: they carry the view, they open as a document of that
// view (open dialog, command line, drop) that computes the same image, and the anti-aliased
// export is what the render command's --supersample gives.
#include "app/QuorbitMDIFrame.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/DeepView.h"
#include "document/ImageView.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"
#include "engine/BitmapRanged.h"

#include <QImage>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives a real main frame through a full round trip: a view is written as a parameter file,
// opened, computed, exported as an image, and that image is opened again as a document. Every test
// works in its own temporary folder, and the computations run in the background, so a test must
// wait for a result before it reads an image. The render command runs as a separate process in the
// same folder, which lets both sides name the same files.
class ExplorerImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
        // Assigned after the frame exists, because its start-up resets the preferences; set
        // earlier, these values would be lost.
        PrefWindowWidth = 200;
        PrefWindowHeight = 150;
        PrefBeep = false;
        PrefShowStatistics = false;
        // With the automatic choice off, the arithmetic that OpenAndCompute sets is the one that
        // computes, as the comparison with the render command's float80 needs.
        PrefAutoArithmetic = false;
        dir = testenv::NewTempDir();
        frame->show();
        testenv::Settle();
    }
    void TearDown() override
    {
        // Destroyed here and not with the fixture, so that the events its end leaves behind are
        // still handled within this test.
        frame.reset();
        testenv::Settle();
    }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    // Returns null when the frame refuses the file, so callers assert on the result before using
    // it. A computation that never ends is only an EXPECT failure, since ASSERT cannot be used in
    // a function that returns a value; the document is returned all the same.
    TKestrova* OpenAndCompute(const QString& path)
    {
        TKestrova* doc = frame->OpenParamFile(path);
        if (doc) {
            doc->SetArithmetic(arFloat80);
            doc->Compute();
            // Both conditions count: a document that has not computed yet is idle too, but has no
            // image to compare.
            EXPECT_TRUE(testenv::WaitFor([&] { return !doc->Computing() && doc->HasResult(); }));
        }
        return doc;
    }
    // Runs in the test's folder, so the arguments can be bare file names. Gives -1 when the
    // program does not start or is not done within two minutes, which no check for status 0 can
    // mistake for success.
    int Render(const QStringList& args) const
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral(QUORBIT_BINARY), args);
        return p.waitForFinished(120000) ? p.exitCode() : -1;
    }

    std::unique_ptr<TQuorbitMDIFrame> frame;
    QString dir;
};

TEST_F(ExplorerImageTest, PngCarriesTheViewOpensAsItAndSupersamplesAsTheRenderCommand)
{
    TColorBarsData palette = testenv::Palette(
        {{0, RGBColor(0, 0, 80)}, {20, RGBColor(255, 255, 255)}, {60, RGBColor(255, 140, 0)}}, 300);
    palette.Repeat = true;
    palette.Cycle = 11;
    ASSERT_TRUE(WriteParamFile(Path("vue.qbx"), 300, {-0.95L, 0.32L, -0.65L, 0.1L}, palette));
    TKestrova* doc = OpenAndCompute(Path("vue.qbx"));
    ASSERT_TRUE(doc);
    // A copy of its own, kept as the reference for each later comparison whatever becomes of the
    // document.
    const QImage shown = doc->Image().Image();

    ASSERT_TRUE(doc->SaveImageAs(Path("vue.png")));
    const QImage written(Path("vue.png"));
    // QImage equality also compares the pixel format, and a PNG need not load as RGB32, hence the
    // conversion.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), shown);
    const std::optional<TParamFileData> view = ReadImageView(Path("vue.png"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->MaxIter, 300);
    EXPECT_EQ(view->Palette, doc->Palette());
    // Compared with the view as computed, not with the bounds written above, which the document
    // may have adjusted to its paint box. Between 0.5 and 1 an 80-bit long double steps by about
    // 5.4e-20, so 1e-18 allows some 18 steps.
    EXPECT_LE(std::fabs(view->Window.Left - doc->ComputedView().Window.Left), 1e-18L);
    EXPECT_LE(std::fabs(view->Window.Bottom - doc->ComputedView().Window.Bottom), 1e-18L);

    // Opened again: a document of that view, limit and palette, which computes the same image.
    TKestrova* again = OpenAndCompute(Path("vue.png"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Caption(), QStringLiteral("vue.png"));
    EXPECT_EQ(again->MaxIter(), 300);
    EXPECT_EQ(again->Palette(), doc->Palette());
    EXPECT_EQ(again->Image().Image(), shown);

    // The anti-aliased export is what the render command's --supersample makes of the image.
    const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
    ASSERT_TRUE(doc->SaveImageAs(Path("lisse.png"), 2));
    // The command is given the exported PNG, not the .qbx, so it too has to find the view inside
    // the image.
    ASSERT_EQ(Render({"--render", "vue.png", "--output", "r2.png", "--size", size, "--arithmetic", "float80",
                      "--supersample", "2", "--quiet"}),
              0);
    const QImage smooth = QImage(Path("lisse.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(smooth.size(), shown.size());
    // Same size but other pixels: this rules out that both sides ignore the factor 2, which the
    // comparison with r2.png alone would let through.
    EXPECT_NE(smooth, shown);
    EXPECT_EQ(smooth, QImage(Path("r2.png")).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(ReadImageView(Path("lisse.png")));

    // JPEG carries it too.
    SetModalHook([](QDialog*) { return int(mrOk); });
    ASSERT_TRUE(doc->SaveImageAs(Path("vue.jpg")));
    SetModalHook(nullptr);
    ASSERT_TRUE(ReadImageView(Path("vue.jpg")));
    // Only the view's data is compared, as JPEG is lossy and its pixels need not equal those
    // shown.
    EXPECT_EQ(ReadImageView(Path("vue.jpg"))->Palette, doc->Palette());
}

TEST_F(ExplorerImageTest, TheExportedViewIsTheDocumentsToTheLastDigit)
{
    // An 18-digit view (equalised on the window, its bounds gain digits) and a deep one.
    const TColorBarsData palette =
        testenv::Palette({{0, RGBColor(0, 0, 80)}, {500, RGBColor(255, 255, 255)}}, 500);
    ASSERT_TRUE(WriteParamFile(
        Path("vue.qbx"), 500,
        {-0.743643887037158704L, 0.131825904205311970L, -0.743643886037158704L, 0.131825903605311970L},
        palette));
    const std::optional<TPreciseWindow> deep =
        ParseDeepWindow("-1.7499999999999999999999999999998", "0.0000000000000000000000000000001",
                        "-1.7499999999999999999999999999994", "-0.0000000000000000000000000000001");
    ASSERT_TRUE(deep);
    // Near 1.75 a long double steps by about 1.1e-19 while this view is 4e-31 wide, so Left and
    // Right of Nearest() are the same number. Only the precise window passed last tells them
    // apart.
    ASSERT_TRUE(WriteParamFile(Path("deep.qbx"), 500, deep->Nearest(), palette, &*deep));

    for (const char* name : {"vue", "deep"}) {
        SCOPED_TRACE(name);
        // Not through OpenAndCompute: it would force the 80-bit arithmetic, which cannot separate
        // the points of the deep view.
        TKestrova* doc = frame->OpenParamFile(Path(QString::fromLatin1(name) + ".qbx"));
        ASSERT_TRUE(doc);
        doc->Compute();
        ASSERT_TRUE(testenv::WaitFor([&] { return !doc->Computing() && doc->HasResult(); }));
        const TViewParams shown = doc->ComputedView();
        ASSERT_EQ(bool(shown.Precise), std::string(name) == "deep");
        const QString png = Path(QString::fromLatin1(name) + ".png");
        ASSERT_TRUE(doc->SaveImageAs(png));
        const std::optional<TParamFileData> view = ReadImageView(png);
        ASSERT_TRUE(view);
        // Exact equality, without the tolerance of the previous test: no digit may be lost on the
        // way through the image.
        EXPECT_EQ(view->Window, shown.Window);
        ASSERT_EQ(bool(view->Precise), bool(shown.Precise));
        if (shown.Precise) {
            EXPECT_TRUE(*view->Precise == *shown.Precise);
        }

        // Reopened: the same view, computed to the same image (the document equalises the
        // window again on its paint box, as it does at every computation: the bounds of the
        // axis that keeps its scale may move by a unit of their last bit, never a pixel).
        const QImage image = doc->Image().Image();
        TKestrova* again = frame->OpenParamFile(png);
        ASSERT_TRUE(again);
        ASSERT_EQ(bool(again->PreciseWindow()), bool(shown.Precise));
        again->Compute();
        ASSERT_TRUE(testenv::WaitFor([&] { return !again->Computing() && again->HasResult(); }));
        EXPECT_EQ(again->Image().Image(), image);
    }
}

TEST_F(ExplorerImageTest, ImagesOpenFromTheCommandLineAndADropAndOnesWithoutAViewAreRefused)
{
    ASSERT_TRUE(WriteParamFile(Path("a.qbx"), 120, DefaultPlaneWindow,
                               testenv::Palette({{0, RGBColor(0, 0, 0)}, {120, RGBColor(255, 0, 0)}}, 120)));
    TKestrova* doc = OpenAndCompute(Path("a.qbx"));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->SaveImageAs(Path("a.png")));
    QImage plain(20, 10, QImage::Format_RGB32);
    plain.fill(Qt::red);
    ASSERT_TRUE(plain.save(Path("sans vue.png")));

    const int before = int(frame->Documents().size());
    frame->OpenCommandLine({Path("a.png")});
    ASSERT_EQ(int(frame->Documents().size()), before + 1);
    EXPECT_EQ(frame->Documents().last()->MaxIter(), 120);
    frame->FilesDropped(nullptr, {Path("a.png")});
    ASSERT_EQ(int(frame->Documents().size()), before + 2);

    testenv::Messages().Clear();
    // An ordinary PNG has the right extension but no view in it, and gets the same message as an
    // unknown kind of file.
    EXPECT_EQ(frame->OpenParamFile(Path("sans vue.png")), nullptr);
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Text,
              "Format de fichier non reconnu.\r" + Path("sans vue.png"));
    EXPECT_EQ(int(frame->Documents().size()), before + 2);
}

} // namespace

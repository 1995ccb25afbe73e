// The render command on views deeper than the 80-bit window holds: every digit of the file is
// read, the view is computed in Perturbation (chosen, or the automatic choice past 2^63), and
// an image written with its embedded view renders back to the same picture.
#include "base/IniFile.h"
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"
#include "document/DeepView.h"
#include "document/ParamFile.h"
#include "palette/ColorBars.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using testenv::TRun;

TRun Render(const QStringList& args, const QString& dir)
{
    return testenv::RunProgram(QStringLiteral(QUORBIT_BINARY), QStringList{"--render"} + args, dir);
}

TColorBarsData TestPalette()
{
    TColorBarsData palette;
    ResetColorBarsData(palette);
    palette.Bars[0] = {0, RGBColor(0, 0, 60)};
    palette.Bars[1] = {60, RGBColor(0, 200, 255)};
    palette.Bars[2] = {120, RGBColor(255, 255, 255)};
    palette.Bars[3] = {400, RGBColor(255, 120, 0)};
    palette.MaxIter = 400;
    return palette;
}

// A view 1e-40 wide just beside c = i (its 80-bit bounds are all 0 and 1).
void WriteDeepView(const QString& path)
{
    std::optional<TPreciseWindow> w = ParseDeepWindow(
        "0.00000000000000000000000000000000000000001", "1.00000000000000000000000000000000000000006",
        "0.00000000000000000000000000000000000000009", "0.99999999999999999999999999999999999999994");
    ASSERT_TRUE(w);
    ASSERT_TRUE(WriteParamFile(path, 400, w->Nearest(), TestPalette(), &*w));
}

int DistinctColors(const QImage& image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return int(colors.size());
}
} // namespace

TEST(DeepRender, DeepViewsAreComputedWithEveryDigitAndTheirImagesRenderBack)
{
    const QString dir = testenv::NewTempDir();
    WriteDeepView(dir + "/deep.qbx");

    const TRun automatic =
        Render({"deep.qbx", "--output", "auto.png", "--size", "96x64", "--report", "--quiet"}, dir);
    ASSERT_EQ(automatic.Status, 0) << automatic.Err.toStdString();
    EXPECT_TRUE(automatic.Out.startsWith("deep.qbx: Perturbation (grande profondeur).\n"))
        << automatic.Out.toStdString();
    EXPECT_TRUE(automatic.Err.isEmpty()) << automatic.Err.toStdString();
    const QImage image(dir + "/auto.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(DistinctColors(image), 20);

    // Chosen by name: the same picture.
    const TRun chosen = Render({"deep.qbx", "--output", "chosen.png", "--size", "96x64", "--arithmetic",
                                "perturbation", "--threads", "1", "--quiet"},
                               dir);
    ASSERT_EQ(chosen.Status, 0) << chosen.Err.toStdString();
    EXPECT_TRUE(QImage(dir + "/chosen.png") == image);

    // The view the PNG and the JPEG carry holds every digit: rendered from the images, the same
    // picture (as PNG).
    const TRun jpeg = Render({"deep.qbx", "--output", "auto.jpg", "--size", "96x64", "--quiet"}, dir);
    ASSERT_EQ(jpeg.Status, 0) << jpeg.Err.toStdString();
    for (const char* source : {"auto.png", "auto.jpg"}) {
        const TRun again = Render({source, "--output", "again.png", "--size", "96x64", "--quiet"}, dir);
        ASSERT_EQ(again.Status, 0) << source << ": " << again.Err.toStdString();
        EXPECT_TRUE(QImage(dir + "/again.png") == image) << source;
    }

    // An 80-bit arithmetic chosen past its precision is computed, with the warning.
    const TRun float80 = Render(
        {"deep.qbx", "--output", "flat.png", "--size", "96x64", "--arithmetic", "float80", "--quiet"}, dir);
    ASSERT_EQ(float80.Status, 0) << float80.Err.toStdString();
    EXPECT_TRUE(float80.Err.contains("Vous avez atteint les limites de l'arithmétique 80 bits"))
        << float80.Err.toStdString();
    EXPECT_EQ(DistinctColors(QImage(dir + "/flat.png")), 1);
}

TEST(DeepRender, AnOrdinaryViewRendersBackFromItsImageWithEveryDigit)
{
    // An ordinary (not deep) view 1e-11 wide with 5000 iterations, where a bound's 18th
    // decimal changes counts: the image must carry every digit.
    const QString dir = testenv::NewTempDir();
    // Bounds with 18 decimals, one more than the parameter file writer keeps below 10.
    TColorBarsData palette = TestPalette();
    palette.Repeat = true; // every count its colour, up to the limit
    ASSERT_TRUE(WriteParamFile(dir + "/vue.qbx", 5000, DefaultPlaneWindow, palette));
    {
        TIniFile ini(dir + "/vue.qbx");
        ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, "-0.743643887037158704");
        ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey, "-0.743643887027158704");
        ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, "0.131825904205311970");
        ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey, "0.131825904199311970");
        ASSERT_TRUE(ini.UpdateFile());
    }
    for (const char* arithmetic : {"float80", "float64"}) {
        SCOPED_TRACE(arithmetic);
        const QStringList common{"--size", "161x101", "--arithmetic", arithmetic, "--quiet"};
        const TRun first = Render(QStringList{"vue.qbx", "--output", "a.png"} + common, dir);
        ASSERT_EQ(first.Status, 0) << first.Err.toStdString();
        const TRun second = Render(QStringList{"a.png", "--output", "b.png"} + common, dir);
        ASSERT_EQ(second.Status, 0) << second.Err.toStdString();
        const QImage a(dir + "/a.png"), b(dir + "/b.png");
        ASSERT_FALSE(a.isNull());
        EXPECT_GT(DistinctColors(a), 20);
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.text("Quorbit"), b.text("Quorbit"));
        // The 21-digit bounds are in the same keys; the limit and the rest as in the file.
        EXPECT_TRUE(a.text("Quorbit").contains(QRegularExpression("Gauche=\\s*-0\\.\\d{21}\\s")))
            << a.text("Quorbit").toStdString();
    }
}

TEST(DeepRender, AViewBeyondTheDepthLimitIsRefused)
{
    const QString dir = testenv::NewTempDir();
    TIniFile ini(dir + "/trop.qbx");
    ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, "1e-4100");
    ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey, "2e-4100");
    ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, "1e-4100");
    ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey, "0");
    ASSERT_TRUE(ini.UpdateFile());
    const TRun run = Render({"trop.qbx", "--output", "trop.png", "--quiet"}, dir);
    EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(DepthLimitMessage())) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/trop.png"));
}

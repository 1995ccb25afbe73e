// The render command run as a process, as a user or a script runs it.
#include "base/IniFile.h"
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"
#include "document/Computation.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PlaneMapping.h"
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using testenv::TRun;

// The default program is the binary under test. Callers name another program when that binary has
// to be started through it, as bash does for a file-size limit and script does for a terminal. The
// child inherits the environment of the test process.
TRun RunQuorbit(const QStringList& args, const QString& workDir, int timeoutMs = 120000,
                const QString& program = QStringLiteral(QUORBIT_BINARY))
{
    return testenv::RunProgram(program, args, workDir, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

// Fills Bars from index 0 in the order of the list and leaves the remaining entries as
// ResetColorBarsData set them. The list must fit in Bars, since n is not checked against its size.
TColorBarsData Palette(std::initializer_list<std::pair<int, TColor>> cursors, int maxIter)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    int n = 0;
    for (const auto& [position, color] : cursors)
        data.Bars[n++] = {position, color};
    data.MaxIter = maxIter;
    return data;
}

// The view of the fixture: twice as wide as high, so that a 64 x 48 image must widen it.
constexpr TPlaneWindow FixtureWindow{-1.25L, 0.5L, -0.25L, 0.0L};
// Equals the position of the last cursor of FixturePalette. The report test expects this limit as
// the literal "150", so change both together.
constexpr int FixtureMaxIter = 150;
const TColorBarsData FixturePalette = Palette({{0, RGBColor(0, 0, 0)},
                                               {1, RGBColor(0, 0, 255)},
                                               {40, RGBColor(255, 255, 0)},
                                               {150, RGBColor(255, 0, 0)}},
                                              FixtureMaxIter);
// Its limit, 50, differs from the 150 of the view, so a render with --palette other.pal has to fit
// it to another limit. Its colours at positions 0 and 1 also differ from those of FixturePalette,
// so the two palettes can be told apart in the pixels.
const TColorBarsData FixturePalFile = Palette({{0, RGBColor(10, 10, 10)},
                                               {1, RGBColor(255, 0, 0)},
                                               {25, RGBColor(0, 255, 0)},
                                               {50, RGBColor(0, 0, 255)}},
                                              50);

// What the engine computes, in this process, for a view on an image of the given size.
struct TReference {
    QImage Image;
    // Source of the iteration, inside and square counts that the report test expects the process
    // to print.
    TCalcStatistics Statistics;
};

// Builds the request from values instead of command options, so the result does not depend on how
// the command reads its arguments. The palette goes in with its own MaxIter, which may differ from
// maxIter: FixturePalFile carries 50 beside a limit of 150. Nothing is fitted here; that is left
// to the engine code called below.
TReference EngineImage(TPlaneWindow window, int width, int height, int maxIter, TColorBarsData palette,
                       TArithmetic arithmetic, TScanMode scan, TColouring colouring = coBands)
{
    TComputationRequest request;
    request.Window = window;
    request.Width = width;
    request.Height = height;
    request.MaxIter = maxIter;
    request.Palette = palette;
    request.Arithmetic = arithmetic;
    request.ScanMode = scan;
    request.Colouring = colouring;
    // Stays in scope until the function returns, because the worker is built from the object that
    // Job points to.
    const TComputation computation = BuildComputation(request);
    // Declared before the worker, so it is destroyed after it: the worker holds a pointer to this
    // document.
    TImageCalcDocument doc(width, height);
    auto worker = std::make_unique<TCalculatorThread>(&doc, *computation.Job);
    // Called directly instead of being started as a thread, so the image and the statistics are
    // read once the call has returned.
    worker->Execute();
    return {doc.Image(), doc.Statistics()};
}

// Empty when the two images are the same pixel for pixel, else where they first differ.
std::string ImageDifference(const QImage& written, const QImage& expected)
{
    // QImage is null when the file is absent or cannot be decoded, so callers can pass
    // QImage(path) without checking it first.
    if (written.isNull())
        return "no image";
    // Must come before the pixel loop, which uses the coordinates of one image to read the other.
    if (written.size() != expected.size())
        return "size " + std::to_string(written.width()) + "x" + std::to_string(written.height());
    // The written image alone is converted. The expected one must already be in an opaque format
    // such as RGB32, because pixel() also returns the alpha byte and a different alpha would count
    // as a difference. Callers that load the expected image from a file convert it themselves.
    const QImage a = written.convertToFormat(QImage::Format_RGB32);
    // Goes row by row, so a difference at (3, 0) is reported before one at (0, 1).
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != expected.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

class RenderCommandTest : public ::testing::Test {
protected:
    // Googletest makes a new fixture object for each test, so each starts from its own folder. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        FDir = testenv::NewTempDir();
        // The command refuses an output folder that does not exist, so this one has to be made
        // first. Keeping it apart from the input files lets OutEntries list the results alone.
        ASSERT_TRUE(QDir(FDir).mkdir(QStringLiteral("out")));
        ASSERT_TRUE(WriteParamFile(Path("view.qbx"), FixtureMaxIter, FixtureWindow, FixturePalette));
        ASSERT_TRUE(WritePaletteFile(Path("other.pal"), QStringLiteral("Autre"), FixturePalFile,
                                     FixturePalFile.MaxIter));
    }

    // Absolute path, for what the test itself opens. The command is mostly given names relative to
    // FDir instead, because its messages repeat the name as it was typed.
    QString Path(const char* name) const { return FDir + QLatin1Char('/') + QLatin1String(name); }
    // The child works in FDir, so "view.qbx" and "out/a.png" resolve inside the folder of the
    // test.
    TRun Run(const QStringList& args) const { return RunQuorbit(args, FDir); }
    // Hidden entries are included so that a temporary file left behind shows up. Names come back
    // sorted, which lets tests compare with a literal list. Without QDir::System, FIFOs are not
    // listed; the test that makes them uses its own filter.
    QStringList OutEntries() const
    {
        return QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Set by SetUp and held without a final slash, which Path adds.
    QString FDir;
};

// One run of the command, and beside it the settings the engine must be given to obtain the same
// picture. The expected columns are written out by hand, not derived from Extra.
struct TImageCase {
    const char* Name;
    QStringList Extra; // options beyond --render, --output and --size
    const char* Output;
    int MaxIter;            // expected limit
    bool PalFile;           // expected palette: the .pal file's (else the parameter file's)
    TArithmetic Arithmetic; // expected arithmetic
    TScanMode Scan;
    // Rows that leave this out expect bands.
    TColouring Colouring = coBands;
};

// Renders each case twice, once through the process and once through EngineImage, and compares
// pixels. The outputs are PNG and BMP, which lose nothing; a JPEG could not be compared this way.
TEST_F(RenderCommandTest, WritesTheImageTheEngineComputesForTheSameJob)
{
    // The rows mix "--option value" with "--option=value", so both spellings are exercised. Thread
    // counts appear in Extra but have no expected column, since they must not change the picture.
    const TImageCase cases[] = {
        {"float80, default scan, png",
         {"--arithmetic", "float80"},
         "out/a.png",
         FixtureMaxIter,
         false,
         arFloat80,
         smDefault},
        {"fixed32, recursive, bmp, one thread",
         {"--arithmetic=fixed32", "--scan=recursive", "--threads", "1"},
         "out/b.BMP",
         FixtureMaxIter,
         false,
         arFixed32,
         smRecursive},
        {"float64, progressive, --maxiter fits the file's palette",
         {"--arithmetic", "float64", "--scan", "progressive", "--maxiter", "300"},
         "out/c.png",
         300,
         false,
         arFloat64,
         smProgressive},
        {"--palette fitted to the file's limit, line skipping, 7 threads",
         {"--arithmetic", "fixed16", "--scan", "skiplines", "--palette", "other.pal", "--threads=7"},
         "out/d.png",
         FixtureMaxIter,
         true,
         arFixed16,
         smSkipLines},
        {"automatic choice at a low magnification: fixed point",
         {"--palette", "other.pal", "--maxiter", "90"},
         "out/e.png",
         90,
         true,
         arFixed32,
         smDefault},
        {"continuous colouring, recursive, 3 threads",
         {"--arithmetic", "float80", "--colouring", "continuous", "--scan", "recursive", "--threads", "3"},
         "out/f.png",
         FixtureMaxIter,
         false,
         arFloat80,
         smRecursive,
         coContinuous},
        {"bands asked: the default",
         {"--arithmetic", "fixed32", "--colouring=bands"},
         "out/g.png",
         FixtureMaxIter,
         false,
         arFixed32,
         smDefault},
    };
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run =
            Run(QStringList{"--render", "view.qbx", "--output", c.Output, "--size", "64x48", "--quiet"} +
                c.Extra);
        // A failed ASSERT ends the whole test, not just this case, so the later cases would not
        // run.
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        // With --quiet, a successful run must leave standard error empty, without progress lines.
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        const TReference expected =
            EngineImage(FixtureWindow, 64, 48, c.MaxIter, c.PalFile ? FixturePalFile : FixturePalette,
                        c.Arithmetic, c.Scan, c.Colouring);
        EXPECT_EQ(ImageDifference(QImage(Path(c.Output)), expected.Image), "");
        // The view in the image keeps its colouring.
        const std::optional<TParamFileData> view = ReadParamFileText(QImage(Path(c.Output)).text("Quorbit"));
        // One row writes a BMP, which carries no text, so the stored view is looked for in the PNG
        // files alone.
        if (QString(c.Output).endsWith(".png")) {
            EXPECT_TRUE(view && view->Colouring == c.Colouring);
        }
    }
    // The exact list shows that no temporary file stays behind and that "b.BMP" keeps the case it
    // was asked with. It has to be checked before h.png is written below.
    EXPECT_EQ(OutEntries(), (QStringList{"a.png", "b.BMP", "c.png", "d.png", "e.png", "f.png", "g.png"}));

    // A file of continuous colouring renders so, unless the command asks for bands.
    ASSERT_TRUE(WriteParamFile(Path("continue.qbx"), FixtureMaxIter, FixtureWindow, FixturePalette, nullptr,
                               coContinuous));
    // The empty string stands for leaving the option out, in which case the colouring stored in
    // the file must apply.
    for (const char* colouring : {"", "bands"}) {
        QStringList args{"--render", "continue.qbx", "--output",     "out/h.png", "--size",
                         "64x48",    "--quiet",      "--arithmetic", "float80"};
        if (*colouring)
            args << "--colouring" << colouring;
        const TRun run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        // Without the option the expected picture is the continuous one; with "bands" the command
        // line must win over the file.
        const TReference expected = EngineImage(FixtureWindow, 64, 48, FixtureMaxIter, FixturePalette,
                                                arFloat80, smDefault, *colouring ? coBands : coContinuous);
        EXPECT_EQ(ImageDifference(QImage(Path("out/h.png")), expected.Image), "") << colouring;
    }
}

// A PNG file encoded while the picture is computed (several threads) has the bytes of the one
// encoded after it (one thread), in every scan and with supersampling.
TEST_F(RenderCommandTest, PngFilesAreTheSameWhateverTheThreads)
{
    for (const QStringList& extra :
         {QStringList{"--scan", "default"}, QStringList{"--scan", "skiplines"},
          QStringList{"--scan", "recursive"}, QStringList{"--scan", "progressive"},
          QStringList{"--supersample", "2"}, QStringList{"--png-compression", "0"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        // Holds the file of the one-thread run. It is declared inside the outer loop so that each
        // set of options starts with an empty reference.
        QByteArray first;
        for (const char* threads : {"1", "4"}) {
            // Both runs write the same path, so the second replaces the first file, whose bytes
            // are already held in memory. Size and arithmetic are fixed so that the thread count
            // is the one difference between the two runs.
            const TRun run =
                Run(QStringList{"--render", "view.qbx", "--output", "out/t.png", "--size", "300x220",
                                "--quiet", "--arithmetic", "fixed32", "--threads", threads} +
                    extra);
            ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
            QFile file(Path("out/t.png"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Empty means this is the first round, at one thread: its bytes become the reference.
            // The next round, at four threads, is compared with them.
            if (first.isEmpty())
                first = file.readAll();
            else
                EXPECT_TRUE(file.readAll() == first) << "other bytes at " << threads << " threads";
        }
    }
}

// Takes the expected counts from a run of the engine with the same settings, and checks figures
// that depend on elapsed time by their form alone. The recursive scan is chosen because the report
// has rows about uniform squares.
TEST_F(RenderCommandTest, ReportPrintsTheFiguresOfTheComputation)
{
    const TRun run = Run({"--render", "view.qbx", "--output", "out/r.png", "--size", "64x48", "--scan",
                          "recursive", "--arithmetic", "float64", "--report", "--quiet"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const TCalcStatistics s =
        EngineImage(FixtureWindow, 64, 48, FixtureMaxIter, FixturePalette, arFloat64, smRecursive).Statistics;
    // With no uniform square the square rows would compare zero with zero and prove little, so the
    // test stops here.
    ASSERT_GT(s.UniformSquares, 0); // the view has uniform regions for the square fill

    // Blank lines are dropped, so the indexes below count printed lines only.
    const QStringList lines = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 19 is one title, 13 figures, 4 phase times and the suggested limit. It is an ASSERT because
    // the code below indexes up to lines[18].
    ASSERT_EQ(lines.size(), 19) << run.Out.toStdString();
    EXPECT_EQ(lines[0], "view.qbx: Virgule flottante (64 bits).");
    // label, then the value as the report shows it (null: a value that depends on the time taken)
    const std::pair<QString, QString> rows[] = {
        {"Itérations effectuées:", QString::number(s.TotalIterations)},
        {"Pixels calculés:", "3072"},
        {"Itérations par pixels ...moyenne", QString::number(double(s.TotalIterations) / 3072.0, 'f', 3)},
        {"...limite fixée:", "150"},
        {"Pixels dans M:", QString::number(s.InsideCount)},
        {"", QString::number(double(s.InsideCount) * 100 / 3072.0, 'f', 3) + "%"},
        {"Temps Total:", {}},
        {"Pixels par seconde:", {}},
        {"Itérations par seconde", {}},
        {"Carrés uniformes:", QString::number(s.UniformSquares)},
        {"", QString::number(double(s.SquarePixels) * 100 / 3072.0, 'f', 3) + "%"},
        {"Itérations économisées:", QString::number(s.SquareIterations)},
        {"Temps économisé:", {}},
    };
    // Row i is printed on line i + 1, after the title: the limit, rows[3], is on lines[4]. The
    // 3072 in the rows is 64 x 48 pixels.
    for (int i = 0; i < 13; ++i) {
        const QString& line = lines[i + 1];
        SCOPED_TRACE(line.toStdString());
        // The percentage rows have an empty label, which matches the start of any line; their
        // whole trimmed line is then taken as the value.
        EXPECT_TRUE(line.startsWith(rows[i].first));
        // Tests for null, not for empty: a row written with {} has a null value, and its figure is
        // left unchecked here.
        if (!rows[i].second.isNull()) {
            EXPECT_EQ(line.mid(rows[i].first.size()).trimmed(), rows[i].second);
        }
    }
    // The total time, rows[6], ends as hours, minutes, seconds and milliseconds, for example
    // 00:00:00.012.
    EXPECT_TRUE(lines[7].contains(QRegularExpression(R"(\d\d:\d\d:\d\d\.\d\d\d$)")));
    // The time saved, rows[12], is the last of the 13 figures.
    EXPECT_TRUE(lines[13].endsWith(" s"));
    // Then the time of each phase, in milliseconds.
    const QRegularExpression ms(R"( \d+\.\d ms$)");
    const char* phases[] = {"Préparation:", "Calcul:", "Codage de l'image:", "Écriture de l'image:"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lines[14 + i].startsWith(QString::fromUtf8(phases[i]))) << lines[14 + i].toStdString();
        EXPECT_TRUE(lines[14 + i].contains(ms)) << lines[14 + i].toStdString();
    }
    // One line more after the report's own: the limit the escape counts suggest.
    EXPECT_TRUE(lines[18].startsWith("Limite suggérée:"));
    // 16 is the length of the label "Limite suggérée:". toInt gives 0 for text that is not a
    // number, so the lower bound of 1 below also catches an unreadable value.
    const int suggested = lines[18].mid(16).trimmed().toInt();
    EXPECT_GE(suggested, 1);
    EXPECT_LE(suggested, 150);
}

// One window width, and what the command must choose and print for it when no --arithmetic is
// given.
struct TAutoCase {
    const char* Name;
    Extended Width; // of a 4:3 window around (-0.75, 0.1)
    const char* Title;
    // Whether standard error must hold the warning about the limits of 80 bits; when false it must
    // be empty.
    bool Warning;
};

// Narrows the window around one fixed point and reads the chosen arithmetic from the first line of
// the report. At width 1e-18 the 64 columns are about 1.6e-20 apart, closer than neighbouring
// 80-bit numbers near 0.75 (about 5.4e-20), so plain coordinates could no longer tell columns
// apart.
TEST_F(RenderCommandTest, AutomaticChoiceFollowsTheMagnification)
{
    const TAutoCase cases[] = {
        {"the whole fixture", 1.0L, "Virgule fixe (32 bits)", false},
        {"beyond fixed point", 1e-8L, "Virgule flottante (64 bits)", false},
        {"beyond 64-bit floating point", 1e-13L, "Virgule flottante (80 bits)", false},
        {"beyond 80-bit floating point: Perturbation, silently", 1e-18L, "Perturbation (grande profondeur)",
         false},
    };
    for (const TAutoCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written by hand: such bounds need more digits than the program's own writer keeps.
        TIniFile ini(Path("deep.qbx"));
        // 25 significant digits are more than the 21 an 80-bit number needs to survive a trip
        // through text. At width 1e-18 the left edge is about -0.7500000000000000005, which fewer
        // digits would round to the centre itself.
        auto bound = [](Extended v) {
            char text[64];
            std::snprintf(text, sizeof text, "%.25Lg", v);
            return QString::fromLatin1(text);
        };
        ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey, bound(-0.75L - c.Width / 2));
        ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey, bound(-0.75L + c.Width / 2));
        // Three eighths of the width on either side of 0.1 make the height three quarters of the
        // width, the shape of a 64 x 48 image. Width 1.0 gives 0.475 at the top and -0.275 at the
        // bottom.
        ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey, bound(0.1L + c.Width * 3 / 8));
        ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey, bound(0.1L - c.Width * 3 / 8));
        // The file must be on disk before the child process is started. Each case writes the same
        // four keys of the same file again.
        ASSERT_TRUE(ini.UpdateFile());

        // The file holds the window alone, so the limit comes from the command line. A limit of 20
        // keeps the deep views quick to compute.
        const TRun run = Run({"--render", "deep.qbx", "--output", "out/deep.png", "--size", "64x48",
                              "--maxiter", "20", "--report", "--quiet"});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.startsWith(QStringLiteral("deep.qbx: %1.\n").arg(c.Title)))
            << run.Out.toStdString();
        EXPECT_EQ(run.Err, c.Warning
                               ? QStringLiteral("quorbit: Vous avez atteint les limites de l'arithmétique 80 "
                                                "bits de votre coprocesseur.\nLes images calculées ne sont "
                                                "plus valides (effet de pixelisation).\n")
                               : QString());
        EXPECT_TRUE(QFileInfo::exists(Path("out/deep.png")));
    }
}

// JPEG changes the pixels, so the test compares file sizes and not pictures. Both runs use the
// same view and size and differ in --quality, so quality 5 must give the smaller file. The
// upper-case "high.JPEG" also checks that the case of the extension does not matter.
TEST_F(RenderCommandTest, JpegQualityIsApplied)
{
    const TRun low = Run({"--render", "view.qbx", "--output", "out/low.jpg", "--size", "160x120", "--quality",
                          "5", "--quiet"});
    const TRun high =
        Run({"--render", "view.qbx", "--output", "out/high.JPEG", "--size", "160x120", "--quiet"});
    ASSERT_EQ(low.Status, 0) << low.Err.toStdString();
    ASSERT_EQ(high.Status, 0) << high.Err.toStdString();
    for (const char* name : {"out/low.jpg", "out/high.JPEG"}) {
        QImageReader reader(Path(name));
        EXPECT_EQ(reader.format(), "jpeg") << name;
        EXPECT_EQ(reader.size(), QSize(160, 120)) << name;
    }
    EXPECT_LT(QFileInfo(Path("out/low.jpg")).size(), QFileInfo(Path("out/high.JPEG")).size());
}

TEST_F(RenderCommandTest, ProgressGoesToStandardErrorUnlessQuiet)
{
    const TRun run = Run({"--render", "view.qbx", "--output", "out/p.png", "--size", "64x48"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Nothing but a report or an image asked for belongs on standard output, so a plain render
    // with progress must leave it empty.
    EXPECT_TRUE(run.Out.isEmpty());
    // Not a terminal: plain lines, each tenth once, then the end.
    QStringList lines = run.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the index lines.size() - 2 used below.
    ASSERT_GE(lines.size(), 3) << run.Err.toStdString();
    EXPECT_EQ(lines.first(), "Calcul en cours...   0%");
    EXPECT_EQ(lines[lines.size() - 2], "Calcul en cours... 100%");
    EXPECT_EQ(lines.last(), "Terminé.");
    // removeDuplicates returns how many lines it took out, so 0 means that no progress line was
    // printed twice. It changes the list, so it comes after the checks by position.
    EXPECT_EQ(lines.removeDuplicates(), 0);
    // A carriage return would redraw one line in place, which suits a terminal but not a pipe or a
    // log.
    EXPECT_FALSE(run.Err.contains(QLatin1Char('\r')));
}

// The second command line has --render but no --output, which is otherwise a usage error, so
// --help must take precedence. The strings looked for include option values and file extensions
// besides the options themselves.
TEST_F(RenderCommandTest, HelpDocumentsEveryOption)
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"--render", "view.qbx", "--help"}}) {
        const TRun run = Run(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_TRUE(run.Err.isEmpty());
        for (const char* option :
             {"--render", "--output",  "--size",        "--palette",   "--maxiter", "--arithmetic",
              "--scan",   "--quality", "--supersample", "--threads",   "--report",  "--quiet",
              "--help",   "float80",   "fixed16",       "auto",        "skiplines", "progressive",
              ".bmp",     ".jpg",      ".png",          "--colouring", "continuous"})
            EXPECT_TRUE(run.Out.contains(QLatin1String(option))) << option;
    }
    EXPECT_TRUE(OutEntries().isEmpty());
}

struct TFailureCase {
    const char* Name;
    QStringList Args;
    // 2 for a command line that is wrong in itself, which is followed by the usage; 1 for a
    // correct command that cannot be carried out.
    int Status;
    QString Message; // the whole line on standard error, after "quorbit: "
};

// Prepares one file or folder for each kind of refusal, then checks the status, the exact message
// and the output folder after each run. The messages repeat names as they were given, so the
// arguments are relative to the folder of the test.
TEST_F(RenderCommandTest, EachFailureGivesItsStatusAndOneMessageAndLeavesNoOutput)
{
    // The left and right edges are both -1, so the window has no width. The file is otherwise
    // written like view.qbx, which leaves the window as the reason for refusal.
    ASSERT_TRUE(WriteParamFile(Path("flat.qbx"), 100, {-1, 0.5L, -1, -0.5L}, FixturePalette));
    // An empty regular file. It serves as a "folder" in the output plain/x.png and, copied to
    // plain.jpg, as an image that cannot be decoded.
    QFile notADir(Path("plain"));
    ASSERT_TRUE(notADir.open(QIODevice::WriteOnly));
    notADir.close();
    // A folder with an accepted extension, so the name passes and the refusal has to come from
    // what it is.
    ASSERT_TRUE(QDir(FDir).mkdir(QStringLiteral("folder.qbx")));
    // Stands in the output folder for the whole test, so it is also the one entry expected there
    // after each case.
    ASSERT_TRUE(QDir(FDir).mkpath(QStringLiteral("out/taken.png")));
    // A valid image without the text that holds parameters, so it decodes and is refused for that
    // lack.
    QImage bare(8, 8, QImage::Format_RGB32);
    bare.fill(Qt::blue);
    ASSERT_TRUE(bare.save(Path("bare.png")));
    ASSERT_TRUE(QFile::copy(Path("plain"), Path("plain.jpg")));
    const QStringList view = {"--render", "view.qbx"};
    const QStringList out = {"--output", "out/x.png"};

    // The size rows reach the arithmetic of large images. 8000 x 6000 at --supersample 4 is
    // reported as 32000 x 24000, the size actually computed. 2147483647 squared is about 4.6e18
    // pixels, so at four bytes each the byte count passes the range of a signed 64-bit integer;
    // the run must still end in a message.
    const TFailureCase cases[] = {
        {"missing file", QStringList{"--render", "absent.qbx"} + out, 1, "fichier introuvable : absent.qbx"},
        {"missing palette", view + out + QStringList{"--palette", "absent.pal"}, 1,
         "fichier introuvable : absent.pal"},
        {"a folder for a file", QStringList{"--render", "folder.qbx"} + out, 1,
         "fichier illisible : folder.qbx (c'est un dossier)"},
        {"parameter file extension", QStringList{"--render", "view.qbx.bak"} + out, 2,
         "format de fichier non reconnu : view.qbx.bak (attendu un fichier .qbx, ou une image .png ou "
         ".jpg écrite par quorbit)"},
        {"image without parameters", QStringList{"--render", "bare.png"} + out, 1,
         "l'image bare.png ne contient pas de paramètres Quorbit"},
        {"unreadable image", QStringList{"--render", "plain.jpg"} + out, 1, "image illisible : plain.jpg"},
        {"supersample 1", view + out + QStringList{"--supersample", "1"}, 2,
         "suréchantillonnage invalide : 1 (attendu 2, 3 ou 4)"},
        {"supersample 5", view + out + QStringList{"--supersample=5"}, 2,
         "suréchantillonnage invalide : 5 (attendu 2, 3 ou 4)"},
        {"supersampled too large", view + out + QStringList{"--size", "8000x6000", "--supersample", "4"}, 1,
         "Image trop grande (32000 x 24000 pixels) : la mémoire ne suffit pas."},
        {"palette extension", view + out + QStringList{"--palette", "view.qbx"}, 2,
         "format de palette non reconnu : view.qbx (attendu un fichier .pal)"},
        {"output extension", view + QStringList{"--output", "out/x.gif"}, 2,
         "format d'image non reconnu : out/x.gif (attendu .bmp, .jpg, .jpeg ou .png, ou .mp4, .webm ou .mkv "
         "pour une vidéo, ou l'option --format)"},
        {"unknown option", view + out + QStringList{"--x"}, 2, "option inconnue : --x"},
        {"stray argument", view + out + QStringList{"more"}, 2, "argument inattendu : more"},
        {"missing value", view + out + QStringList{"--size"}, 2, "l'option --size attend une valeur"},
        {"option for a value", view + QStringList{"--output", "--quiet"}, 2,
         "l'option --output attend une valeur"},
        {"no --output", view, 2, "fichier de sortie manquant (--output IMAGE)"},
        {"no --render", out, 2, "fichier paramètre manquant (--render FICHIER.qbx)"},
        {"size 0x5", view + out + QStringList{"--size", "0x5"}, 2,
         "taille invalide : 0x5 (attendu LARGEURxHAUTEUR)"},
        {"size 1x5", view + out + QStringList{"--size", "1x5"}, 2,
         "taille invalide : 1x5 (attendu LARGEURxHAUTEUR)"},
        {"size 640", view + out + QStringList{"--size=640"}, 2,
         "taille invalide : 640 (attendu LARGEURxHAUTEUR)"},
        {"size -4x4", view + out + QStringList{"--size=-4x4"}, 2,
         "taille invalide : -4x4 (attendu LARGEURxHAUTEUR)"},
        {"quality 0", view + out + QStringList{"--quality", "0"}, 2,
         "qualité invalide : 0 (attendu un entier de 1 à 100)"},
        {"quality 101", view + out + QStringList{"--quality", "101"}, 2,
         "qualité invalide : 101 (attendu un entier de 1 à 100)"},
        {"threads 0", view + out + QStringList{"--threads", "0"}, 2,
         "nombre de threads invalide : 0 (attendu un entier de 1 à 256)"},
        {"threads 300", view + out + QStringList{"--threads=300"}, 2,
         "nombre de threads invalide : 300 (attendu un entier de 1 à 256)"},
        {"maxiter 70000", view + out + QStringList{"--maxiter", "70000"}, 2,
         "nombre d'itérations invalide : 70000 (attendu un entier de 1 à 65535)"},
        {"arithmetic", view + out + QStringList{"--arithmetic", "float128"}, 2,
         "arithmétique inconnue : float128 (attendu float80, float64, float32, fixed32, fixed16, "
         "perturbation "
         "ou auto)"},
        {"scan", view + out + QStringList{"--scan", "spiral"}, 2,
         "mode de balayage inconnu : spiral (attendu default, skiplines, recursive ou progressive)"},
        {"colouring", view + out + QStringList{"--colouring", "smooth"}, 2,
         "coloration inconnue : smooth (attendu continuous ou bands)"},
        {"flag with a value", view + out + QStringList{"--quiet=1"}, 2,
         "l'option --quiet ne prend pas de valeur"},
        {"too large", view + out + QStringList{"--size", "100000x100000"}, 1,
         "Image trop grande (100000 x 100000 pixels) : la mémoire ne suffit pas."},
        {"largest size", view + out + QStringList{"--size", "2147483647x2147483647"}, 1,
         "Image trop grande (2147483647 x 2147483647 pixels) : la mémoire ne suffit pas."},
        {"missing output folder", view + QStringList{"--output", "out/absent/x.png"}, 1,
         "dossier de sortie introuvable : out/absent"},
        {"a file for a folder", view + QStringList{"--output", "plain/x.png"}, 1,
         "dossier de sortie introuvable : plain"},
        {"output is a folder", view + QStringList{"--output", "out/taken.png"}, 1,
         "la sortie est un dossier : out/taken.png"},
        {"degenerate window", QStringList{"--render", "flat.qbx"} + out, 1,
         "fenêtre du plan invalide dans flat.qbx : les bords opposés doivent être des nombres différents"},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        // A usage error is followed by the usage.
        const QString message = run.Err.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        // The line end is put back after section() cuts it off, so message.size() below is exactly
        // where the rest of standard error begins.
        EXPECT_EQ(message, QStringLiteral("quorbit: ") + c.Message + QLatin1Char('\n'));
        // A usage error continues with the usage text; with status 1 the message must be the whole
        // of standard error.
        if (c.Status == 2)
            EXPECT_TRUE(run.Err.mid(message.size()).startsWith("Utilisation : quorbit"))
                << run.Err.toStdString();
        else
            EXPECT_EQ(run.Err, message);
        EXPECT_TRUE(run.Out.isEmpty());
        // Neither the requested image nor a temporary file may appear, and the folder taken.png
        // must still be there.
        EXPECT_EQ(OutEntries(), QStringList{"taken.png"});
    }
}

// Inputs that are no regular files, or are too large, are refused at once (a FIFO is not waited
// on); an output name that holds anything but a regular file is refused and left as it was.
TEST_F(RenderCommandTest, HostileInputsAndOutputsAreRefusedAndLeftAlone)
{
    // Creates a FIFO and returns true on success. No process opens its other end, so a plain open
    // for reading would block.
    auto fifo = [&](const char* name) {
        return ::mkfifo(QFile::encodeName(Path(name)).constData(), 0600) == 0;
    };
    ASSERT_TRUE(fifo("pipe.qbx"));
    ASSERT_TRUE(fifo("pipe.pal"));
    ASSERT_TRUE(fifo("pipe.png"));
    ASSERT_TRUE(fifo("out/pipe.png"));
    // Lies outside "out", so that the link out/link.jpg leads from the output folder to a FIFO
    // elsewhere.
    ASSERT_TRUE(fifo("elsewhere"));
    // Reading /dev/zero has no end, so a reader that did not look at the file type first would not
    // finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.qbx")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.pal")));
    ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("out/link.jpg")));
    QFile big(Path("big.qbx"));
    // Just over the limit of 16 named in the expected message. resize sets the length without
    // writing 17 MiB of data.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(17 * 1024 * 1024)); // sparse
    big.close();
    // A device node of our own (root only): a null device in the test's folder.
    const bool root = geteuid() == 0;
    if (root) {
        // mknod for a device node normally needs root rights, hence the condition around it. A
        // private node is used so that a wrong write or replacement would not touch the one in
        // /dev.
        ASSERT_EQ(::mknod(QFile::encodeName(Path("device")).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        ASSERT_TRUE(QFile::link(Path("device"), Path("out/device.png")));
    }
    const QStringList out = {"--output", "out/x.png"};

    const TFailureCase cases[] = {
        {"FIFO", QStringList{"--render", "pipe.qbx"} + out, 1,
         "fichier illisible : pipe.qbx (ce n'est pas un fichier ordinaire)"},
        {"FIFO for an image with parameters", QStringList{"--render", "pipe.png"} + out, 1,
         "fichier illisible : pipe.png (ce n'est pas un fichier ordinaire)"},
        {"link to /dev/zero", QStringList{"--render", "zero.qbx"} + out, 1,
         "fichier illisible : zero.qbx (ce n'est pas un fichier ordinaire)"},
        {"FIFO palette", QStringList{"--render", "view.qbx", "--palette", "pipe.pal"} + out, 1,
         "fichier illisible : pipe.pal (ce n'est pas un fichier ordinaire)"},
        {"palette linked to /dev/zero", QStringList{"--render", "view.qbx", "--palette", "zero.pal"} + out, 1,
         "fichier illisible : zero.pal (ce n'est pas un fichier ordinaire)"},
        {"17 MiB", QStringList{"--render", "big.qbx"} + out, 1,
         "fichier illisible : big.qbx (il dépasse la limite de 16 Mo)"},
        {"output FIFO", QStringList{"--render", "view.qbx", "--output", "out/pipe.png"}, 1,
         "la sortie n'est pas un fichier ordinaire : out/pipe.png"},
        {"output linked to a FIFO", QStringList{"--render", "view.qbx", "--output", "out/link.jpg"}, 1,
         "la sortie n'est pas un fichier ordinaire : out/link.jpg"},
        {"output linked to a device", QStringList{"--render", "view.qbx", "--output", "out/device.png"}, 1,
         "la sortie n'est pas un fichier ordinaire : out/device.png"},
    };
    for (const TFailureCase& c : cases) {
        // Without root the link out/device.png was not made. The run would then find a free name
        // and write an ordinary image, so the case is left out.
        if (!root && c.Args.contains(QStringLiteral("out/device.png")))
            continue;
        SCOPED_TRACE(c.Name);
        // 30 seconds in place of the usual two minutes, so that a run stuck on a FIFO is given up
        // sooner.
        const TRun run = RunQuorbit(c.Args, FDir, 30000);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Err, QStringLiteral("quorbit: ") + c.Message + QLatin1Char('\n'));
        const QStringList expected =
            root ? QStringList{"device.png", "link.jpg", "pipe.png"} : QStringList{"link.jpg", "pipe.png"};
        // Lists the folder itself because OutEntries leaves out QDir::System, the filter that
        // shows FIFOs and other special files. The device link is expected when the test runs as
        // root.
        EXPECT_EQ(QDir(Path("out"))
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  expected);
    }
    struct stat st {};
    // lstat looks at the name itself, so a FIFO replaced by a link would also be noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(Path("out/pipe.png")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // stat follows the link, so this fails if link.jpg now leads to, or has become, a regular
    // file.
    ASSERT_EQ(::stat(QFile::encodeName(Path("out/link.jpg")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (root) {
        ASSERT_EQ(::stat(QFile::encodeName(Path("out/device.png")).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// A file whose lines end with CR alone reads as the same parameters as with CR LF.
TEST_F(RenderCommandTest, ParameterFileWithCrLineEndsGivesTheSameImage)
{
    QByteArray bytes = testenv::ReadBytes(Path("view.qbx"));
    // Makes sure that there is something to replace: with no CR LF in the file, both runs would
    // read the same bytes and the test would pass without proving anything.
    ASSERT_TRUE(bytes.contains("\r\n"));
    testenv::WriteBytes(Path("cr.qbx"), bytes.replace("\r\n", "\r"));
    const TRun crlf = Run({"--render", "view.qbx", "--output", "out/crlf.png", "--size", "64x48", "--quiet"});
    const TRun cr = Run({"--render", "cr.qbx", "--output", "out/cr.png", "--size", "64x48", "--quiet"});
    ASSERT_EQ(crlf.Status, 0) << crlf.Err.toStdString();
    ASSERT_EQ(cr.Status, 0) << cr.Err.toStdString();
    // ImageDifference converts its first argument but not the expected image, so the conversion is
    // done here.
    const QImage expected = QImage(Path("out/crlf.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(ImageDifference(QImage(Path("out/cr.png")), expected), "");
}

// A write the system refuses (here the file-size limit of the process) says in French which
// image or video could not be written and why, and leaves nothing.
TEST_F(RenderCommandTest, FailedImageWriteSaysWhatFailed)
{
    const QStringList video = {"--zoom-to", "0,0,2", "--frames", "8"};
    // The last column is the whole of standard error. The video message has the reason in brackets
    // where the image messages have it after a colon.
    struct {
        const char* Output;
        QStringList Args;
        const char* Err;
    } const cases[] = {
        {"out/x.png",
         {},
         "quorbit: impossible d'écrire l'image out/x.png : fichier trop grand pour le système\n"},
        {"out/x.jpg",
         {},
         "quorbit: impossible d'écrire l'image out/x.jpg : fichier trop grand pour le système\n"},
        {"out/x.mp4", video,
         "quorbit: impossible d'écrire la vidéo out/x.mp4 (fichier trop grand pour le système)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        // By default the signal XFSZ kills a process that passes its file-size limit. Ignoring it
        // makes the write fail with an error instead, and an ignored signal stays ignored across
        // exec. In bash, ulimit -f 1 allows 1024 bytes. exec then replaces the shell, so the exit
        // status is that of the program itself.
        const QString script = QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"");
        // After -c and the script, bash takes the next argument as $0, here the binary, and the
        // rest as $@. The 400x300 output must be larger than 1024 bytes for the limit to act.
        // Standard error goes through a pipe, to which that limit does not apply.
        const TRun run =
            RunQuorbit(QStringList{QStringLiteral("-c"), script, QStringLiteral(QUORBIT_BINARY), "--render",
                                   "view.qbx", "--output", c.Output, "--size", "400x300", "--quiet"} +
                           c.Args,
                       FDir, 120000, QStringLiteral("/bin/bash"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, QString::fromUtf8(c.Err));
        EXPECT_TRUE(OutEntries().isEmpty()) << OutEntries().join(' ').toStdString();
    }
}

TEST_F(RenderCommandTest, UnwritableOutputIsRefusedBeforeComputing)
{
    // The execute right is kept so that the folder can still be entered and its entries examined;
    // without it the command would fail for another reason.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions writable = readOnly | QFile::WriteOwner;
    QFile::setPermissions(Path("out"), readOnly);
    QFile probe(Path("out/probe"));
    // File permissions do not bind root, so the test tries a real write in the read-only folder
    // instead of looking at the user's identity.
    const bool privileged = probe.open(QIODevice::WriteOnly); // such a user writes anywhere
    probe.remove();
    // Restored before the possible skip, so that the folder is not left read-only when the test
    // ends early.
    QFile::setPermissions(Path("out"), writable);
    if (privileged)
        GTEST_SKIP() << "permissions do not stop this user";

    QFile old(Path("out/old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile::setPermissions(Path("out/old.png"), QFile::ReadOwner);
    // Run without --quiet on purpose: standard error must then hold the message alone, and a
    // single progress line would show that the computation had begun.
    const TRun protectedFile = Run({"--render", "view.qbx", "--output", "out/old.png"});
    EXPECT_EQ(protectedFile.Status, 1);
    EXPECT_EQ(protectedFile.Err, "quorbit: fichier de sortie protégé en écriture : out/old.png\n");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content must survive, so the file may not be truncated before the refusal.
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    // Deleting needs write access to the folder, so it is done before "out" is made read-only
    // again.
    ASSERT_TRUE(old.remove());

    QFile::setPermissions(Path("out"), readOnly);
    const TRun protectedFolder = Run({"--render", "view.qbx", "--output", "out/x.png"});
    // Given back before the checks, so that the folder is writable again whatever they find.
    QFile::setPermissions(Path("out"), writable);
    EXPECT_EQ(protectedFolder.Status, 1);
    EXPECT_EQ(protectedFolder.Err, "quorbit: dossier de sortie protégé en écriture : out\n");
    EXPECT_TRUE(OutEntries().isEmpty());
}

// The picture n times smaller: each pixel the rounded average of its n x n block.
QImage Averaged(const QImage& big, int n)
{
    // Integer division drops any columns or rows beyond a multiple of n; the callers pass 40n x
    // 30n, where nothing is lost.
    QImage small(big.width() / n, big.height() / n, QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const QRgb c = big.pixel(x * n + i, y * n + j);
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                }
            const int k = n * n;
            // Adding half the divisor turns the truncating division into rounding. For n = 2,
            // values of 10, 11, 11 and 11 sum to 43 and (43 + 2) / 4 gives 11, where 43 / 4 would
            // give 10. An exact half goes up: a sum of 42 also gives 11.
            small.setPixel(x, y, qRgb((sum[0] + k / 2) / k, (sum[1] + k / 2) / k, (sum[2] + k / 2) / k));
        }
    return small;
}

// Compares --supersample n with a plain render n times larger, reduced by Averaged. The average is
// taken over final colours, not over iteration counts. Both renders have the same 4:3 shape, so
// they cover the same part of the plane.
TEST_F(RenderCommandTest, SupersampledRenderIsTheAverageOfTheRenderNTimesLarger)
{
    for (const int n : {2, 3}) {
        for (const char* scan : {"default", "recursive"}) {
            SCOPED_TRACE(std::to_string(n) + " " + scan);
            // Gives names such as "2default" and "3recursive", so that the four combinations do
            // not overwrite one another.
            const QString tag = QString::number(n) + QLatin1String(scan);
            const TRun big =
                Run({"--render", "view.qbx", "--output", "out/big" + tag + ".png", "--size",
                     QStringLiteral("%1x%2").arg(40 * n).arg(30 * n), "--scan", scan, "--quiet"});
            ASSERT_EQ(big.Status, 0) << big.Err.toStdString();
            const TRun super = Run({"--render", "view.qbx", "--output", "out/super" + tag + ".png", "--size",
                                    "40x30", "--supersample", QString::number(n), "--scan", scan, "--quiet"});
            ASSERT_EQ(super.Status, 0) << super.Err.toStdString();
            const QImage bigImage =
                QImage(Path("out/big") + tag + ".png").convertToFormat(QImage::Format_RGB32);
            const QImage written(Path("out/super") + tag + ".png");
            // --size is the size of the file written, not of the larger picture computed on the
            // way.
            EXPECT_EQ(written.size(), QSize(40, 30));
            EXPECT_EQ(ImageDifference(written, Averaged(bigImage, n)), "");
        }
    }
}

// Works in two steps: first the text stored in the images is read and compared with the settings
// in use, then the images themselves are given to --render and must lead back to the same picture.
TEST_F(RenderCommandTest, ImagesCarryTheirParametersAndRenderBackToTheSameImage)
{
    // The parameters in use: --maxiter and --palette replace the file's, the palette fitted.
    const QStringList options = {"--size", "64x48", "--palette", "other.pal", "--maxiter", "120", "--quiet"};
    ASSERT_EQ(Run(QStringList{"--render", "view.qbx", "--output", "out/a.png"} + options).Status, 0);
    ASSERT_EQ(Run(QStringList{"--render", "view.qbx", "--output", "out/a.jpg"} + options).Status, 0);
    ASSERT_EQ(Run(QStringList{"--render", "view.qbx", "--output", "out/a.bmp"} + options).Status, 0);

    // The expected palette is rebuilt here: the one of other.pal, made for a limit of 50, is
    // fitted to the 120 of the command line. MaxIter is then set as well, since the comparison
    // below covers the whole palette data.
    TColorBarsData fitted = FixturePalFile;
    FitColorBarsData(fitted, 120, true);
    fitted.MaxIter = 120;
    for (const char* name : {"out/a.png", "out/a.jpg"}) {
        SCOPED_TRACE(name);
        QImageReader reader(Path(name));
        const QImage image = reader.read();
        const QString text = image.text(QStringLiteral("Quorbit"));
        // The text has the layout of a parameter file, CR LF line ends included, and its limit is
        // that of --maxiter, not the 150 of view.qbx.
        EXPECT_TRUE(text.startsWith("[Calcul]\r\nMaxIter=120\r\n")) << text.toStdString();
        const std::optional<TParamFileData> params = ReadParamFileText(text);
        ASSERT_TRUE(params.has_value());
        EXPECT_EQ(params->MaxIter, 120);
        // Compared with the window read back from view.qbx and not with the constant, so that both
        // sides have gone through the text form of a number.
        EXPECT_EQ(params->Window, ReadParamFile(Path("view.qbx")).Window); // the file's view
        EXPECT_EQ(params->Palette, fitted);
    }

    // Each image stands for its parameter file: the same view, limit and palette again.
    const QStringList size = {"--size", "64x48", "--quiet"};
    // No --palette or --maxiter this time: both must come from the image.
    ASSERT_EQ(Run(QStringList{"--render", "out/a.png", "--output", "out/b.png"} + size).Status, 0);
    ASSERT_EQ(Run(QStringList{"--render", "out/a.jpg", "--output", "out/c.png"} + size).Status, 0);
    const QImage first(Path("out/a.png"));
    EXPECT_EQ(ImageDifference(QImage(Path("out/b.png")), first.convertToFormat(QImage::Format_RGB32)), "");
    // The JPEG's own pixels are inexact, but its text is not. Rendering from that text must give
    // the picture of a.png exactly.
    EXPECT_EQ(ImageDifference(QImage(Path("out/c.png")), first.convertToFormat(QImage::Format_RGB32)), "");
    // Equal bytes, not just equal pixels, so the parameters stored in the second generation are
    // the same text as in the first.
    EXPECT_EQ(testenv::ReadBytes(Path("out/b.png")), testenv::ReadBytes(Path("out/a.png")));
    // A BMP carries no text.
    EXPECT_TRUE(QImage(Path("out/a.bmp")).textKeys().isEmpty());
}

} // namespace

// The raw bytes of standard output (an image written to "-").
static QByteArray RunForBytes(const QStringList& args, const QString& workDir, int* status)
{
    // QProcess is used directly because TRun gives its output as text, and decoding would alter
    // the bytes of an image.
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(QUORBIT_BINARY), args);
    *status = -1;
    // The status stays at -1 when the program does not start, crashes or passes two minutes, so
    // callers can tell these from an exit code.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        *status = process.exitCode();
    return process.readAllStandardOutput();
}

TEST_F(RenderCommandTest, StandardOutputGetsTheBytesOfTheImageFile)
{
    const QStringList view = {"--render", "view.qbx", "--size", "64x48", "--quiet"};
    // A pair of runs that must give the same bytes, one to standard output and one to a file.
    struct TCase {
        const char* Name;
        QStringList StdoutArgs;
        const char* File; // the same image written to a file
        QStringList FileArgs;
        // The first bytes of the format. Comparing the two outputs would not notice if both had
        // the same wrong format; this does.
        const char* Magic;
    };
    // The signatures are passed as C strings, which works because none of them contains a zero
    // byte. The CR LF inside the PNG one would also reveal a change of line ends on the way out.
    const TCase cases[] = {
        {"PNG by default", {"--output", "-"}, "out/a.png", {}, "\x89PNG\r\n\x1a\n"},
        {"--format bmp", {"--output", "-", "--format", "bmp"}, "out/b.bmp", {}, "BM"},
        {"--format jpeg",
         {"--output=-", "--format=jpeg", "--quality", "60"},
         "out/c.jpg",
         {"--quality", "60"},
         "\xff\xd8\xff"},
        // --format wins over an extension, and names an output without one.
        {"--format png, no extension", {"--output", "-"}, "out/d", {"--format", "png"}, "\x89PNG\r\n\x1a\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int status = 0;
        const QByteArray piped = RunForBytes(view + c.StdoutArgs, FDir, &status);
        ASSERT_EQ(status, 0);
        const TRun file = Run(view + QStringList{"--output", c.File} + c.FileArgs);
        ASSERT_EQ(file.Status, 0) << file.Err.toStdString();
        EXPECT_TRUE(piped.startsWith(c.Magic));
        // Equality of the whole content also covers stray text: a message printed on standard
        // output would break it.
        EXPECT_EQ(piped, testenv::ReadBytes(Path(c.File)));
    }
    // Only the images asked for to a file are there: nothing is named "-".
    EXPECT_EQ(OutEntries(), (QStringList{"a.png", "b.bmp", "c.jpg", "d"}));
}

// PNG compression loses nothing, so levels 0, 1 and 9 must decode to the same picture while the
// file size goes down. Level 0 stores the data uncompressed, which makes it the largest.
TEST_F(RenderCommandTest, PngCompressionLevelChangesTheSizeNotThePicture)
{
    const QStringList view = {"--render", "view.qbx", "--size", "96x72", "--quiet"};
    for (const char* level : {"0", "1", "9"}) {
        const TRun run = Run(view + QStringList{"--output", QStringLiteral("out/z%1.png").arg(level),
                                                "--png-compression", level});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    }
    ASSERT_EQ(Run(view + QStringList{"--output", "out/default.png"}).Status, 0);
    const QImage reference = QImage(Path("out/z0.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    for (const char* name : {"out/z1.png", "out/z9.png", "out/default.png"})
        EXPECT_EQ(ImageDifference(QImage(Path(name)), reference), "") << name;
    const qint64 stored = QFileInfo(Path("out/z0.png")).size();
    const qint64 fast = QFileInfo(Path("out/z1.png")).size();
    const qint64 best = QFileInfo(Path("out/z9.png")).size();
    EXPECT_GT(stored, fast);
    // Not strict: on a small picture the highest level may gain nothing over the fast one.
    EXPECT_GE(fast, best);
    // The default is the fast level.
    EXPECT_EQ(testenv::ReadBytes(Path("out/default.png")), testenv::ReadBytes(Path("out/z1.png")));
}

// Takes the text report as the reference for the JSON one. They come from two separate runs, so
// the counts can be compared with each other, but timed figures are checked only for agreement
// within the JSON.
TEST_F(RenderCommandTest, JsonReportGivesTheFiguresOfTheTextReport)
{
    const QStringList args = {"--render", "view.qbx",  "--output",     "out/r.png", "--size", "64x48",
                              "--scan",   "recursive", "--arithmetic", "float64",   "--quiet"};
    const TRun text = Run(args + QStringList{"--report"});
    const TRun json = Run(args + QStringList{"--report-format", "json"});
    ASSERT_EQ(text.Status, 0) << text.Err.toStdString();
    ASSERT_EQ(json.Status, 0) << json.Err.toStdString();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(json.Out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Out.toStdString();

    // The text report's value of a caption.
    auto value = [&](const QString& caption, int skip = 0) {
        const QStringList lines = text.Out.split(QLatin1Char('\n'));
        // indexOf with a regular expression matches whole strings, so ".*" has to cover the rest
        // of the line after the caption.
        const qsizetype at =
            lines.indexOf(QRegularExpression("^" + QRegularExpression::escape(caption) + ".*"));
        // Values begin after column 34, so cutting there also removes the rest of a longer label,
        // such as "...moyenne". skip = 1 reads the next line, for a percentage printed without a
        // label. A caption that is not found gives an empty string, which the ASSERT below
        // catches.
        return at < 0 ? QString() : lines.value(at + skip).mid(34).trimmed();
    };
    auto number = [](QString v) { return v.remove(QLatin1Char('%')).remove(" s").remove(" ms").toDouble(); };
    EXPECT_EQ(o["file"].toString(), "view.qbx");
    EXPECT_EQ(o["arithmetic"].toString(), "float64");
    // The title line ends with a full stop that the JSON name does not have.
    EXPECT_EQ(o["arithmetic_name"].toString() + ".", text.Out.section('\n', 0, 0).section(": ", 1));
    EXPECT_EQ(o["width"].toInt(), 64);
    EXPECT_EQ(o["height"].toInt(), 48);
    // Figures that do not depend on the time taken: the same in both.
    const std::pair<const char*, QString> same[] = {
        {"iterations", value("Itérations effectuées:")},
        {"pixels", value("Pixels calculés:")},
        {"iterations_per_pixel", value("Itérations par pixels")},
        {"max_iterations", value("...limite fixée:")},
        {"pixels_in_set", value("Pixels dans M:")},
        {"percent_in_set", value("Pixels dans M:", 1)},
        {"uniform_squares", value("Carrés uniformes:")},
        {"percent_uniform", value("Carrés uniformes:", 1)},
        {"iterations_saved", value("Itérations économisées:")},
    };
    for (const auto& [name, shown] : same) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(shown.isEmpty());
        // The text shows three decimals, so a correctly rounded value is at most 0.0005 from the
        // exact one. For the counts this amounts to equality.
        EXPECT_NEAR(o[name].toDouble(), number(shown), 0.0005);
    }
    // Ensures that the square figures compared above were not simply zero on both sides.
    EXPECT_GT(o["uniform_squares"].toDouble(), 0);
    // The timed figures hang together as the text's do.
    // (A computation too short to measure counts one second.)
    const double totalMs = o["total_ms"].toDouble();
    // Repeats the report's rule for a total of zero, which also avoids a division by zero. A total
    // of 12 ms gives 0.012 s, so 3072 pixels make 256000 per second, with a tolerance of 0.256 on
    // the next line.
    const double seconds = totalMs == 0 ? 1.0 : totalMs / 1000;
    EXPECT_NEAR(o["pixels_per_second"].toDouble(), 3072 / seconds, 1e-6 * 3072 / seconds);
    const QJsonObject phases = o["phases"].toObject();
    for (const char* phase : {"setup_ms", "computation_ms", "encoding_ms", "writing_ms"}) {
        // A missing key would convert to 0 and pass the check for a value of at least 0, so the
        // type is tested as well.
        EXPECT_TRUE(phases[phase].isDouble()) << phase;
        EXPECT_GE(phases[phase].toDouble(), 0) << phase;
    }
    EXPECT_TRUE(o["time_saved_ms"].isDouble());
    EXPECT_TRUE(o["iterations_per_second"].isDouble());
}

TEST_F(RenderCommandTest, AnImageIsNotPouredIntoATerminal)
{
    // The command with its standard output on a pseudo-terminal, through script(1).
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // The tool belongs to the system and not to this project, so its absence skips the test
    // instead of failing it.
    if (script.isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    // script hands this string to a shell, so the quotes keep a binary path with spaces in one
    // piece.
    const QString command =
        QStringLiteral("'%1' --render view.qbx --output - --size 8x8 --quiet").arg(QUORBIT_BINARY);
    // -q drops script's own messages, -e makes it return the exit status of the command, and -c
    // gives the command. The transcript goes to /dev/null.
    const TRun run = RunQuorbit({"-qec", command, "/dev/null"}, FDir, 120000, script);
    EXPECT_EQ(run.Status, 1);
    // On a pseudo-terminal both output streams of the command arrive together, so the message is
    // found in Out. contains is used because a terminal also changes line ends.
    EXPECT_TRUE(run.Out.contains("quorbit: la sortie standard est un terminal")) << run.Out.toStdString();
    // These letters are part of the signature at the start of a PNG file, so their absence shows
    // that no image was sent.
    EXPECT_FALSE(run.Out.contains("PNG"));
}

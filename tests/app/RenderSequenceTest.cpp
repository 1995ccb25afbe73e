// Zoom sequences and posters in pieces: the frames' windows, the files a sequence writes, the
// videos, and tiles merged back into the whole render.
#include "app/TileMerge.h"
#include "app/ZoomPath.h"
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"
#include "document/DeepView.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using testenv::TRun;

// The child gets this process's environment as it stands at the call, so a variable set with
// qputenv before the call reaches the command. workDir is its current folder, which lets tests
// pass bare names such as from.qbx.
TRun RunQuorbit(const QStringList& args, const QString& workDir)
{
    return testenv::RunProgram(QStringLiteral(QUORBIT_BINARY), args, workDir,
                               QProcessEnvironment::systemEnvironment(), 180000);
}

// Empty when both images are there and the same pixel for pixel, else what differs.
std::string Difference(const QString& a, const QString& b)
{
    // Both images go to one format so that only colours are compared: an indexed image and a
    // true-colour one with the same pixels count as equal, and alpha is ignored.
    const QImage x = QImage(a).convertToFormat(QImage::Format_RGB32);
    const QImage y = QImage(b).convertToFormat(QImage::Format_RGB32);
    // QImage is null for a file that is absent or unreadable. Without this check two missing files
    // would both be 0 x 0 and would pass as equal. When both are missing, a is the one named.
    if (x.isNull() || y.isNull())
        return "missing " + (x.isNull() ? a : b).toStdString();
    // The sizes must agree before the loop, which takes its bounds from x and reads y at the same
    // coordinates.
    if (x.size() != y.size())
        return "sizes differ";
    // The scan goes row by row and stops at the first pixel that differs, reported as (column,
    // row).
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if (x.pixel(c, r) != y.pixel(c, r))
                return "pixel (" + std::to_string(c) + ", " + std::to_string(r) + ")";
    return {};
}

// A palette of four bars at 0, 1, 20 and maxIter. The positions rise only if maxIter is above 20,
// which holds for the limits used here (80, 300 and 3000).
TColorBarsData FixturePalette(int maxIter)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    data.Bars[0] = {0, RGBColor(0, 0, 0)};
    data.Bars[1] = {1, RGBColor(0, 0, 255)};
    data.Bars[2] = {20, RGBColor(255, 255, 0)};
    data.Bars[3] = {maxIter, RGBColor(255, 0, 0)};
    data.MaxIter = maxIter;
    return data;
}

// A view about 8e-(d+1) wide beside c = i: its 80-bit bounds are all 0 and 1 once d > 19.
void WriteDeepView(const QString& path, int d, int maxIter)
{
    // With d = 2 the bounds are Left 0.001, Top 1.006, Right 0.009 and Bottom 0.994: 0.008 wide
    // and 0.012 high, centred at height 1. The point i itself, at abscissa 0, lies just outside
    // the left edge.
    const QString zeros(d, QLatin1Char('0'));
    const std::optional<TPreciseWindow> w = ParseDeepWindow("0." + zeros + "1", "1." + zeros + "6",
                                                            "0." + zeros + "9", "0." + QString(d, '9') + "4");
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the test that called it. Here it also keeps the lines below from dereferencing an empty
    // optional.
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->IsDeep());
    // The file gets the window twice: rounded to 80 bits, and with its full digits through the
    // last argument. Once Top and Bottom both round to 1, the height survives only in the second.
    // The limit is stored in 16 bits, so maxIter must stay within 65535.
    ASSERT_TRUE(WriteParamFile(path, std::uint16_t(maxIter), w->Nearest(), FixturePalette(maxIter), &*w));
}

// Gives each test its own temporary folder with two views, a palette file and an empty folder out.
// Commands run inside that folder, so their arguments use relative names, while the checks on the
// results go through Path. Most tests write only their results into out, so that its listing shows
// exactly what a command left behind.
class RenderSequenceTest : public ::testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
    // files without checking them again.
    void SetUp() override
    {
        FDir = testenv::NewTempDir();
        ASSERT_TRUE(QDir(FDir).mkdir(QStringLiteral("out")));
        // From the whole set down to a place on the edge, at another centre and limit.
        ASSERT_TRUE(WriteParamFile(Path("from.qbx"), 80, {-2.0L, 1.2L, 1.0L, -1.2L}, FixturePalette(80)));
        // This window is 0.004 by 0.003, the 4:3 shape of a 48 x 36 image, while from.qbx is 3 by
        // 2.4, which is 5:4. The two ends therefore differ in shape as well as in centre, width
        // and limit.
        ASSERT_TRUE(
            WriteParamFile(Path("to.qbx"), 300, {-0.7480L, 0.1020L, -0.7440L, 0.0990L}, FixturePalette(300)));
        ASSERT_TRUE(WritePaletteFile(Path("p.pal"), QStringLiteral("p"), FixturePalette(80), 80));
    }

    QString Path(const QString& name) const { return FDir + QLatin1Char('/') + name; }
    TRun Run(const QStringList& args) const { return RunQuorbit(args, FDir); }
    // Hidden entries are listed too, so a temporary file left behind by a command makes a
    // comparison fail even if its name starts with a dot. The names come sorted, whatever order
    // the files were written in.
    QStringList Entries(const QString& dir) const
    {
        return QDir(Path(dir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The --frames given here is the count of the whole sequence. Tests that want a part of it
    // append a second --frames holding a range such as 3-4, which is read against this count.
    QStringList Sequence(int frames, const QString& output) const
    {
        return {"--render", "from.qbx", "--zoom-to", "to.qbx", "--frames", QString::number(frames),
                "--size",   "48x36",    "--palette", "p.pal",  "--quiet",  "--output",
                output};
    }

    QString FDir;
};

} // namespace

// ---- The frames' windows ----------------------------------------------------------------

TEST(ZoomPath, WidthsAreGeometricAndTheStillPointKeepsItsPlace)
{
    // The four numbers of a window are Left, Top, Right, Bottom, with Top the larger ordinate.
    struct TCase {
        const char* Name;
        TPlaneWindow Start, End;
    };
    // The case with one common centre has to stay at index 3, because the checks after the loop
    // take it by that index.
    const TCase cases[] = {
        {"dive off centre", {-2.0L, 1.0L, 1.0L, -1.0L}, {-0.7440L, 0.1320L, -0.7430L, 0.13133L}},
        {"deep dive", {-2.0L, 1.0L, 1.0L, -1.0L}, {-0.743643888L, 0.131825906L, -0.743643885L, 0.131825904L}},
        {"zoom out", {-0.75L, 0.2L, -0.70L, 0.1667L}, {-2.5L, 1.5L, 1.0L, -0.833L}},
        {"same centre", {-1.0L, 1.0L, 1.0L, -1.0L}, {-0.25L, 0.25L, 0.25L, -0.25L}},
    };
    constexpr int N = 11;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The two ends are compared exactly, not within a tolerance: the first and last frames
        // must be the very windows given, or they could not match the plain renders of both views
        // pixel for pixel.
        EXPECT_EQ(ZoomFrameWindow(c.Start, c.End, 1, N), c.Start);
        EXPECT_EQ(ZoomFrameWindow(c.Start, c.End, N, N), c.End);
        // The still point lies at the same fraction of both windows. In the first case that
        // fraction is (-0.744 + 2) / (3 - 0.001), about 0.4188, which puts X near -0.74358 in
        // either window.
        const TStillPoint p = ZoomStillPoint(c.Start, c.End);
        // The ratio is below 1 for a dive and above 1 when zooming out: the third case goes from
        // 0.05 to 3.5 wide, a ratio of 70.
        const Extended ratio = (c.End.Right - c.End.Left) / (c.Start.Right - c.Start.Left);
        const Extended u0 = (p.X - c.Start.Left) / (c.Start.Right - c.Start.Left);
        const Extended v0 = (c.Start.Top - p.Y) / (c.Start.Top - c.Start.Bottom);
        for (int k = 1; k <= N; ++k) {
            const TPlaneWindow w = ZoomFrameWindow(c.Start, c.End, k, N);
            // The width is checked through its logarithm, so an error counts in proportion to the
            // width; in the deep dive widths fall to 3e-9, where a fixed tolerance on the width
            // itself would hide large errors. For the case of one centre the ratio is 1/4, so
            // frame 6 of 11, halfway, must be half as wide as the start: 1 instead of 2.
            const Extended width = w.Right - w.Left;
            // w(k) = w(1) * r^((k - 1) / (N - 1))
            EXPECT_NEAR(double(std::log(width / (c.Start.Right - c.Start.Left))),
                        double(std::log(ratio) * (k - 1) / (N - 1)), 1e-9)
                << k;
            // The still point at the same fraction of the picture on both axes.
            EXPECT_NEAR(double((p.X - w.Left) / width), double(u0), 1e-7) << k;
            // The vertical fraction is measured down from Top, as image rows are, since ordinates
            // grow upwards. The tolerance is a fraction of the picture's height, so it means the
            // same at every depth.
            EXPECT_NEAR(double((w.Top - p.Y) / (w.Top - w.Bottom)), double(v0), 1e-7) << k;
        }
    }
    // Views of one centre: the still point is that centre.
    const TStillPoint p = ZoomStillPoint(cases[3].Start, cases[3].End);
    EXPECT_NEAR(double(p.X), 0.0, 1e-15);
    EXPECT_NEAR(double(p.Y), 0.0, 1e-15);
}

TEST(ZoomPath, SameWidthPansLinearlyAndTheLimitGrowsGeometrically)
{
    // Both windows are 2 wide and 2 high, so no point can keep its place: the still point's
    // formula would divide by the difference of the widths, which is 0. The path has to slide at a
    // constant pace instead.
    const TPlaneWindow a{-2.0L, 1.0L, 0.0L, -1.0L}, b{0.0L, 2.0L, 2.0L, 0.0L};
    // Frame 3 of 5 is halfway: Left goes from -2 to 0 and must be -1, Top goes from 1 to 2 and
    // must be 1.5, and the width stays 2.
    const TPlaneWindow mid = ZoomFrameWindow(a, b, 3, 5);
    EXPECT_NEAR(double(mid.Left), -1.0, 1e-15);
    EXPECT_NEAR(double(mid.Top), 1.5, 1e-15);
    EXPECT_NEAR(double(mid.Right - mid.Left), 2.0, 1e-15);

    EXPECT_EQ(ZoomFrameMaxIter(100, 10000, 1, 5), 100);
    // The limit is multiplied by the same factor from one frame to the next. From 100 to 10000 the
    // whole factor is 100, so halfway it is 10 and the limit 1000; a linear path would give 5050.
    EXPECT_EQ(ZoomFrameMaxIter(100, 10000, 3, 5), 1000);
    EXPECT_EQ(ZoomFrameMaxIter(100, 10000, 5, 5), 10000);
    EXPECT_EQ(ZoomFrameMaxIter(1000, 1000, 2, 5), 1000);
    // The limit may also fall along the way, and the last frame takes exactly the end view's
    // limit.
    EXPECT_EQ(ZoomFrameMaxIter(500, 50, 2, 2), 50);
}

// ---- Sequences ----------------------------------------------------------------------------

TEST_F(RenderSequenceTest, FirstAndLastFramesAreTheRendersOfBothViews)
{
    const TRun run = Run(Sequence(5, "out/z-%03d.png"));
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(Entries("out"), (QStringList{"z-001.png", "z-002.png", "z-003.png", "z-004.png", "z-005.png"}));

    // The same size and palette as in Sequence, so that the single renders can differ from the
    // frames only by window and limit.
    const QStringList common = {"--size", "48x36", "--palette", "p.pal", "--quiet"};
    ASSERT_EQ(Run(QStringList{"--render", "from.qbx", "--output", "from.png"} + common).Status, 0);
    ASSERT_EQ(
        Run(QStringList{"--render", "to.qbx", "--output", "to.png", "--maxiter", "300"} + common).Status, 0);
    EXPECT_EQ(Difference(Path("out/z-001.png"), Path("from.png")), "");
    EXPECT_EQ(Difference(Path("out/z-005.png"), Path("to.png")), "");
    // A frame between them is the render of the window and limit it carries.
    ASSERT_EQ(Run(QStringList{"--render", "out/z-003.png", "--output", "again.png"} + common).Status, 0);
    EXPECT_EQ(Difference(Path("out/z-003.png"), Path("again.png")), "");
    // Guards against a sequence that repeats its first view. Both files have already been read by
    // the comparisons above, so a difference here is one of content, not a missing file.
    EXPECT_NE(Difference(Path("out/z-003.png"), Path("from.png")), "");
}

// With --report each frame's report is headed by the frame it tells of, in a range too.
TEST_F(RenderSequenceTest, EachFramesReportNamesItsFrame)
{
    // The appended range asks for frames 3 and 4 of the 5 that Sequence sets. The headings must
    // count within the whole sequence, so they say 3 of 5, not 1 of 2.
    const TRun run = Run(Sequence(5, "out/r-%d.png") + QStringList{"--frames", "3-4", "--report"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    QStringList headings;
    for (const QString& line : run.Out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("from.qbx")))
            headings << line.section(QLatin1Char(':'), 0, 0);
    // Each heading is the part of its line before the first colon. Comparing the full list checks
    // the order too, and that no other frame reported.
    EXPECT_EQ(headings, (QStringList{"from.qbx (image 3 sur 5)", "from.qbx (image 4 sur 5)"}));
}

TEST_F(RenderSequenceTest, ADiveToADeepViewEndsOnItsRenderWithEveryDigit)
{
    // From the whole set to a view 1e-40 wide: the frames between are interpolated with every
    // digit, the deep ones computed in Perturbation by the automatic choice.
    WriteDeepView(Path("deep.qbx"), 40, 300);
    const QStringList common = {"--size", "40x30", "--palette", "p.pal", "--quiet"};
    // Four frames make three equal steps in ratio. From about 3 wide to about 1e-40 each step
    // shrinks the view by about 3e-14, so the widths are near 3, 1e-13, 3e-27 and 1e-40.
    const TRun run = Run(QStringList{"--render", "from.qbx", "--zoom-to", "deep.qbx", "--frames", "4",
                                     "--output", "out/d-%d.png"} +
                         common);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    ASSERT_EQ(
        Run(QStringList{"--render", "deep.qbx", "--maxiter", "300", "--output", "deep.png"} + common).Status,
        0);
    EXPECT_EQ(Difference(Path("out/d-4.png"), Path("deep.png")), "");
    // Frame 3 (about 1e-27 wide) is deep too: its image carries its own deep view, which renders
    // back to the same picture, and it is no flat field of one colour.
    const QImage third(Path("out/d-3.png"));
    // The image must be there before its pixels are read below.
    ASSERT_FALSE(third.isNull());
    ASSERT_EQ(Run(QStringList{"--render", "out/d-3.png", "--output", "again.png"} + common).Status, 0);
    EXPECT_EQ(Difference(Path("out/d-3.png"), Path("again.png")), "");
    // A corner against the centre of the 40 x 30 picture. Without this, a frame wrongly filled
    // with one colour could render back to itself and pass.
    EXPECT_NE(third.pixel(0, 0), third.pixel(20, 15));
    EXPECT_NE(Difference(Path("out/d-3.png"), Path("out/d-4.png")), "");
}

TEST_F(RenderSequenceTest, ADiveAboutOnePointReusesItsReferenceAndKeepsEveryFramesCounts)
{
    // From a view centred on c = i down to one 8e-41 wide about the same point, the limit growing
    // from 300 to 3000: the orbit of i never escapes, so a kept orbit is cut to each limit.
    ASSERT_TRUE(WriteParamFile(Path("wide.qbx"), 300, {-0.5L, 1.5L, 0.5L, 0.5L}, FixturePalette(300)));
    const QString zeros(40, QLatin1Char('0'));
    // These bounds are symmetric about i: Left and Right are -4e-41 and 4e-41, Top and Bottom lie
    // 6e-41 above and below 1. The still point of the dive is thus i itself, so every frame is
    // centred on the same point and one reference orbit can serve several of them.
    const std::optional<TPreciseWindow> w = ParseDeepWindow(
        "-0." + zeros + "4", "1." + zeros + "6", "0." + zeros + "4", "0." + QString(40, '9') + "4");
    ASSERT_TRUE(w);
    ASSERT_TRUE(WriteParamFile(Path("deep.qbx"), 3000, w->Nearest(), FixturePalette(3000), &*w));
    // No --quiet here: the first run's messages are read for the number of reuses. The other runs
    // add it themselves.
    const QStringList dive = {"--render", "wide.qbx", "--zoom-to", "deep.qbx",  "--frames",
                              "8",        "--size",   "40x30",     "--palette", "p.pal"};
    const TRun reused = Run(dive + QStringList{"--output", "out/r-%d.png"});
    ASSERT_EQ(reused.Status, 0) << reused.Err.toStdString();
    // The count must be present and not zero. The comma and space before the 0 keep a count such
    // as 10 from being taken for zero.
    EXPECT_TRUE(reused.Err.contains("reprise(s)") && !reused.Err.contains(", 0 reprise(s)"))
        << reused.Err.toStdString();

    // The variable passes to the command through the environment that RunQuorbit copies. It is
    // removed right after the run, before any assertion can leave the test, so that later runs in
    // this process are not affected.
    qputenv("QUORBIT_REFERENCE_REUSE", "0");
    const TRun fresh = Run(dive + QStringList{"--quiet", "--output", "out/f-%d.png"});
    qunsetenv("QUORBIT_REFERENCE_REUSE");
    ASSERT_EQ(fresh.Status, 0) << fresh.Err.toStdString();
    // Whole files are compared, not just pixels, so the view text that each image carries must
    // agree as well.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(testenv::ReadBytes(Path(QStringLiteral("out/r-%1.png").arg(k))),
                  testenv::ReadBytes(Path(QStringLiteral("out/f-%1.png").arg(k))))
            << "frame " << k;
    // A frame alone (nothing to reuse) is the same file too, and the last is the deep view's render.
    ASSERT_EQ(Run(dive + QStringList{"--quiet", "--frames", "6-6", "--output", "alone-%d.png"}).Status, 0);
    // Frame 6 computed alone has no earlier frame to take an orbit from, yet it must give the same
    // bytes: a range may be computed by a separate process without any trace in the result.
    EXPECT_EQ(testenv::ReadBytes(Path("alone-6.png")), testenv::ReadBytes(Path("out/r-6.png")));
    ASSERT_EQ(Run({"--render", "deep.qbx", "--size", "40x30", "--palette", "p.pal", "--quiet", "--output",
                   "deep.png"})
                  .Status,
              0);
    EXPECT_EQ(Difference(Path("out/r-8.png"), Path("deep.png")), "");
}

TEST_F(RenderSequenceTest, RangesAndResumeWriteTheFilesOfTheWholeSequence)
{
    // The reference files: one run writes all six frames, and the partial runs below are compared
    // with them byte for byte.
    ASSERT_EQ(Run(Sequence(6, "out/z-%02d.png")).Status, 0);
    ASSERT_TRUE(QDir(FDir).mkdir(QStringLiteral("parts")));
    // The three ranges cover frames 1 to 6 once each. A range keeps the numbers of the whole
    // sequence in its file names, so the second run writes z-03 to z-05.
    for (const char* range : {"1-2", "3-5", "6-6"}) {
        const TRun run = Run(Sequence(6, "parts/z-%02d.png") + QStringList{"--frames", range});
        ASSERT_EQ(run.Status, 0) << range << run.Err.toStdString();
    }
    EXPECT_EQ(Entries("parts"), Entries("out"));
    for (const QString& name : Entries("out"))
        EXPECT_EQ(testenv::ReadBytes(Path("parts/" + name)), testenv::ReadBytes(Path("out/" + name)))
            << name.toStdString();

    // --resume keeps what is there and writes what is missing; without it every frame is new.
    testenv::WriteBytes(Path("parts/z-02.png"), "kept");
    // Frame 2 has just been replaced by four bytes that are no PNG, which tells a file left alone
    // from one written again; frame 4 is now missing. The --resume run must leave the first as it
    // is and recreate the second.
    QFile::remove(Path("parts/z-04.png"));
    ASSERT_EQ(Run(Sequence(6, "parts/z-%02d.png") + QStringList{"--resume"}).Status, 0);
    EXPECT_EQ(testenv::ReadBytes(Path("parts/z-02.png")), "kept");
    EXPECT_EQ(testenv::ReadBytes(Path("parts/z-04.png")), testenv::ReadBytes(Path("out/z-04.png")));
    // The same command without --resume overwrites what is there, so the false frame 2 becomes a
    // real one again.
    ASSERT_EQ(Run(Sequence(6, "parts/z-%02d.png")).Status, 0);
    EXPECT_EQ(testenv::ReadBytes(Path("parts/z-02.png")), testenv::ReadBytes(Path("out/z-02.png")));
    // Only whole frames: no temporary file is left beside them.
    EXPECT_EQ(Entries("parts"), Entries("out"));
}

namespace {
// The zeros are what ReadVideo returns for a file it cannot open or that has no video stream, so a
// missing video fails the comparisons instead of stopping the test program.
struct TVideo {
    int Frames = 0;
    double Fps = 0;
    int Width = 0, Height = 0;
    QString Codec;
};

// The video as FFmpeg's libraries read it back: every packet of its video stream is a frame.
TVideo ReadVideo(const QString& path)
{
    TVideo v;
    // The null pointer makes avformat_open_input allocate the context. On failure that function
    // frees it again, so the early return has nothing to close.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return v;
    // Some containers give the frame rate and codec parameters only after packets have been
    // probed, so this comes before the stream's fields are read.
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = format->streams[index];
            v.Fps = av_q2d(stream->avg_frame_rate);
            v.Width = stream->codecpar->width;
            v.Height = stream->codecpar->height;
            v.Codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
            AVPacket* packet = av_packet_alloc();
            // The loop ends at the end of the file or on a read error. Packets of every stream
            // come through here, hence the test on the index; nothing is decoded.
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index)
                    ++v.Frames;
                // One packet structure serves for all reads, and the data it refers to must be
                // released after each one, also for packets that are not counted.
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    // Reached on each path where the file was opened, with or without a video stream; it frees the
    // context and its streams, so everything kept in v has been copied by then.
    avformat_close_input(&format);
    return v;
}
} // namespace

TEST_F(RenderSequenceTest, VideoHoldsTheFramesAtTheirRate)
{
    struct TCase {
        const char* Output;
        const char* Fps;
        double Rate;
        const char* Codec;
    };
    // The extension alone chooses container and codec: no option names them. Each case has its own
    // rate, so a fixed default rate could not pass all three.
    for (const TCase& c : {TCase{"out/z.mp4", "12", 12.0, "h264"}, TCase{"out/z.webm", "30", 30.0, "vp9"},
                           TCase{"out/z.mkv", "24", 24.0, "h264"}}) {
        SCOPED_TRACE(c.Output);
        const TRun run = Run(Sequence(9, c.Output) + QStringList{"--fps", c.Fps});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        const TVideo v = ReadVideo(Path(c.Output));
        EXPECT_EQ(v.Frames, 9);
        EXPECT_DOUBLE_EQ(v.Fps, c.Rate);
        EXPECT_EQ(v.Width, 48);
        EXPECT_EQ(v.Height, 36);
        EXPECT_EQ(v.Codec, QLatin1String(c.Codec));
    }
    // Nothing but the videos: the temporary files took their names.
    EXPECT_EQ(Entries("out"), (QStringList{"z.mkv", "z.mp4", "z.webm"}));
}

TEST_F(RenderSequenceTest, BadSequencesAreRefusedWithTheirReason)
{
    struct TCase {
        const char* Name;
        QStringList Args;
        int Status;
        const char* Message; // a part of the one message
    };
    // from has no end view and serves for options that need a sequence but lack one; zoom adds the
    // end view, so each of its cases is wrong in one other respect.
    const QStringList from = {"--render", "from.qbx", "--size", "48x36"};
    const QStringList zoom = from + QStringList{"--zoom-to", "to.qbx"};
    WriteDeepView(Path("deep.qbx"), 30, 300);
    // Status 2 is expected when the command line itself is refused, and status 1 when it is well
    // formed but cannot be carried out, such as a missing none.qbx or a video 47 pixels wide,
    // since the encoding needs even sides.
    const TCase cases[] = {
        {"no count", zoom + QStringList{"--output", "out/z-%d.png"}, 2, "(--frames N)"},
        {"range beyond", zoom + QStringList{"--frames", "4", "--frames", "3-5", "--output", "out/z-%d.png"},
         2, "dépasse les 4 images"},
        {"reversed range", zoom + QStringList{"--frames", "4", "--frames", "3-2", "--output", "out/z-%d.png"},
         2, "plage d'images invalide"},
        {"no number in the name", zoom + QStringList{"--frames", "4", "--output", "out/z.png"}, 2, "%05d"},
        {"two numbers in the name", zoom + QStringList{"--frames", "4", "--output", "out/%d-%d.png"}, 2,
         "%05d"},
        {"video range", zoom + QStringList{"--frames", "4", "--frames", "1-2", "--output", "out/z.mp4"}, 2,
         "d'un seul tenant"},
        {"video without a sequence", from + QStringList{"--output", "out/z.mp4"}, 2, "--zoom-to"},
        {"frames without a sequence", from + QStringList{"--frames", "4", "--output", "out/z.png"}, 2,
         "--zoom-to"},
        {"bad centre", from + QStringList{"--zoom-to", "0,0", "--frames", "4", "--output", "out/z.mp4"}, 2,
         "vue d'arrivée invalide"},
        {"bad rate", zoom + QStringList{"--frames", "4", "--fps", "0", "--output", "out/z.mp4"}, 2,
         "fréquence d'images invalide"},
        {"odd video size",
         QStringList{"--render", "from.qbx", "--size", "47x36", "--zoom-to", "to.qbx", "--frames", "3",
                     "--output", "out/z.mp4", "--quiet"},
         1, "paires"},
        {"encode a missing frame",
         {"--encode", "none-%d.png", "--frames", "3", "--quiet", "--output", "out/v.mp4"},
         1,
         "image 1 de la séquence introuvable : none-1.png"},
        {"encode into an image",
         {"--encode", "none-%d.png", "--frames", "3", "--output", "out/v.png"},
         2,
         "écrit une vidéo"},
        {"centre from a deep view",
         {"--render", "deep.qbx", "--zoom-to", "0,1,2", "--frames", "3", "--output", "out/z-%d.png",
          "--quiet"},
         1,
         "deep.qbx est une vue profonde"},
        {"missing end view",
         from + QStringList{"--zoom-to", "none.qbx", "--frames", "3", "--output", "out/z-%d.png"}, 1,
         "introuvable : none.qbx"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        // One message line; a usage error (status 2) adds the usage after it.
        EXPECT_TRUE(run.Err.startsWith(QLatin1String("quorbit: ")) &&
                    (c.Status == 2 || run.Err.count(QLatin1Char('\n')) == 1))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
        // Every case names an output in out, so the folder must still be empty after each refusal:
        // no partial frame, video or temporary file.
        EXPECT_TRUE(Entries("out").isEmpty());
    }
}

TEST_F(RenderSequenceTest, ZoomToACentreEndsOnTheViewItNames)
{
    // 1000 times narrower than the start's window equalised to the image, around (-0.745, 0.1).
    const TRun run = Run({"--render", "from.qbx", "--zoom-to", "-0.745,0.1,1000", "--frames", "3", "--size",
                          "48x36", "--quiet", "--output", "out/c-%d.png"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QImage image(Path("out/c-3.png"));
    // The image's text is read with the parser used for parameter files, which gives the window
    // the last frame was really computed on.
    const std::optional<TParamFileData> read = ReadParamFileText(image.text(QStringLiteral("Quorbit")));
    ASSERT_TRUE(read);
    EXPECT_NEAR(double((read->Window.Left + read->Window.Right) / 2), -0.745, 1e-12);
    EXPECT_NEAR(double((read->Window.Top + read->Window.Bottom) / 2), 0.1, 1e-12);
    TPlaneWindow start{-2.0L, 1.2L, 1.0L, -1.2L};
    // The start window is 5:4 and the image 4:3, so equalising changes it. It is done here before
    // dividing by 1000, because the zoom factor applies to the window as drawn, not as stored in
    // the file.
    TPlaneMapping::EqualizeScales(start, 48, 36);
    EXPECT_NEAR(double(read->Window.Right - read->Window.Left), double(start.Right - start.Left) / 1000,
                1e-15);
    EXPECT_NEAR(double(read->Window.Top - read->Window.Bottom), double(start.Top - start.Bottom) / 1000,
                1e-15);
}

TEST_F(RenderSequenceTest, HelpNamesTheOptionsOfSequencesAndTiles)
{
    QProcess process;
    process.start(QStringLiteral(QUORBIT_BINARY), {"--help"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // The last entry is the share of the way covered at fraction t when the width follows r^t and
    // one point stays still. With r = 1/4 and t = 1/2 it is (1 - 1/2) / (3/4), so two thirds of
    // the move is done halfway.
    for (const char* option : {"--zoom-to", "--frames", "--fps", "--maxiter-to", "--resume", "--tile",
                               "--merge", "--encode", ".mp4", ".webm", ".mkv", "(1 - r^t) / (1 - r)"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

// ---- Posters in tiles ------------------------------------------------------------------------

TEST_F(RenderSequenceTest, MergedTilesAreTheWholeRenderPixelForPixel)
{
    struct TCase {
        const char* Name;
        QStringList Parts; // given to --merge in this order
        QStringList Extra;
    };
    // The parts come in mixed order because --merge must place each tile by what the tile says of
    // itself, not by its rank on the command line.
    const TCase cases[] = {
        {"bands", {"3/4", "1/4", "4/4", "2/4"}, {}},
        {"grid", {"5/2x3", "1/2x3", "2/2x3", "6/2x3", "3/2x3", "4/2x3"}, {}},
        {"one row bands, supersampled",
         {"2/3", "3/3", "1/3"},
         {"--supersample", "2", "--scan", "progressive"}},
        {"grid of one column, other arithmetic", {"2/3x1", "1/3x1", "3/3x1"}, {"--arithmetic", "float64"}},
    };
    // Neither side divides evenly: 7 rows into 2, 3 or 4 parts and 61 columns into 3 leave tiles
    // of unequal size, where a rounding error would show as a missing or doubled line.
    const QStringList view = {"--render", "to.qbx", "--size", "61x7", "--quiet"};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Run(view + c.Extra + QStringList{"--output", "whole.png"}).Status, 0);
        QStringList tiles;
        for (const QString& part : c.Parts) {
            // The slash of a part would be read as a folder, so 5/2x3 becomes out/t5-2x3.png.
            const QString name = "out/t" + QString(part).replace('/', '-') + ".png";
            const TRun run = Run(view + c.Extra + QStringList{"--tile", part, "--output", name});
            ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
            tiles << name;
        }
        const TRun merged = Run(QStringList{"--merge"} + tiles + QStringList{"--output", "poster.png"});
        ASSERT_EQ(merged.Status, 0) << merged.Err.toStdString();
        EXPECT_EQ(Difference(Path("poster.png"), Path("whole.png")), "");
        // The poster carries the view, as the whole render does.
        EXPECT_EQ(QImage(Path("poster.png")).text(QStringLiteral("Quorbit")),
                  QImage(Path("whole.png")).text(QStringLiteral("Quorbit")));
        for (const QString& t : tiles)
            QFile::remove(Path(t));
    }
}

TEST_F(RenderSequenceTest, MergedTilesOfDeepViewsAreTheWholeRenderPixelForPixel)
{
    // The deep arithmetic places its reference at the whole image's centre: each tile's pixels
    // are the whole image's, from the precise window (a file 1e-30 wide) and from the 80-bit
    // mapping (an ordinary view in Perturbation).
    WriteDeepView(Path("deep.qbx"), 30, 300);
    struct TCase {
        const char* Name;
        QStringList View;
        QStringList Parts;
    };
    const TCase cases[] = {
        {"deep bands", {"deep.qbx"}, {"2/3", "3/3", "1/3"}},
        {"deep grid", {"deep.qbx", "--supersample", "2"}, {"4/2x2", "1/2x2", "3/2x2", "2/2x2"}},
        {"ordinary view in perturbation",
         {"to.qbx", "--arithmetic", "perturbation"},
         {"1/2x3", "2/2x3", "3/2x3", "4/2x3", "5/2x3", "6/2x3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // 41 columns and 29 rows divide by neither 2 nor 3, so no tile border falls at an even
        // split of the image, whose centre every tile has to share.
        const QStringList view = QStringList{"--render"} + c.View + QStringList{"--size", "41x29", "--quiet"};
        ASSERT_EQ(Run(view + QStringList{"--output", "whole.png"}).Status, 0);
        QStringList tiles;
        for (const QString& part : c.Parts) {
            const QString name = "out/t" + QString(part).replace('/', '-') + ".png";
            const TRun run = Run(view + QStringList{"--tile", part, "--output", name});
            ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
            // The tile's own text must name the arithmetic used. Otherwise a tile computed another
            // way could still match the whole render, and the test would say nothing about the
            // shared reference.
            EXPECT_TRUE(QImage(Path(name)).text(TileTextKey).contains("Perturbation"))
                << QImage(Path(name)).text(TileTextKey).toStdString();
            tiles << name;
        }
        const TRun merged = Run(QStringList{"--merge"} + tiles + QStringList{"--output", "poster.png"});
        ASSERT_EQ(merged.Status, 0) << merged.Err.toStdString();
        EXPECT_EQ(Difference(Path("poster.png"), Path("whole.png")), "");
        for (const QString& t : tiles)
            QFile::remove(Path(t));
    }
}

TEST_F(RenderSequenceTest, MergeRefusesTilesThatDoNotMakeOnePoster)
{
    const QStringList view = {"--render", "to.qbx", "--size", "40x30", "--quiet"};
    // The extra options follow those of view, so a second --size after the first has to win for
    // the case of the other size to arise. An ASSERT in here leaves the lambda only, which must
    // therefore return nothing.
    auto tile = [&](const char* part, const char* name, const QStringList& extra = {}) {
        const TRun run = Run(view + extra + QStringList{"--tile", part, "--output", name});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    };
    // Three tiles that do make a poster. Those that follow are variants of the second one, each
    // changed in a single respect, so that every refusal can be traced to that one difference.
    tile("1/3", "a1.png");
    tile("2/3", "a2.png");
    tile("3/3", "a3.png");
    tile("2/3", "limit2.png", {"--maxiter", "100"});
    tile("2/3", "palette2.png", {"--palette", "p.pal"});
    tile("2/3", "size2.png", {"--size", "40x32"});
    tile("2/3", "float2.png", {"--arithmetic", "float64"});
    tile("2/1x3", "grid2.png");
    // A whole render without --tile carries no place in a poster, which is what the case of a file
    // that is not a tile needs.
    ASSERT_EQ(Run(view + QStringList{"--output", "plain.png"}).Status, 0);

    struct TCase {
        const char* Name;
        QStringList Tiles;
        const char* Message;
    };
    const TCase cases[] = {
        {"missing", {"a3.png", "a1.png"}, "il manque la tuile 2/3"},
        {"doubled", {"a1.png", "a2.png", "a3.png", "a2.png"}, "la tuile 2/3 est donnée deux fois"},
        {"other limit", {"a1.png", "limit2.png", "a3.png"}, "vue, nombre d'itérations ou palette différents"},
        {"other palette",
         {"a1.png", "palette2.png", "a3.png"},
         "vue, nombre d'itérations ou palette différents"},
        {"other size", {"a1.png", "size2.png", "a3.png"}, "tailles d'affiche différentes"},
        {"other arithmetic", {"a1.png", "float2.png", "a3.png"}, "calculs différents"},
        {"other grid", {"a1.png", "grid2.png", "a3.png"}, "découpages différents (3 et 1x3)"},
        {"not a tile", {"a1.png", "plain.png", "a3.png"}, "plain.png n'est pas une tuile"},
        {"no file", {"a1.png", "none.png", "a3.png"}, "tuile introuvable : none.png"},
    };
    // The tiles lie beside the folder out and only the poster would go into it, so an empty out
    // proves that the refused merge wrote nothing.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Run(QStringList{"--merge"} + c.Tiles + QStringList{"--output", "out/poster.png"});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
        EXPECT_TRUE(Entries("out").isEmpty());
    }
}

TEST_F(RenderSequenceTest, BadTilesAreRefusedBeforeComputing)
{
    const QStringList view = {"--render", "to.qbx", "--size", "40x30", "--quiet"};
    struct TCase {
        const char* Name;
        QStringList Args;
        const char* Message;
    };
    // Parts are numbered from 1, so 0/2x2 is as wrong as 4/3. The image has 30 rows, which makes
    // 1/31 the smallest number of bands that would leave one without a row.
    const TCase cases[] = {
        {"index beyond", view + QStringList{"--tile", "4/3", "--output", "out/t.png"},
         "tuile invalide : 4/3"},
        {"index zero", view + QStringList{"--tile", "0/2x2", "--output", "out/t.png"}, "tuile invalide"},
        {"jpeg tile", view + QStringList{"--tile", "1/3", "--output", "out/t.jpg"}, "en image .png"},
        {"recursive fill",
         view + QStringList{"--tile", "1/3", "--scan", "recursive", "--output", "out/t.png"},
         "recursive ne se découpe pas"},
        {"more bands than rows", view + QStringList{"--tile", "1/31", "--output", "out/t.png"}, "trop fin"},
        {"merge without tiles", QStringList{"--merge", "--output", "out/p.png"}, "attend les tuiles"},
        {"merge with a view", QStringList{"--merge", "a.png", "--render", "to.qbx", "--output", "out/p.png"},
         "ne se combine"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Run(c.Args);
        // All of these are usage errors, found from the command line and the size alone, hence
        // status 2 instead of the 1 given for tiles that turn out not to fit together.
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
        EXPECT_TRUE(Entries("out").isEmpty());
    }
}

TEST(TileRects, TilesCoverTheImageOnceAndTheirPlaceReadsBack)
{
    // Bands, grids, a single tile, and first and last indices. 23 and 17 are primes, so every
    // split into more than one part gives unequal tiles.
    for (const char* text : {"1/1", "3/7", "7/7", "5/2x3", "12/4x3", "1/1x9"}) {
        SCOPED_TRACE(text);
        const std::optional<TTilePart> part = ParseTilePart(QString::fromLatin1(text));
        ASSERT_TRUE(part);
        EXPECT_EQ(ParseTilePart(TilePartText(*part)), part);
        // Every pixel of a 23 x 17 image in exactly one tile of the grid.
        std::vector<int> cover(23 * 17, 0);
        // All tiles of the grid are walked, not only the parsed one: the text supplies just the
        // number of rows and columns.
        for (int i = 1; i <= part->Count(); ++i) {
            const TTileRect r = TileRect({i, part->Rows, part->Cols}, 23, 17);
            for (int y = r.Y; y < r.Y + r.Height; ++y)
                for (int x = r.X; x < r.X + r.Width; ++x)
                    ++cover[std::size_t(y * 23 + x)];
            // The place must survive being written as text and read back, including a computation
            // name with a space in it, since that text is all a merge knows of where a tile
            // belongs.
            const TTilePlace place{{i, part->Rows, part->Cols}, 23, 17, r, QStringLiteral("Flottant x2")};
            const std::optional<TTilePlace> back = ParseTilePlaceText(TilePlaceText(place));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Part, place.Part);
            EXPECT_EQ(back->Rect, r);
            EXPECT_EQ(back->Computation, place.Computation);
        }
        // Counting the ones checks both faults at once: a pixel left out stays 0 and one covered
        // twice becomes 2, and either brings the count below 391.
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), 23 * 17);
    }
    // Indices outside 1 to the number of tiles, empty grids, letters, a third number and empty
    // text are refused. The text after the loop is well formed but puts tile 2 of three bands at
    // 0,0, the corner that belongs to tile 1.
    for (const char* bad : {"0/3", "4/3", "1/0", "7/2x3", "1/2x0", "a/3", "1/3/4", ""})
        EXPECT_FALSE(ParseTilePart(QString::fromLatin1(bad))) << bad;
    // A place that is not the one the grid gives is no tile's.
    EXPECT_FALSE(ParseTilePlaceText(
        QStringLiteral("tuile=2; grille=3x1; affiche=23x17; position=0,0; taille=23x5; calcul=x")));
}

// The render command against a hostile world: links planted in shared folders, hostile image
// inputs, full disks, short memory, closed pipes and signals.
#include "common/OtherUser.h"
#include "common/TestEnvironment.h"
#include "document/ParamFile.h"
#include "palette/ColorBars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

struct TRun {
    int Status = -1; // the exit status; -1 when the command did not exit by itself
    QString Err;
};

TRun Finish(QProcess& process, int timeoutMs = 120000)
{
    TRun run;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    run.Err += QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The command run with a shell line before it ("ulimit -v ...; "), in dir.
TRun RunShell(const QString& prefix, const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("/bin/bash"),
                  QStringList{QStringLiteral("-c"), prefix + QStringLiteral(" exec \"$0\" \"$@\""),
                              QStringLiteral(QUORBIT_BINARY)} +
                      args);
    return Finish(process);
}

// Waits until the command has written its first progress line: the computation is running.
bool WaitForComputation(QProcess& process, QString* err)
{
    process.setReadChannel(QProcess::StandardError);
    while (!err->contains(QStringLiteral("Calcul en cours"))) {
        if (!process.waitForReadyRead(60000))
            return false;
        *err += QString::fromUtf8(process.readAllStandardError());
    }
    return true;
}

class RenderFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TColorBarsData palette;
        ResetColorBarsData(palette);
        palette.Bars[0] = {0, RGBColor(0, 0, 0)};
        palette.Bars[1] = {1, RGBColor(0, 0, 255)};
        palette.Bars[2] = {100, RGBColor(255, 255, 0)};
        palette.MaxIter = 100;
        ASSERT_TRUE(WriteParamFile(Path("view.qbx"), 100, TPlaneWindow{-2.0L, 1.0L, 1.0L, -1.0L}, palette));
        // Inside the main cardioid every point takes the whole limit: a computation that lasts.
        ASSERT_TRUE(
            WriteParamFile(Path("slow.qbx"), 20000, TPlaneWindow{-0.35L, 0.25L, 0.15L, -0.25L}, palette));
    }
    QString Path(const QString& name) const { return FDir + QLatin1Char('/') + name; }
    QStringList Entries(const QString& dir) const
    {
        return QDir(Path(dir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString FDir = testenv::NewTempDir();
};

// Run as root into a sticky shared folder: another user's link at the output's name, planted
// before the command or while it computes, pointing at a root-only file or at a new name in a
// root-only folder, is replaced by the image; the file it points to is never touched and
// nothing appears in the root-only folder.
TEST_F(RenderFaultsTest, OutputInASharedFolderReplacesAPlantedLinkNeverItsTarget)
{
    const testenv::OtherUser other;
    if (const QString why = other.Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir(FDir).mkdir("shared") && QDir(FDir).mkdir("vault"));
    ASSERT_TRUE(testenv::OtherUser::MakeSticky(Path("shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("vault")), 0700), 0);
    testenv::WriteBytes(Path("vault/secret"), "secret");

    struct {
        const char* Name;
        const char* Target;
        bool DuringComputation;
    } const cases[] = {
        {"before.png", "vault/secret", false},
        {"during.png", "vault/secret", true},
        {"dangling.png", "vault/new.png", false},
        {"dangling-during.jpg", "vault/new.jpg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString output = "shared/" + QLatin1String(c.Name);
        if (!c.DuringComputation) {
            ASSERT_TRUE(other.PlantLink(Path(c.Target), Path(output)));
        }
        QProcess process;
        process.setWorkingDirectory(FDir);
        process.start(QUORBIT_BINARY,
                      {"--render", "slow.qbx", "--output", output, "--size", "200x150", "--threads", "1"});
        QString err;
        if (c.DuringComputation) {
            ASSERT_TRUE(WaitForComputation(process, &err)) << err.toStdString();
            ASSERT_TRUE(other.PlantLink(Path(c.Target), Path(output)));
        }
        const TRun run = Finish(process);
        ASSERT_EQ(run.Status, 0) << (err + run.Err).toStdString();
        EXPECT_FALSE(QFileInfo(Path(output)).isSymLink());
        EXPECT_EQ(QImage(Path(output)).size(), QSize(200, 150));
    }
    EXPECT_EQ(testenv::ReadBytes(Path("vault/secret")), "secret");
    EXPECT_EQ(Entries("vault"), QStringList{"secret"});
    EXPECT_EQ(Entries("shared"),
              (QStringList{"before.png", "dangling-during.jpg", "dangling.png", "during.png"}));
}

// Names that can never be written are refused by the check before computing, with the reason
// the write would have met, and nothing is computed.
TEST_F(RenderFaultsTest, OutputNamesThatCanNeverBeWrittenAreRefusedBeforeComputing)
{
    const QString tooLong = QString(252, u'n') + ".png";
    const QString longPath = QString(2100, u'/') + "x" + QString(2100, u'/') + "y.png";
    struct {
        QString Output;
        QString Message;
    } const cases[] = {
        {tooLong, "quorbit: impossible d'écrire " + tooLong + " (nom de fichier trop long)\n"},
        {"." + longPath, "quorbit: impossible d'écrire ." + longPath + " (nom de fichier trop long)\n"},
    };
    ASSERT_TRUE(QDir(FDir).mkdir("x"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output.left(60).toStdString());
        const TRun run = RunShell(QString(), {"--render", "slow.qbx", "--output", c.Output}, FDir);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, c.Message);
    }
    EXPECT_EQ(Entries("."), (QStringList{"slow.qbx", "view.qbx", "x"}));
    EXPECT_TRUE(Entries("x").isEmpty());
}

// The view an image carries is read from the image itself and written into it, in memory:
// with no usable temporary folder a PNG and a JPEG still carry their view, and render back.
TEST_F(RenderFaultsTest, ImagesCarryTheirViewWithoutATemporaryFolder)
{
    const QString prefix = QStringLiteral("export TMPDIR=%1/missing;").arg(FDir);
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const QString first = QStringLiteral("first.%1").arg(format),
                      again = QStringLiteral("again.%1").arg(format);
        const TRun written =
            RunShell(prefix, {"--render", "view.qbx", "--output", first, "--size", "64x48", "--quiet"}, FDir);
        ASSERT_EQ(written.Status, 0) << written.Err.toStdString();
        EXPECT_TRUE(QImage(Path(first)).text("Quorbit").contains("MaxIter=100"));
        const TRun back =
            RunShell(prefix, {"--render", first, "--output", again, "--size", "64x48", "--quiet"}, FDir);
        ASSERT_EQ(back.Status, 0) << back.Err.toStdString();
        EXPECT_EQ(QImage(Path(again)).text("Quorbit"), QImage(Path(first)).text("Quorbit"));
    }
}

QByteArray BigEndian32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return out;
}

// The chunk as a PNG file holds it: length, type, data, check.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    return BigEndian32(std::uint32_t(data.size())) + body +
           BigEndian32(
               std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// Hostile images given to --render: each is refused with one French message of ours (never
// the PNG library's English), or read for the view it carries, costing no more than the limit.
TEST_F(RenderFaultsTest, HostileImageInputsGiveOneFrenchMessage)
{
    ASSERT_EQ(RunShell(QString(),
                       {"--render", "view.qbx", "--output", "good.png", "--size", "16x12", "--quiet"}, FDir)
                  .Status,
              0);
    const QByteArray good = testenv::ReadBytes(Path("good.png"));
    const QByteArray ihdr = good.mid(8, 25);
    const QByteArray signature = good.left(8);
    // Seventeen megabytes of zeros, deflated to a few kilobytes, under the key.
    QByteArray zeros(17 << 20, '\0');
    uLongf packedSize = compressBound(uLong(zeros.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(zeros.constData()), uLong(zeros.size()));
    packed.truncate(qsizetype(packedSize));
    QByteArray manyTexts;
    for (int i = 0; i < 64; ++i)
        manyTexts += PngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(1 << 18, 'x'));
    // The good image's text chunk goes after the others.
    const QByteArray rest = good.mid(33);

    struct {
        const char* Name;
        QByteArray Bytes;
        QString Message; // empty: rendered
    } const cases[] = {
        {"cut.png", good.left(40), "quorbit: image illisible : cut.png\n"},
        {"header.png", signature + ihdr.left(12), "quorbit: image illisible : header.png\n"},
        {"noise.png", QByteArray(300, '\x5A'), "quorbit: image illisible : noise.png\n"},
        {"bomb.png", signature + ihdr + PngChunk("zTXt", QByteArray("Quorbit\0\0", 9) + packed) + rest,
         "quorbit: fichier illisible : bomb.png (le texte \"Quorbit\" de l'image dépasse la limite de 16 "
         "Mo)\n"},
        {"bare.png", signature + ihdr + PngChunk("IEND", ""),
         "quorbit: l'image bare.png ne contient pas de paramètres Quorbit\n"},
        {"many.png", signature + ihdr + manyTexts + rest, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testenv::WriteBytes(Path(c.Name), c.Bytes);
        const TRun run = RunShell(
            QString(), {"--render", c.Name, "--output", "out.png", "--size", "16x12", "--quiet"}, FDir);
        EXPECT_EQ(run.Status, c.Message.isEmpty() ? 0 : 1);
        EXPECT_EQ(run.Err, c.Message);
        EXPECT_EQ(QFileInfo::exists(Path("out.png")), c.Message.isEmpty());
        QFile::remove(Path("out.png"));
    }
}

// Sizes a format cannot hold are refused before computing, in French, where the PNG library
// would have said "Invalid IHDR data" after the computation.
TEST_F(RenderFaultsTest, SizesAFormatCannotHoldAreRefusedBeforeComputing)
{
    struct {
        const char* Output;
        const char* Size;
        const char* Message;
    } const cases[] = {
        {"wide.png", "1000001x2",
         "quorbit: image trop grande pour le format PNG : 1000001 x 2 pixels (1000000 pixels au plus de "
         "côté)\n"},
        {"tall.jpg", "2x65501",
         "quorbit: image trop grande pour le format JPEG : 2 x 65501 pixels (65500 pixels au plus de "
         "côté)\n"},
        {"wide.jpg", "65500x2", ""},
        {"wide.bmp", "1000001x2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        const TRun run = RunShell(
            QString(),
            {"--render", "view.qbx", "--output", c.Output, "--size", c.Size, "--maxiter", "1", "--quiet"},
            FDir);
        EXPECT_EQ(run.Status, *c.Message ? 1 : 0);
        EXPECT_EQ(run.Err, QString::fromUtf8(c.Message));
        EXPECT_EQ(QFileInfo::exists(Path(c.Output)), !*c.Message);
    }
}

// Under a series of address-space limits, the render is either refused before computing for
// want of memory, or written whole: never computed and then lost at the write (the text once
// took a copy of the whole picture).
TEST_F(RenderFaultsTest, ShortMemoryIsFoundBeforeComputing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    for (int megabytes = 280; megabytes <= 480; megabytes += 10) {
        SCOPED_TRACE(megabytes);
        const TRun run = RunShell(QStringLiteral("ulimit -v %1;").arg(megabytes * 1024),
                                  {"--render", "view.qbx", "--output", "big.jpg", "--size", "8192x4096",
                                   "--maxiter", "1", "--threads", "1"},
                                  FDir);
        if (run.Status == 0) {
            EXPECT_EQ(QImageReader(Path("big.jpg")).size(), QSize(8192, 4096));
        } else {
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Err,
                      "quorbit: Image trop grande (8192 x 4096 pixels) : la mémoire ne suffit pas.\n");
        }
        QFile::remove(Path("big.jpg"));
    }
#endif
}

} // namespace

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
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

} // namespace

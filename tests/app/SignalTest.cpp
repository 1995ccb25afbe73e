// Signals from the desktop or a shell: the explorer closes as a quit does on SIGTERM and SIGHUP;
// the render command survives a closed progress pipe and leaves nothing behind when ended.
#include "app/QuorbitMDIFrame.h"
#include "base/IniFile.h"
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString WriteSlowView(const QString& path)
{
    TColorBarsData palette;
    ResetColorBarsData(palette);
    palette.Bars[0] = {0, RGBColor(0, 0, 0)};
    palette.Bars[1] = {20000, RGBColor(255, 255, 255)};
    palette.MaxIter = 20000;
    // Inside the main cardioid: every point takes the whole limit.
    EXPECT_TRUE(WriteParamFile(path, 20000, TPlaneWindow{-0.35L, 0.25L, 0.15L, -0.25L}, palette));
    return path;
}

// Whether the process catches the signal already (its handler is installed).
bool Catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

bool WaitUntilCaught(QProcess& process, int signal)
{
    for (int i = 0; i < 3000 && process.state() == QProcess::Running; ++i) {
        if (Catches(process.processId(), signal))
            return true;
        process.waitForFinished(10);
    }
    return false;
}

// The explorer as the desktop starts it, on a view that computes long, ended by a signal: it
// leaves the preferences of a normal quit ("Sauver en quittant"), its window's place and the
// recent files, and exits normally.
TEST(SignalTest, ExplorerClosesAsAQuitDoesOnSigtermAndSighup)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString home = testenv::NewTempDir();
        const QString view = WriteSlowView(home + QStringLiteral("/lent.qbx"));
        QProcess explorer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORBIT_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        explorer.setProcessEnvironment(env);
        explorer.start(QStringLiteral(QUORBIT_BINARY), {view});
        ASSERT_TRUE(explorer.waitForStarted());
        ASSERT_TRUE(WaitUntilCaught(explorer, signal));
        ::kill(pid_t(explorer.processId()), signal);
        ASSERT_TRUE(explorer.waitForFinished(60000));
        EXPECT_EQ(explorer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(explorer.exitCode(), 0) << explorer.readAllStandardError().toStdString();

        const TIniFile prefs(home + QStringLiteral("/quorbit.ini"));
        EXPECT_TRUE(prefs.ReadError().isEmpty());
        EXPECT_TRUE(prefs.ValueExists(QStringLiteral("Calcul"), QStringLiteral("Calcul Auto")));
        EXPECT_TRUE(prefs.ValueExists(QStringLiteral("Fenêtre principale"), QStringLiteral("Largeur")));
        bool listed = false;
        for (const QString& key : prefs.ReadSection(QStringLiteral("Recent")))
            listed =
                listed || prefs.ReadString(QStringLiteral("Recent"), key, QString()).contains("lent.qbx");
        EXPECT_TRUE(listed);
    }
}

// In the running explorer: the signal closes every document without a question, stops their
// computations, and names the modified ones, left unsaved, on standard error.
TEST(SignalTest, QuitOnSignalAsksNothingAndNamesTheUnsavedDocuments)
{
    const QString dir = testenv::NewTempDir();
    auto frame = std::make_unique<TQuorbitMDIFrame>();
    CreateApplicationForms(frame.get());
    PrefWindowWidth = 160;
    PrefWindowHeight = 120;
    PrefBeep = false;
    frame->show();
    QPointer<TKestrova> changed = frame->OpenParamFile(WriteSlowView(dir + QStringLiteral("/change.qbx")));
    QPointer<TKestrova> kept = frame->OpenParamFile(WriteSlowView(dir + QStringLiteral("/garde.qbx")));
    ASSERT_TRUE(changed && kept);
    ASSERT_TRUE(changed->Computing() && kept->Computing());
    changed->SetModified(true);
    const std::string caption = changed->Caption().toStdString();
    testenv::Messages().Clear();
    TMessageService* const service = &testenv::Messages();
    const TModalHook hook = SetModalHook(nullptr);
    SetModalHook(hook);
    testing::internal::CaptureStderr();
    frame->QuitOnSignal(SIGTERM);
    const std::string err = testing::internal::GetCapturedStderr();
    // The explorer's message service and modal hook are the test's again.
    SetMessageService(service);
    SetModalHook(hook);
    testenv::Settle();

    // One line, and no question (a question would have gone to standard error too).
    EXPECT_EQ(err,
              "quorbit: fin demandée (SIGTERM) : documents modifiés non enregistrés : " + caption + "\n");
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(testenv::WaitFor([&] { return !changed->Computing() && !kept->Computing(); }));
    frame.reset();
    testenv::Settle();
}

// The render command: a progress pipe closed early (`2>&1 | head -c 10`) costs nothing, the
// image is written whole and the status is 0; SIGTERM or SIGINT during the computation or
// the write, or while a video is encoded, ends it with a message and no file, not even a
// temporary one.
TEST(SignalTest, RenderSurvivesAClosedPipeAndLeavesNothingWhenEnded)
{
    const QString dir = testenv::NewTempDir();
    WriteSlowView(dir + QStringLiteral("/lent.qbx"));
    QProcess shell;
    shell.setWorkingDirectory(dir);
    shell.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         QStringLiteral("\"$0\" --render lent.qbx --output pipe.png --size 200x150 --threads 1 2>&1 | "
                        "head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\""),
         QStringLiteral(QUORBIT_BINARY)});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), "0");
    EXPECT_EQ(QImage(dir + QStringLiteral("/pipe.png")).size(), QSize(200, 150));
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/pipe.png")));

    struct {
        int Signal;
        const char* Wait; // what the command has written before the signal
        QStringList Args;
    } const cases[] = {
        {SIGTERM, "Calcul en cours", {"--output", "out.png", "--size", "400x300"}},
        {SIGINT, "Calcul en cours", {"--output", "out.png", "--size", "400x300"}},
        // A quick computation and a long write: the signal comes while the image is written.
        {SIGTERM, "Terminé.", {"--output", "out.png", "--size", "8000x8000", "--maxiter", "1"}},
        // A video being encoded, its first frame in it already.
        {SIGTERM,
         "Image 2 sur",
         {"--output", "zoom.mp4", "--size", "160x120", "--zoom-to", "0,0,2", "--frames", "50"}},
        // Numbered frames: the finished ones stay (for --resume), the one in progress does not.
        {SIGTERM,
         "Image 2 sur",
         {"--output", "f-%d.png", "--size", "400x300", "--zoom-to", "0,0,2", "--frames", "50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Wait);
        QProcess render;
        render.setWorkingDirectory(dir);
        render.setReadChannel(QProcess::StandardError);
        render.start(QStringLiteral(QUORBIT_BINARY),
                     QStringList{"--render", "lent.qbx", "--threads", "1"} + c.Args);
        QString err;
        while (!err.contains(QString::fromUtf8(c.Wait)) && render.waitForReadyRead(60000))
            err += QString::fromUtf8(render.readAllStandardError());
        err += QString::fromUtf8(render.readAllStandardError());
        ASSERT_TRUE(err.contains(QString::fromUtf8(c.Wait))) << err.toStdString();
        // Numbered frames: past the start of frame 2 (its output made ready), the signal comes
        // while it is computed.
        if (c.Args[1].contains(QLatin1Char('%')))
            render.waitForFinished(200);
        if (render.state() == QProcess::Running)
            ::kill(pid_t(render.processId()), c.Signal);
        ASSERT_TRUE(render.waitForFinished(60000));
        err += QString::fromUtf8(render.readAllStandardError());
        if (render.exitCode() == 0) {
            QFile::remove(dir + QLatin1Char('/') + c.Args[1]);
            continue; // the write ended first: nothing to check of an interruption
        }
        EXPECT_EQ(render.exitCode(), 128 + c.Signal);
        const bool frames = c.Args[1].contains(QLatin1Char('%'));
        EXPECT_TRUE(
            err.endsWith(QStringLiteral("quorbit: rendu interrompu (%1) : %2\n")
                             .arg(c.Signal == SIGTERM ? "SIGTERM" : "SIGINT",
                                  frames ? "l'image en cours n'est pas écrite, les images terminées restent"
                                         : "aucune image écrite")))
            << err.toStdString();
        QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (frames) {
            EXPECT_TRUE(left.contains("f-1.png"));
            for (const QString& name : left)
                if (QRegularExpression(QStringLiteral("^f-[0-9]+\\.png$")).match(name).hasMatch())
                    QFile::remove(dir + QLatin1Char('/') + name);
            left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        }
        EXPECT_EQ(left, QStringList{"lent.qbx"});
    }
}

} // namespace

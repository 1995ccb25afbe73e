// The `quorbit` command as a program: it loads only what its own commands use, and hands the
// explorer's command lines over to the explorer program, unchanged.
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using testenv::TRun;

TRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    return testenv::RunProgram(program, args, testenv::NewTempDir(), env, 60000);
}

// A copy of the command in root/bin.
QString CopyCommand(const QString& root)
{
    const QString command = root + "/bin/quorbit";
    if (!QDir().mkpath(root + "/bin") || !QFile::copy(QStringLiteral(QUORBIT_BINARY), command))
        return {};
    return command;
}

// A stand-in explorer at path that prints its arguments and the folder it was told.
bool WriteStandInExplorer(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nprintf '%s|' \"$0\" \"$@\"\necho \"dir=$QUORBIT_PROGRAM_DIR\"\n");
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// The libraries the dynamic loader maps for the command (LD_TRACE_LOADED_OBJECTS: it lists
// them and runs nothing): none of the explorer's widget, printing and network libraries, and
// no video library (those are loaded only to encode a video).
TEST(ExplorerLaunch, CommandLoadsNoExplorerLibraries)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const TRun run = RunProgram(QStringLiteral(QUORBIT_BINARY), {}, env);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    ASSERT_TRUE(run.Out.contains("libQt6Core")) << run.Out.toStdString();
    for (const char* library :
         {"libQt6Widgets", "libQt6PrintSupport", "libQt6Network", "libavcodec", "libavformat"})
        EXPECT_FALSE(run.Out.contains(QLatin1String(library))) << library;
}

// Beside the command (a build folder) or in ../libexec/quorbit (installed): the explorer gets
// the command's arguments unchanged and the command's folder; the one beside it first.
TEST(ExplorerLaunch, HandsTheCommandLineToTheExplorer)
{
    const QStringList args = {"--new-window", "une vue.qbx", "--", "-autre.qbx"};
    struct TCase {
        const char* Name;
        QStringList Explorers;
        QString Expected;
    };
    const TCase cases[] = {
        {"beside", {"bin/quorbit-explorer"}, "bin/quorbit-explorer"},
        {"libexec", {"libexec/quorbit/quorbit-explorer"}, "libexec/quorbit/quorbit-explorer"},
        {"both", {"bin/quorbit-explorer", "libexec/quorbit/quorbit-explorer"}, "bin/quorbit-explorer"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString root = QDir(testenv::NewTempDir()).canonicalPath();
        const QString command = CopyCommand(root);
        ASSERT_FALSE(command.isEmpty());
        for (const QString& explorer : c.Explorers)
            ASSERT_TRUE(WriteStandInExplorer(root + "/" + explorer));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUORBIT_PROGRAM_DIR"));
        const TRun run = RunProgram(command, args, env);
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        // The shell's $0 is the path it was started with; the arguments follow unchanged.
        EXPECT_EQ(run.Out, root + "/" + c.Expected + "|" + args.join("|") + "|dir=" + root + "/bin/\n");
    }
}

// No explorer anywhere: a French message naming where it was looked for, and status 127.
TEST(ExplorerLaunch, MissingExplorerIsTold)
{
    const QString root = testenv::NewTempDir();
    const QString command = CopyCommand(root);
    ASSERT_FALSE(command.isEmpty());
    const TRun run = RunProgram(command, {"vue.qbx"}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.Status, 127);
    EXPECT_TRUE(run.Err.startsWith("quorbit: impossible de démarrer l'explorateur")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("quorbit-explorer")) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    // Its own commands still work there.
    EXPECT_EQ(RunProgram(command, {"--version"}, QProcessEnvironment::systemEnvironment()).Status, 0);
}

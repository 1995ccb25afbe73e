// The command line's conventions, run as a user runs the program: no display and no Qt
// platform named, so that anything that would open a window fails loudly instead.
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testenv::TRun;

// Runs the program in a new temporary directory with the caller's environment, less the three
// variables that would lead Qt to a display or a platform plugin.
TRun RunWithoutDisplay(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return testenv::RunProgram(QStringLiteral(QUORBIT_BINARY), args, testenv::NewTempDir(), env, 60000);
}

// The version of the CMake project, read from the build's own description.
QString ProjectVersion()
{
    // An unreadable file and a text without the expected project line both give an empty string,
    // which the caller has to rule out before comparing.
    QFile file(QStringLiteral(QUORBIT_SOURCE_DIR "/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The group stops at the first character that is neither a digit nor a dot, so "VERSION 1.2.3
    // LANGUAGES" would give "1.2.3".
    static const QRegularExpression form(QStringLiteral(R"(project\(Quorbit VERSION ([0-9.]+))"));
    return form.match(QString::fromUtf8(file.readAll())).captured(1);
}

// Both options must succeed with nothing on standard error. The version is compared with the one
// in the project file, so the program and its build description cannot drift apart unnoticed.
TEST(CommandLine, VersionAndHelpNeedNoDisplay)
{
    const QString version = ProjectVersion();
    // Stops here when the project file gave no version, as the comparison below would then blame
    // the program for it.
    ASSERT_FALSE(version.isEmpty());
    const TRun run = RunWithoutDisplay({"--version"});
    EXPECT_EQ(run.Status, 0);
    // Only the first line has to match exactly; the licence may stand anywhere in the output.
    EXPECT_EQ(run.Out.section(QLatin1Char('\n'), 0, 0), "quorbit " + version);
    EXPECT_TRUE(run.Out.contains("GPL-3.0-or-later"));
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();

    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const TRun help = RunWithoutDisplay({option});
        EXPECT_EQ(help.Status, 0);
        EXPECT_TRUE(help.Err.isEmpty()) << help.Err.toStdString();
        // The explorer's usage, then the render command's, in French.
        EXPECT_TRUE(help.Out.startsWith("Utilisation : quorbit [--new-window] [FICHIER.qbx...]"));
        // These names are plain ASCII, so Latin-1 is enough; the accented messages of the usage
        // errors need fromUtf8 instead.
        for (const char* name :
             {"--new-window", "--version", "--render", "--output -", "--format", "--png-compression",
              "--report-format", "total_ms", "setup_ms", "XDG_CONFIG_HOME", "QUORBIT_HOME"})
            EXPECT_TRUE(help.Out.contains(QLatin1String(name))) << name;
    }
    // A help or version among other arguments wins over them.
    EXPECT_EQ(RunWithoutDisplay({"vue.qbx", "-h"}).Status, 0);
    // The next test expects status 2 for "--bogus" alone, so status 0 here shows that --version is
    // honoured even after an unknown option.
    EXPECT_EQ(RunWithoutDisplay({"--bogus", "--version"}).Status, 0);
}

// One wrong command line and the complaint it must produce. Name only labels a failure in the
// test's output.
struct TUsageCase {
    const char* Name;
    QStringList Args;
    const char* Message; // the first line on standard error, after "quorbit: "
};

// Runs the program once for each case and checks the status, the silent standard output, the exact
// first line of the error text and the usage line right after it.
TEST(CommandLine, UsageErrorsSayWhyShowTheUsageAndOpenNoWindow)
{
    // Two cases leave out --render and still expect a render command's complaint: "--output x.png"
    // is told that the parameter file is missing, and "vue.qbx --quiet" is told about vue.qbx, not
    // about --quiet. The PNG level 10 is the first integer above the accepted 0 to 9.
    const TUsageCase cases[] = {
        {"unknown long option", {"--bogus"}, "option inconnue : --bogus"},
        {"unknown short option", {"-x", "vue.qbx"}, "option inconnue : -x"},
        {"unknown option after a file", {"vue.qbx", "--new-window", "--zoom"}, "option inconnue : --zoom"},
        {"render option without --render",
         {"--output", "x.png"},
         "fichier paramètre manquant (--render FICHIER.qbx)"},
        {"render flag without --render", {"vue.qbx", "--quiet"}, "argument inattendu : vue.qbx"},
        {"Qt option without its value", {"-style"}, "l'option -style attend une valeur"},
        {"report with the image on standard output",
         {"--render", "v.qbx", "--output", "-", "--report"},
         "le compte rendu (--report) ne peut pas accompagner --output - : la sortie standard reçoit l'image"},
        {"PNG level",
         {"--render", "v.qbx", "--output", "x.png", "--png-compression", "10"},
         "compression PNG invalide : 10 (attendu un entier de 0 à 9)"},
        {"image format",
         {"--render", "v.qbx", "--output", "x.png", "--format", "gif"},
         "format d'image inconnu : gif (attendu png, jpeg ou bmp)"},
        {"report format",
         {"--render", "v.qbx", "--output", "x.png", "--report-format", "xml"},
         "format de compte rendu inconnu : xml (attendu text ou json)"},
    };
    for (const TUsageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunWithoutDisplay(c.Args);
        // Without a display an explorer would abort: status 2 says no window was tried.
        EXPECT_EQ(run.Status, 2);
        // Standard output can carry the image itself, so a complaint must not end up there.
        EXPECT_TRUE(run.Out.isEmpty());
        const QStringList lines = run.Err.split(QLatin1Char('\n'));
        // value() gives an empty string for a line that is not there, so a run that printed too
        // little fails the check instead of reading past the list.
        EXPECT_EQ(lines.value(0), QStringLiteral("quorbit: ") + QString::fromUtf8(c.Message));
        EXPECT_TRUE(lines.value(1).startsWith("Utilisation : quorbit")) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("quorbit --help")) << run.Err.toStdString();
    }
}

} // namespace

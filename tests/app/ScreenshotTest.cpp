// The explorer run as a process with QUORBIT_SCREENSHOT: it takes its picture and ends even
// when its start-up shows a modal message.
#include "common/TestEnvironment.h"
#include "document/ParamFile.h"
#include "palette/ColorBars.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Screenshot, IsTakenOverAModalMessageAtStartUpAndTheProgramEnds)
{
    const struct {
        const char* Name;
        QByteArray Preferences; // empty: quorbit.ini is a FIFO
    } cases[] = {
        // The document opened from the command line cannot have that size: a message.
        {"message at the document's creation",
         "[Application]\r\nLargeur=2147483647\r\nHauteur=2147483647\r\n"},
        // The preferences cannot be read: a message while the frame is being created.
        {"message at the frame's creation", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString home = testenv::NewTempDir();
        const QString ini = home + QStringLiteral("/quorbit.ini");
        if (c.Preferences.isEmpty())
            ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        else
            testenv::WriteBytes(ini, c.Preferences);
        TColorBarsData palette;
        ResetColorBarsData(palette);
        const QString view = home + QStringLiteral("/vue.qbx");
        ASSERT_TRUE(WriteParamFile(view, 50, DefaultPlaneWindow, palette));
        const QString shot = home + QStringLiteral("/shot.png");

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORBIT_HOME"), home);
        env.insert(QStringLiteral("QUORBIT_SCREENSHOT"), shot + QStringLiteral(",500"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORBIT_BINARY), {view});
        ASSERT_TRUE(process.waitForFinished(60000)) << "the program never ended";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(QImage(shot).isNull()) << "no picture";
    }
}

} // namespace

/*
 * Prepares the process that the tests run in. main creates the temporary directories and sets the
 * environment before it builds the QApplication, then installs the message service and runs the
 * tests. A listener resets the shared state before each test, and the testenv functions reach that
 * state through the globals below.
 */
#include "TestEnvironment.h"
#include "base/Prefs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// Not owned: this and gHome point to locals of main, so the accessors work only while main runs.
TScriptedMessageService* gMessages = nullptr;
QTemporaryDir* gHome = nullptr;
// Owning: each directory lasts until main clears the list, not just for its test.
std::vector<std::unique_ptr<QTemporaryDir>> gTemps;

// Each test starts from clean preferences, an empty QUORBIT_HOME (no preferences file left by
// an earlier test), no recorded messages and no modal script.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Empties the directory but keeps it, because QUORBIT_HOME is set only once.
        QDir home(gHome->path());
        for (const QString& name : home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            QFileInfo(home.filePath(name)).isDir() ? (void)QDir(home.filePath(name)).removeRecursively()
                                                   : (void)home.remove(name);
        gMessages->Clear();
        SetModalHook([](QDialog*) { return int(mrCancel); });
        ResetAllPreferences();
    }
};
} // namespace

namespace testenv {
TScriptedMessageService& Messages()
{
    return *gMessages;
}
QString HomeDir()
{
    return gHome->path();
}
QString NewTempDir()
{
    gTemps.push_back(std::make_unique<QTemporaryDir>());
    return gTemps.back()->path();
}
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}
} // namespace testenv

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed; a platform already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    gHome = &home;
    qputenv("QUORBIT_HOME", home.path().toUtf8());
    // Qt's own settings (the file dialogs' last folder and history) stay inside the run too.
    QTemporaryDir qtConfig;
    qputenv("XDG_CONFIG_HOME", qtConfig.path().toUtf8());
    QApplication app(argc, argv);
    TScriptedMessageService messages;
    gMessages = &messages;
    SetMessageService(&messages);
    InitAppDir();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    int rc = RUN_ALL_TESTS();
    // Uninstalled before the local service is destroyed.
    SetMessageService(nullptr);
    // Removes the tests' directories now rather than during static destruction.
    gTemps.clear();
    return rc;
}

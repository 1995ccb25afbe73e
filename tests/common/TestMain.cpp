#include "TestEnvironment.h"

#include "base/Prefs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
TScriptedMessageService* gMessages = nullptr;
QTemporaryDir* gHome = nullptr;
std::vector<std::unique_ptr<QTemporaryDir>> gTemps;

// Each test starts from clean preferences, no recorded messages and no modal script.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        gMessages->Clear();
        SetModalHook([](QDialog*) { return int(mrCancel); });
        ResetAllPreferences();
    }
};
} // namespace

namespace testenv {
TScriptedMessageService& Messages() { return *gMessages; }
QString HomeDir() { return gHome->path(); }
QString NewTempDir()
{
    gTemps.push_back(std::make_unique<QTemporaryDir>());
    return gTemps.back()->path();
}
} // namespace testenv

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    gHome = &home;
    qputenv("QUORBIT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    TScriptedMessageService messages;
    gMessages = &messages;
    SetMessageService(&messages);
    InitAppDir();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    int rc = RUN_ALL_TESTS();
    SetMessageService(nullptr);
    gTemps.clear();
    return rc;
}

// Where the settings, the stored palettes and the installed data are, from the environment and
// the program's folder, laid out in temporary folders.
#include "base/AppPaths.h"

#include "base/Prefs.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class TEnv {
public:
    TEnv(const char* name, std::optional<QString> value) : FName(name)
    {
        if (qEnvironmentVariableIsSet(name))
            FOld = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~TEnv()
    {
        if (FOld)
            qputenv(FName, FOld->toLocal8Bit());
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    std::optional<QString> FOld;
};

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    testenv::WriteBytes(path, "[Calcul]\r\n");
}

// An installed tree <root>/bin (the program) and <root>/share/quorbit, with the program's
// folder pointed at bin for the test.
class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRoot = testenv::NewTempDir();
        ASSERT_TRUE(QDir(FRoot).mkpath("bin"));
        AppPaths::SetProgramDirOverride(FRoot + "/bin");
    }
    void TearDown() override
    {
        AppPaths::SetProgramDirOverride(QString());
        InitAppDir();
    }
    QString Bin() const { return FRoot + "/bin/"; }
    QString Data() const { return FRoot + "/share/quorbit/"; }
    void Install() const { ASSERT_TRUE(QDir(FRoot).mkpath("share/quorbit/palettes")); }

    QString FRoot;
};

TEST_F(AppPathsTest, SettingsAndPalettesGoWhereTheEnvironmentSays)
{
    const QString home = testenv::NewTempDir();
    const QString xdg = testenv::NewTempDir();
    TEnv homeVar("HOME", home);
    struct TCase {
        const char* Name;
        std::optional<QString> QuorbitHome, ConfigHome, DataHome;
        bool Portable; // a quorbit.ini in the program's folder
        QString Settings, Palettes;
    };
    const QString own = testenv::NewTempDir() + "/own";
    const TCase cases[] = {
        {"the XDG variables",
         {},
         xdg + "/config",
         xdg + "/data",
         false,
         xdg + "/config/quorbit/",
         xdg + "/data/quorbit/palettes/"},
        {"their defaults",
         {},
         {},
         {},
         false,
         home + "/.config/quorbit/",
         home + "/.local/share/quorbit/palettes/"},
        {"a relative XDG value is not a place",
         {},
         QString("rel"),
         QString("rel"),
         false,
         home + "/.config/quorbit/",
         home + "/.local/share/quorbit/palettes/"},
        {"a portable copy", {}, xdg + "/config", xdg + "/data", true, Bin(), Bin()},
        {"QUORBIT_HOME over the XDG places", own, xdg + "/config", xdg + "/data", false, own + "/",
         own + "/"},
        {"QUORBIT_HOME over a portable copy", own, {}, {}, true, own + "/", own + "/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Bin() + "quorbit.ini");
        if (c.Portable)
            Touch(Bin() + "quorbit.ini");
        TEnv quorbitHome("QUORBIT_HOME", c.QuorbitHome);
        TEnv config("XDG_CONFIG_HOME", c.ConfigHome);
        TEnv data("XDG_DATA_HOME", c.DataHome);
        InitAppDir();
        EXPECT_EQ(AppDir(), c.Settings);
        EXPECT_EQ(PaletteDir(), c.Palettes);
        // The settings folder is made at once; the palettes' with the first palette stored.
        EXPECT_TRUE(QFileInfo(AppDir()).isDir());
    }
}

TEST_F(AppPathsTest, InstalledDataIsBesideTheProgramsBinFolder)
{
    EXPECT_EQ(AppPaths::InstalledDataDir(), QString());
    Install();
    EXPECT_EQ(AppPaths::InstalledDataDir(), Data());
}

TEST_F(AppPathsTest, RelativeStoredNamesAreLookedForInTheProgramsFolderThenTheData)
{
    const QString elsewhere = testenv::NewTempDir();
    struct TCurrentDir {
        QString Old = QDir::currentPath();
        explicit TCurrentDir(const QString& dir) { QDir::setCurrent(dir); }
        ~TCurrentDir() { QDir::setCurrent(Old); }
    } cd(elsewhere);

    // Not installed: the program's folder, then the current folder; a missing name is named
    // in the program's folder.
    Touch(Bin() + "examples/Quorbit.qbx");
    Touch(elsewhere + "/ici.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("examples/Quorbit.qbx"), Bin() + "examples/Quorbit.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("ici.qbx"), elsewhere + "/ici.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("Quorbit.qbx"), Bin() + "Quorbit.qbx");

    // Installed: the data folder holds the default view; a missing name is named there.
    Install();
    Touch(Data() + "Quorbit.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("Quorbit.qbx"), Data() + "Quorbit.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("examples/Quorbit.qbx"), Bin() + "examples/Quorbit.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile("absent.qbx"), Data() + "absent.qbx");

    // An absolute name stays (cleaned); an empty one stays empty.
    EXPECT_EQ(AppPaths::ResolveStoredFile("/data/./vues/../vue.qbx"), "/data/vue.qbx");
    EXPECT_EQ(AppPaths::ResolveStoredFile(QString()), QString());
}

} // namespace

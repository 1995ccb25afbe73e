// The list of stored palettes: reading the program's folder and the current folder, item texts,
// and the check of a typed name.
#include "palette/StoredPatterns.h"

#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testenv::Palette;

// Runs with another current folder and puts the old one back.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& dir) : FOld(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentFolder() { QDir::setCurrent(FOld); }

private:
    QString FOld;
};

void Store(const QString& dir, const QString& name, int maxIter)
{
    ASSERT_TRUE(WritePaletteFile(PatternFilePath(dir, name), name, Palette({{0, 1}, {maxIter, 2}}, maxIter),
                                 maxIter));
}

QStringList Items(const TStoredPatterns& patterns)
{
    QStringList items;
    for (int i = 0; i < patterns.Count(); ++i)
        items << patterns.ItemText(i);
    return items;
}

TEST(StoredPatterns, ProgramFolderThenCurrentFolderEachFileOnce)
{
    const QString app = testenv::HomeDir();
    ASSERT_EQ(AppDir(), QDir(app).absolutePath() + "/");
    const QString elsewhere = testenv::NewTempDir();
    Store(app, "Feu", 500);
    Store(app, "Braise", 64);
    Store(elsewhere, "Ocean", 1000);
    Store(elsewhere, "Feu", 80); // another file of the same name: both are listed

    {
        // Started elsewhere: the palettes stored in the program's folder are still listed.
        CurrentFolder cd(elsewhere);
        EXPECT_EQ(StoredPatternFolders(), (QStringList{AppDir(), QDir(elsewhere).canonicalPath()}));
        TStoredPatterns patterns;
        patterns.ReadFolders(StoredPatternFolders());
        EXPECT_EQ(Items(patterns), (QStringList{"Braise (64)", "Feu (500)", "Feu (80)", "Ocean (1000)"}));
    }
    {
        // Started in the program's folder: its files are read once.
        CurrentFolder cd(app);
        TStoredPatterns patterns;
        patterns.ReadFolders(StoredPatternFolders());
        EXPECT_EQ(Items(patterns), (QStringList{"Braise (64)", "Feu (500)"}));
    }
    // The same folder reached through a link is the same folder.
    const QString link = testenv::NewTempDir() + "/lien";
    ASSERT_TRUE(QFile::link(app, link));
    TStoredPatterns patterns;
    patterns.ReadFolders({app, link, app + "/../" + QFileInfo(app).fileName()});
    EXPECT_EQ(Items(patterns), (QStringList{"Braise (64)", "Feu (500)"}));
    EXPECT_EQ(patterns.At(1).Data, Palette({{0, 1}, {500, 2}}, 500));
}

TEST(StoredPatterns, ItemTextsAndAppendedEntries)
{
    TStoredPatterns patterns;
    patterns.Append("Feu", Palette({{0, 1}}, 500));
    patterns.Append("Feu", Palette({}, 500));
    patterns.Append("", Palette({}, 0));
    EXPECT_EQ(Items(patterns), (QStringList{"Feu (500)", "Feu (500)", " (0)"}));
    EXPECT_EQ(ColorBarCount(patterns.At(0).Data), 1);
}

TEST(StoredPatterns, NamesThatCannotNameAFileAreRefused)
{
    struct {
        QString name;
        bool ok;
        const char* says; // a piece of the message
    } cases[] = {
        {"Feu", true, ""},
        {"Coucher de soleil", true, ""},
        {QString::fromUtf8("Été 2024 (doux)"), true, ""},
        {".cachée", true, ""},
        {"", false, "Entrez un nom"},
        {"   ", false, "Entrez un nom"},
        {"a/b", false, "« / »"},
        {"../Feu", false, "« / »"},
        {"C:\\Feu", false, "« \\ »"},
        {"deux\nlignes", false, "caractère de contrôle"},
        {"tab\tulation", false, "caractère de contrôle"},
        {QString(QChar(0)) + "x", false, "caractère de contrôle"},
        {QString(251, QLatin1Char('x')), true, ""},
        {QString(252, QLatin1Char('x')), false, "trop long"},
        {QString(126, QChar(0xE9)), false, "trop long"}, // 252 bytes once encoded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        QString message;
        EXPECT_EQ(CheckPatternName(c.name, &message), c.ok);
        if (c.ok)
            EXPECT_TRUE(message.isEmpty());
        else
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    }
    // The names accepted can be written and read back.
    const QString dir = testenv::NewTempDir();
    for (const QString& name :
         {QString("Feu"), QString::fromUtf8("Été 2024 (doux)"), QString(251, QLatin1Char('x'))}) {
        Store(dir, name, 10);
        EXPECT_EQ(ReadPaletteFile(PatternFilePath(dir, name)).Name, name);
    }
    EXPECT_EQ(PatternFilePath("/a/b/", "Feu"), "/a/b/Feu.pal");
    EXPECT_EQ(PatternFilePath("/a/b", "Feu"), "/a/b/Feu.pal");
}

} // namespace

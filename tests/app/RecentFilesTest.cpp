// Recent files: the list (order, limit, re-adding, the INI section), the entries of the frame's
// and the documents' "&Fichier" menus, and the frame using them across two runs; files dropped
// on the frame.
#include "app/RecentFiles.h"

#include "app/DragNDropForm.h"
#include "app/PreferencesFile.h"
#include "app/QuorbitMDIFrame.h"
#include "base/IniFile.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testenv::Settle;

QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions)
        texts << a->text();
    return texts;
}

// The actions of a menu after its last separator (its recent-files entries).
QStringList EntriesAfterLastSeparator(const QMenu* menu)
{
    const QList<QAction*> all = menu->actions();
    qsizetype last = -1;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i]->isSeparator())
            last = i;
    return Texts(all.mid(last + 1));
}

TEST(RecentFileList, KeepsTheLastFourOldestFirst)
{
    TRecentFileList list(4);
    for (const char* name : {"/a/A.qbx", "/a/B.qbx", "/a/C.qbx", "/a/D.qbx", "/a/E.qbx"})
        list.AddFile(QString::fromLatin1(name));
    EXPECT_EQ(list.Files(), (QStringList{"/a/B.qbx", "/a/C.qbx", "/a/D.qbx", "/a/E.qbx"}));
    // The most recent first, with accelerator 1.
    QStringList captions;
    for (int n = list.Count() - 1; n >= 0; --n)
        captions << list.Caption(n);
    EXPECT_EQ(captions, (QStringList{"&1 E.qbx", "&2 D.qbx", "&3 C.qbx", "&4 B.qbx"}));

    // Added again, in another letter case: moved to the most recent end, not doubled.
    list.AddFile(QStringLiteral("/A/b.QBX"));
    EXPECT_EQ(list.Files(), (QStringList{"/a/C.qbx", "/a/D.qbx", "/a/E.qbx", "/A/b.QBX"}));

    // Same name in two folders: the same text with different numbers; "&" shows as itself.
    TRecentFileList two(4);
    two.AddFile(QStringLiteral("/x/vue.qbx"));
    two.AddFile(QStringLiteral("/y/vue.qbx"));
    two.AddFile(QStringLiteral("/y/R&D.qbx"));
    EXPECT_EQ(two.Caption(0), QStringLiteral("&3 vue.qbx"));
    EXPECT_EQ(two.Caption(1), QStringLiteral("&2 vue.qbx"));
    EXPECT_EQ(two.Caption(2), QStringLiteral("&1 R&&D.qbx"));
}

TEST(RecentFileList, IniSectionRoundTrip)
{
    const QString path = testenv::NewTempDir() + QStringLiteral("/quorbit.ini");
    testenv::WriteBytes(path,
                        "[Calcul]\r\nBeep=1\r\n[Recent]\r\n0=/old/one.qbx\r\n1=****\r\n3=/old/three.qbx\r\n"
                        "4=/old/beyond.qbx\r\n2=\r\n[Application]\r\nLargeur=480\r\n");
    TRecentFileList list(4);
    TIniFile ini(path);
    // Key 1 is the empty mark, key 2 names nothing, key 4 is beyond the limit.
    TRecentFileList::ReadIni(ini, QStringLiteral("Recent"), 4, [&](const QString& f) { list.AddFile(f); });
    EXPECT_EQ(list.Files(), (QStringList{"/old/one.qbx", "/old/three.qbx"}));

    list.AddFile(QStringLiteral("/new/é vue.qbx"));
    list.SaveToIni(ini, QStringLiteral("Recent"));
    ASSERT_TRUE(ini.UpdateFile());
    const TIniFile back(path);
    EXPECT_EQ(back.ReadSection(QStringLiteral("Recent")), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(back.ReadString("Recent", "2", {}), QStringLiteral("/new/é vue.qbx"));
    // The other sections stay as they were.
    EXPECT_TRUE(back.ReadBool("Calcul", "Beep", false));
    EXPECT_EQ(back.ReadInteger("Application", "Largeur", 0), 480);
}

TEST(RecentFilesMenus, EntriesFollowTheListInEveryRegisteredMenu)
{
    QMenu frameMenu;
    frameMenu.addAction(QStringLiteral("Quitter"));
    TMDIRecentFiles recent;
    recent.SetMenu(&frameMenu);
    QStringList opened;
    recent.OnFileOpenQuery = [&](QObject*, const QString& f) { opened << f; };
    // An empty list: no separator after "Quitter".
    EXPECT_EQ(frameMenu.actions().size(), 1);

    auto docMenuOwner = std::make_unique<QMenu>();
    QMenu* docMenu = docMenuOwner.get();
    docMenu->addAction(QStringLiteral("Quitter"));
    recent.RegisterMenu(docMenu);
    EXPECT_EQ(docMenu->actions().size(), 2); // its separator comes at once

    recent.AddFile(QStringLiteral("/f/un.qbx"));
    recent.AddFile(QStringLiteral("/f/deux.qbx"));
    ASSERT_EQ(frameMenu.actions().size(), 4);
    EXPECT_TRUE(frameMenu.actions()[1]->isSeparator());
    EXPECT_EQ(EntriesAfterLastSeparator(&frameMenu), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));
    EXPECT_EQ(EntriesAfterLastSeparator(docMenu), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));

    // A click on a frame entry or on its copy hands the full name over; the list stays.
    recent.Entries()[1]->trigger();
    recent.ChildEntries(docMenu)[0]->trigger();
    EXPECT_EQ(opened, (QStringList{"/f/un.qbx", "/f/deux.qbx"}));
    EXPECT_EQ(recent.Files(), (QStringList{"/f/un.qbx", "/f/deux.qbx"}));

    // A menu registered later gets the entries at once (a duplicated document, for one).
    QMenu late;
    recent.RegisterMenu(&late);
    EXPECT_EQ(EntriesAfterLastSeparator(&late), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));

    // A destroyed menu drops out; the next change does not touch it.
    docMenuOwner.reset();
    EXPECT_EQ(recent.RegisteredMenuCount(), 1);
    recent.AddFile(QStringLiteral("/f/trois.qbx"));
    EXPECT_EQ(EntriesAfterLastSeparator(&late), (QStringList{"&1 trois.qbx", "&2 deux.qbx", "&3 un.qbx"}));
    recent.UnregisterMenu(&late);
    EXPECT_EQ(recent.RegisteredMenuCount(), 0);
    Settle();
}

// ---- The frame ----------------------------------------------------------------------------------

class RecentFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testenv::NewTempDir();
        Start();
    }
    void TearDown() override
    {
        frame.reset();
        Settle();
    }
    void Start()
    {
        frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
        PrefWindowWidth = 120;
        PrefWindowHeight = 90;
        PrefBeep = false;
        PrefAutoCompute = false;
        frame->show();
        Settle();
    }
    void Restart()
    {
        ASSERT_TRUE(frame->close());
        frame.reset();
        Settle();
        Start();
    }
    QString View(const QString& name)
    {
        const QString path = dir + QLatin1Char('/') + name;
        EXPECT_TRUE(
            WriteParamFile(path, 50, DefaultPlaneWindow, testenv::Palette({{0, 0}, {50, 0xFFFFFF}}, 50)));
        return path;
    }
    QStringList Captions() const
    {
        QStringList c;
        for (TKestrova* d : frame->Documents())
            c << d->Caption();
        return c;
    }

    std::unique_ptr<TQuorbitMDIFrame> frame;
    QString dir;
};

TEST_F(RecentFrameTest, OpenedFilesComeBackAtTheNextStart)
{
    const QString one = View(QStringLiteral("un.qbx")), two = View(QStringLiteral("deux.qbx"));
    ASSERT_NE(frame->OpenParamFile(one), nullptr);
    ASSERT_NE(frame->OpenParamFile(two), nullptr);
    // In the frame's menu and in each document's own "&Fichier".
    EXPECT_EQ(EntriesAfterLastSeparator(frame->Fichier), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));
    for (TKestrova* doc : frame->Documents())
        EXPECT_EQ(EntriesAfterLastSeparator(doc->Fichier), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));
    Restart();
    const TIniFile ini(PreferencesFileName());
    EXPECT_EQ(ini.ReadString("Recent", "0", {}), one);
    EXPECT_EQ(ini.ReadString("Recent", "1", {}), two);
    EXPECT_TRUE(frame->Documents().isEmpty());
    EXPECT_EQ(EntriesAfterLastSeparator(frame->Fichier), (QStringList{"&1 deux.qbx", "&2 un.qbx"}));

    // The second entry opens "un.qbx", which moves to the top.
    frame->MDIRecentFiles->Entries()[1]->trigger();
    Settle();
    EXPECT_EQ(Captions(), QStringList{"un.qbx"});
    EXPECT_EQ(EntriesAfterLastSeparator(frame->Documents()[0]->Fichier),
              (QStringList{"&1 un.qbx", "&2 deux.qbx"}));
    EXPECT_TRUE(testenv::Messages().Messages.empty());
}

TEST_F(RecentFrameTest, SavedAndDefaultDocumentsShareTheEntries)
{
    const QString saved = dir + QStringLiteral("/gardé.qbx");
    SetModalHook([&](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            files->selectFile(saved);
            return int(mrOk);
        }
        return int(mrCancel);
    });
    TKestrova* doc = frame->NewChild();
    ASSERT_TRUE(doc->Enregistrerlesparamtressous1Click());
    EXPECT_EQ(frame->MDIRecentFiles->Files(), QStringList{saved});
    // "Paramètres par défaut" rebuilds every menu, the new document's too.
    PrefDefaultsFile = View(QStringLiteral("defaut.qbx"));
    frame->Dfaut1Click();
    for (TKestrova* d : frame->Documents())
        EXPECT_EQ(EntriesAfterLastSeparator(d->Fichier), QStringList{"&1 gardé.qbx"});
    // A duplicated document has them at once.
    frame->Dupliquerfentre1Click();
    EXPECT_EQ(EntriesAfterLastSeparator(frame->ActiveDocument()->Fichier), QStringList{"&1 gardé.qbx"});
}

TEST_F(RecentFrameTest, AVanishedFileIsReportedAndStaysInTheList)
{
    const QString gone = View(QStringLiteral("parti.qbx"));
    ASSERT_NE(frame->OpenParamFile(gone), nullptr);
    frame->Fermertoutes1Click();
    Settle();
    ASSERT_TRUE(QFile::remove(gone));
    frame->MDIRecentFiles->Entries()[0]->trigger();
    Settle();
    EXPECT_EQ(testenv::Messages().Texts(), QStringList{QStringLiteral("Fichier non trouvé.\r") + gone});
    EXPECT_TRUE(frame->Documents().isEmpty());
    EXPECT_EQ(frame->MDIRecentFiles->Files(), QStringList{gone});
    Restart();
    EXPECT_EQ(frame->MDIRecentFiles->Files(), QStringList{gone});
}

// ---- Dropped files --------------------------------------------------------------------------

TEST(DroppedFiles, OnlyLocalFilesInTheirOrder)
{
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.qbx")),
                           QUrl(QStringLiteral("https://example.org/vue.qbx")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/c.pal")),
                           QUrl(QStringLiteral("sftp://h/x.qbx"))};
    EXPECT_EQ(DroppedFileNames(urls), (QStringList{"/tmp/a b.qbx", "/tmp/c.pal"}));
    EXPECT_TRUE(DroppedFileNames({QUrl(QStringLiteral("https://example.org/vue.qbx"))}).isEmpty());
}

// Drags the addresses over the frame and drops them; returns whether the drag was accepted.
bool DropOn(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    Settle();
    return drop.isAccepted();
}

TEST_F(RecentFrameTest, DroppedFilesOpenAsParameterFiles)
{
    EXPECT_TRUE(frame->DragAccept());
    EXPECT_TRUE(frame->acceptDrops());
    const QString a = View(QStringLiteral("a.qbx")), b = View(QStringLiteral("b.qbx"));
    ASSERT_TRUE(DropOn(frame.get(), {QUrl::fromLocalFile(a)}));
    EXPECT_EQ(Captions(), QStringList{"a.qbx"});

    // Several at once, in order; a palette and a folder are refused one by one, and the rest
    // still opens; each opened file joins the recent files.
    const QString pal = dir + QStringLiteral("/feu.pal");
    testenv::WriteBytes(pal, "[Info]\r\n");
    ASSERT_TRUE(
        DropOn(frame.get(), {QUrl::fromLocalFile(pal), QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir),
                             QUrl(QStringLiteral("https://example.org/c.qbx")), QUrl::fromLocalFile(a)}));
    EXPECT_EQ(Captions(), (QStringList{"a.qbx", "b.qbx", "a.qbx"}));
    EXPECT_EQ(testenv::Messages().Texts(),
              (QStringList{QStringLiteral("Format de fichier non reconnu.\r") + pal,
                           QStringLiteral("Format de fichier non reconnu.\r") + dir}));
    EXPECT_EQ(frame->MDIRecentFiles->Files(), (QStringList{b, a}));

    // Only remote addresses: the drag is refused, nothing happens.
    testenv::Messages().Clear();
    EXPECT_FALSE(DropOn(frame.get(), {QUrl(QStringLiteral("https://example.org/c.qbx"))}));
    EXPECT_EQ(frame->Documents().size(), 3);
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // With drops switched off, nothing is taken.
    frame->SetDragAccept(false);
    EXPECT_FALSE(frame->acceptDrops());
    EXPECT_FALSE(DropOn(frame.get(), {QUrl::fromLocalFile(a)}));
    EXPECT_EQ(frame->Documents().size(), 3);
}

} // namespace

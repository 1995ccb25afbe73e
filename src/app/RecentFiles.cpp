/*
 * Keeps a capped list of file names and mirrors it as numbered entries in one menu and, for the
 * derived class, in copies inside further registered menus. A new file goes through AddFile: the
 * old entries leave, the list changes, new entries are made, then the copies are made again from
 * them. A click travels the other way, from a copy to the entry it was made from, whose position
 * gives the line of the list. Entries and list must therefore be in step when a click arrives.
 * Loading replays the stored names through AddFile.
 */
#include "app/RecentFiles.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/MessageService.h"
#include "base/Prefs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace {
const QString NoEntry = QStringLiteral("****");

// Deletion waits for the event loop, so callers take the action out of its menu and forget their
// own pointer to it as well.
void Discard(QAction* action)
{
    // The action may be the one being triggered right now.
    action->deleteLater();
}
} // namespace

// ---- The list -----------------------------------------------------------------------------------

void TRecentFileList::SetMaxRecentFiles(int count)
{
    // A negative count becomes 0, which empties the list; AddFile then drops each name as soon as
    // it is appended.
    FMaxRecentFiles = std::max(0, count);
    while (FFiles.size() > FMaxRecentFiles)
        FFiles.removeFirst();
}

void TRecentFileList::AddFile(const QString& fileName)
{
    // One match is enough, since the list never holds two names that differ only by case. With
    // room for 4, adding "B" to a, b, c, d gives a, c, d, B: the new spelling stays and nothing
    // else is lost.
    for (qsizetype i = 0; i < FFiles.size(); ++i) {
        if (FFiles[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            FFiles.removeAt(i);
            break;
        }
    }
    FFiles.append(fileName);
    while (FFiles.size() > FMaxRecentFiles)
        FFiles.removeFirst();
}

QString TRecentFileList::Caption(int line) const
{
    QString name = QFileInfo(FFiles.value(line)).fileName();
    // Doubled before the caption's own "&" goes in front, which must stay single to mark the
    // shortcut digit. The newest file "R&D.qbx" gives "&1 R&&D.qbx".
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&") + QString::number(Count() - line) + QLatin1Char(' ') + name;
}

void TRecentFileList::SaveToIni(TIniFile& ini, const QString& section) const
{
    // Without the erase, a list that shrank from 4 names to 2 would leave the old keys "2" and "3"
    // behind.
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, QString::number(i), FFiles[i]);
}

void TRecentFileList::ReadIni(const TIniFile& ini, const QString& section, int maxRecentFiles,
                              const std::function<void(const QString&)>& add)
{
    // Ascending keys hand over the oldest name first, so an add that appends restores the saved
    // order. A missing key is passed over and does not end the loop.
    for (int i = 0; i < maxRecentFiles; ++i) {
        const QString name = ini.ReadString(section, QString::number(i), NoEntry);
        // An empty value names no file: it would only make an empty entry.
        if (name != NoEntry && !name.isEmpty())
            add(name);
    }
}

// ---- One menu -----------------------------------------------------------------------------------

TRecentFiles::TRecentFiles(QObject* owner) : QObject(owner) {}

TRecentFiles::~TRecentFiles()
{
    if (FMenu) {
        for (QAction* a : std::as_const(FEntries))
            FMenu->removeAction(a);
    }
    qDeleteAll(FEntries);
}

void TRecentFiles::SetMenu(QMenu* menu)
{
    if (menu == FMenu)
        return;
    // Must run while FMenu is still the old menu, as that is where the entries are taken out.
    RemoveEntries();
    if (FMenu && FSeparator)
        FMenu->removeAction(FSeparator);
    FSeparator = nullptr;
    FSeparatorAdded = false;
    FMenu = menu;
    // The separator has to precede CreateEntries, which appends at the end of the menu. With an
    // empty list it is left to the first AddFile.
    if (FMenu && FList.Count() > 0) {
        FSeparator = FMenu->addSeparator();
        FSeparatorAdded = true;
    }
    CreateEntries();
}

QString TRecentFiles::IniPath() const
{
    return AppDir() + IniFileName;
}

void TRecentFiles::RemoveEntries()
{
    for (QAction* a : std::as_const(FEntries)) {
        if (FMenu)
            FMenu->removeAction(a);
        Discard(a);
    }
    FEntries.clear();
}

// Appends to FEntries without clearing it, so RemoveEntries must come first or every entry would
// appear twice. The loop runs from the newest line down: FEntries[i] shows line Count() - 1 - i,
// the relation MenuItemClick relies on. Without a menu the entries are still created.
void TRecentFiles::CreateEntries()
{
    for (int n = FList.Count() - 1; n >= 0; --n) {
        auto* action = new QAction(FList.Caption(n), this);
        connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
        if (FMenu)
            FMenu->addAction(action);
        FEntries.append(action);
    }
}

void TRecentFiles::AddFile(const QString& fileName)
{
    RemoveEntries();
    if (FMenu && !FSeparatorAdded) {
        // With the first file: an empty list shows no separator.
        FSeparator = FMenu->addSeparator();
        FSeparatorAdded = true;
    }
    FList.AddFile(fileName);
    CreateEntries();
}

void TRecentFiles::RebuildMenu()
{
    RemoveEntries();
    CreateEntries();
}

void TRecentFiles::MenuItemClick(QAction* sender)
{
    if (OnClick)
        OnClick(sender);
    // Looked up after OnClick, which may have rebuilt the entries; a sender no longer among them
    // ends the click here.
    const qsizetype index = FEntries.indexOf(sender);
    if (index < 0)
        return;
    const QString fileName = FList.Files().value(FList.Count() - 1 - int(index));
    if (OnFileOpenQuery)
        OnFileOpenQuery(sender, fileName);
}

bool TRecentFiles::SaveToIni() const
{
    TIniFile ini(IniPath());
    // Nothing to write: the file is not created for an empty section.
    if (FList.Count() == 0 && !ini.SectionExists(IniSection))
        return true;
    // An empty list gets here only if the section exists, and the erase then clears the stored
    // names.
    FList.SaveToIni(ini, IniSection);
    return ini.UpdateFile();
}

// Names already in the list are kept, and the loaded ones are added after them. AddFile is
// virtual, so in the derived class each name also refreshes the registered menus.
void TRecentFiles::LoadFromIni()
{
    const TIniFile ini(IniPath());
    // A relative name of an older file is made absolute, as the list keeps them.
    TRecentFileList::ReadIni(ini, IniSection, FList.MaxRecentFiles(),
                             [this](const QString& name) { AddFile(AppPaths::ResolveStoredFile(name)); });
}

// ---- Every document's menu ------------------------------------------------------------------

TMDIRecentFiles::TMDIRecentFiles(QObject* owner) : TRecentFiles(owner) {}

TMDIRecentFiles::~TMDIRecentFiles()
{
    // The document entries belong to the documents' menus; only the records go.
    FChildMenus.clear();
}

void TMDIRecentFiles::AddFile(const QString& fileName)
{
    // The base call comes first because it replaces the frame entries that the copies are made
    // from and point to.
    TRecentFiles::AddFile(fileName);
    RebuildChildMenus();
}

void TMDIRecentFiles::LoadFromIni()
{
    TRecentFiles::LoadFromIni();
    RebuildChildMenus();
}

void TMDIRecentFiles::RegisterMenu(QMenu* menu)
{
    if (!menu)
        return;
    // A second record for the same menu would give it a second separator and a second set of
    // copies.
    for (const TChildMenu& child : std::as_const(FChildMenus)) {
        if (child.Menu == menu)
            return;
    }
    TChildMenu child;
    child.Menu = menu;
    connect(menu, &QObject::destroyed, this, &TMDIRecentFiles::DropDeadMenus);
    // The entries come at once, so that a new menu never waits for the next change of the list.
    RebuildChild(child);
    FChildMenus.append(child);
}

void TMDIRecentFiles::UnregisterMenu(QObject* doc)
{
    // doc may be the menu itself or its parent. The null test stands first because the last one
    // reads through the pointer.
    FChildMenus.removeIf([doc](const TChildMenu& child) {
        return child.Menu.isNull() || child.Menu == doc || child.Menu->parent() == doc;
    });
}

void TMDIRecentFiles::DropDeadMenus()
{
    // isNull(), not the pointer: a menu in its last moments (its destroyed() runs from
    // ~QWidget) is no longer a QMenu, and reading the typed pointer would downcast it.
    FChildMenus.removeIf([](const TChildMenu& child) { return child.Menu.isNull(); });
}

void TMDIRecentFiles::RebuildChild(TChildMenu& child)
{
    // The copies are children of their menu and can die with it, hence the guarded pointers.
    for (const auto& pair : std::as_const(child.Items)) {
        if (QAction* item = pair.first.data()) {
            if (child.Menu)
                child.Menu->removeAction(item);
            Discard(item);
        }
    }
    child.Items.clear();
    if (!child.Menu)
        return;
    if (!child.SeparatorAdded) {
        child.Menu->addSeparator();
        child.SeparatorAdded = true;
    }
    for (QAction* source : std::as_const(FEntries)) {
        auto* item = new QAction(source->text(), child.Menu);
        connect(item, &QAction::triggered, this, [this, item] { ChildItemClick(item); });
        child.Menu->addAction(item);
        child.Items.append({QPointer<QAction>(item), QPointer<QAction>(source)});
    }
}

void TMDIRecentFiles::RebuildChildMenus()
{
    DropDeadMenus();
    for (TChildMenu& child : FChildMenus)
        RebuildChild(child);
}

void TMDIRecentFiles::ChildItemClick(QAction* sender)
{
    // Triggering the frame entry sends the click through MenuItemClick. The return must follow at
    // once: the handler may add a file, which rebuilds the very lists being walked here.
    for (const TChildMenu& child : std::as_const(FChildMenus)) {
        for (const auto& pair : child.Items) {
            if (pair.first == sender && pair.second) {
                pair.second->trigger();
                return;
            }
        }
    }
    MessageDlg(QStringLiteral("Erreur: Child non trouvé"), mtInformation, mbOK);
}

QList<QAction*> TMDIRecentFiles::ChildEntries(const QMenu* menu) const
{
    QList<QAction*> items;
    for (const TChildMenu& child : FChildMenus) {
        if (child.Menu != menu)
            continue;
        for (const auto& pair : child.Items) {
            if (pair.first)
                items.append(pair.first.data());
        }
    }
    return items;
}

int TMDIRecentFiles::RegisteredMenuCount() const
{
    int n = 0;
    for (const TChildMenu& child : FChildMenus)
        n += child.Menu ? 1 : 0;
    return n;
}

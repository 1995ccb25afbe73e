#pragma once
// The last parameter files opened or saved, offered as numbered entries at the end of the
// "&Fichier" menus and kept in the "Recent" section of quorbit.ini.
//
//  - TRecentFileList is the list itself, with no menu: oldest first, at most MaxRecentFiles,
//    a file added again (whatever its letter case) moves to the most recent end, and the INI
//    section holds keys "0" (oldest) up to count - 1.
//  - TRecentFiles keeps the entries of one menu in step with the list: after a "-" separator
//    (added with the first file), the most recent file first as "&1 name", then "&2 name"...
//    Clicking an entry hands its full file name to OnFileOpenQuery; the list is not changed
//    and the file is not checked (the frame does both when it opens the file).
//  - TMDIRecentFiles also copies the entries into the "&Fichier" menu of every document that
//    registered its menu, since that menu replaces the frame's while the document is active.
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class TIniFile;

class TRecentFileList {
public:
    explicit TRecentFileList(int maxRecentFiles = 4) : FMaxRecentFiles(maxRecentFiles) {}

    // Full file names, oldest first.
    const QStringList& Files() const { return FFiles; }
    int Count() const { return int(FFiles.size()); }
    int MaxRecentFiles() const { return FMaxRecentFiles; }
    void SetMaxRecentFiles(int count);

    // Puts the file at the most recent end: a line of the same name in any letter case goes,
    // then the oldest lines go while the list is longer than MaxRecentFiles.
    void AddFile(const QString& fileName);
    void Clear() { FFiles.clear(); }

    // The caption of the entry of line n: "&" + (count - n) + " " + the name without its
    // directory (an "&" in the name is doubled so that it shows).
    QString Caption(int line) const;

    // Section written from scratch: keys "0" .. count - 1.
    void SaveToIni(TIniFile& ini, const QString& section) const;
    // Keys "0" .. MaxRecentFiles - 1 are added in turn through add; missing keys, empty values
    // and the text "****" are skipped.
    static void ReadIni(const TIniFile& ini, const QString& section, int maxRecentFiles,
                        const std::function<void(const QString&)>& add);

private:
    QStringList FFiles;
    int FMaxRecentFiles;
};

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    explicit TRecentFiles(QObject* owner = nullptr);
    ~TRecentFiles() override;

    // The menu whose end receives the entries (nullptr: no menu work at all).
    QMenu* Menu() const { return FMenu; }
    void SetMenu(QMenu* menu);
    // The INI file, relative to AppDir(), and its section.
    QString IniFileName = QStringLiteral("quorbit.ini");
    QString IniSection = QStringLiteral("Recent");
    int MaxRecentFiles() const { return FList.MaxRecentFiles(); }
    void SetMaxRecentFiles(int count) { FList.SetMaxRecentFiles(count); }

    // Called first when an entry is clicked, then OnFileOpenQuery with its full file name.
    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender, const QString& fileName)> OnFileOpenQuery;

    const QStringList& Files() const { return FList.Files(); }
    // The entries now in Menu(), most recent first.
    const QList<QAction*>& Entries() const { return FEntries; }

    virtual void AddFile(const QString& fileName);
    // Writes the section; false (the file unchanged) when the file cannot be written.
    bool SaveToIni() const;
    virtual void LoadFromIni();
    // Removes, then recreates, the entries of Menu().
    void RebuildMenu();
    // The handler of every entry of Menu().
    void MenuItemClick(QAction* sender);

    // AppDir() + IniFileName.
    QString IniPath() const;

protected:
    void RemoveEntries();
    void CreateEntries();

    TRecentFileList FList;
    QPointer<QMenu> FMenu;
    QList<QAction*> FEntries; // entry of line Count() - 1 first
    QAction* FSeparator = nullptr;
    bool FSeparatorAdded = false;
};

class TMDIRecentFiles : public TRecentFiles {
    Q_OBJECT
public:
    explicit TMDIRecentFiles(QObject* owner = nullptr);
    ~TMDIRecentFiles() override;

    void AddFile(const QString& fileName) override;
    void LoadFromIni() override;

    // A document's "&Fichier" menu: it receives a separator and a copy of every entry at once
    // and at every later rebuild, until it is unregistered or destroyed.
    void RegisterMenu(QMenu* menu);
    // Drops the registration of every menu owned by doc (the menu itself stays the document's).
    void UnregisterMenu(QObject* doc);
    // Removes, then recreates, the entries of every registered menu.
    void RebuildChildMenus();
    // The handler of every document entry: clicks the frame entry it copies.
    void ChildItemClick(QAction* sender);

    // The entries now in a registered menu (empty when it is not registered).
    QList<QAction*> ChildEntries(const QMenu* menu) const;
    int RegisteredMenuCount() const;

private:
    struct TChildMenu {
        QPointer<QMenu> Menu;
        bool SeparatorAdded = false;
        QList<QPair<QPointer<QAction>, QPointer<QAction>>> Items; // (document entry, frame entry)
    };
    void RebuildChild(TChildMenu& child);
    void DropDeadMenus();

    QList<TChildMenu> FChildMenus;
};

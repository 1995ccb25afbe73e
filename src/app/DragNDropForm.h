#pragma once
// A main window that accepts files dropped on it from the desktop (text/uri-list) and hands
// their names to OnDragNDrop, in the order the drop lists them. Only local files count: a
// remote address is left out, and a drop holding no local file is refused (the cursor shows
// it). The event fires once the drop is over, so the drag source is never kept waiting while
// the files are opened (and their messages shown).
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>

// The local file names among dropped addresses, in their order.
QStringList DroppedFileNames(const QList<QUrl>& urls);

class TDragNDropForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TDragNDropForm(QWidget* parent = nullptr);

    // Whether the window accepts dropped files.
    bool DragAccept() const { return FDragAccept; }
    void SetDragAccept(bool accept);

    // Sender (the form) and the full file names; the list is only valid during the call.
    std::function<void(QObject* sender, const QStringList& files)> OnDragNDrop;

protected:
    virtual void DoDragNDrop(const QStringList& files);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool FDragAccept = false;
};

#include "app/DragNDropForm.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

QStringList DroppedFileNames(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            const QString name = url.toLocalFile();
            if (!name.isEmpty())
                files << name;
        }
    }
    return files;
}

namespace {
bool HoldsLocalFiles(const QMimeData* mime)
{
    return mime && mime->hasUrls() && !DroppedFileNames(mime->urls()).isEmpty();
}
} // namespace

TDragNDropForm::TDragNDropForm(QWidget* parent) : QMainWindow(parent)
{
    setAcceptDrops(false);
}

void TDragNDropForm::SetDragAccept(bool accept)
{
    FDragAccept = accept;
    setAcceptDrops(accept);
}

void TDragNDropForm::DoDragNDrop(const QStringList& files)
{
    if (OnDragNDrop)
        OnDragNDrop(this, files);
}

void TDragNDropForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (FDragAccept && HoldsLocalFiles(event->mimeData())) {
        if (event->possibleActions() & Qt::CopyAction) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    } else {
        event->ignore();
    }
}

void TDragNDropForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (FDragAccept && HoldsLocalFiles(event->mimeData())) {
        if (event->possibleActions() & Qt::CopyAction) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    } else {
        event->ignore();
    }
}

void TDragNDropForm::dropEvent(QDropEvent* event)
{
    if (!FDragAccept || !HoldsLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    const QStringList files = DroppedFileNames(event->mimeData()->urls());
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
    QPointer<TDragNDropForm> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, files] {
            if (self)
                self->DoDragNDrop(files);
        },
        Qt::QueuedConnection);
}

/*
 * Reduces a drop to its local files and reports them through a queued call. The enter, move and
 * drop events apply the same test and choose the action the same way, so the cursor shown during
 * the drag agrees with what the drop does. SetDragAccept keeps FDragAccept and the widget's own
 * flag in step.
 */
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
// One local file is enough: a mixed drop is taken and its remote addresses are left out later.
bool HoldsLocalFiles(const QMimeData* mime)
{
    return mime && mime->hasUrls() && !DroppedFileNames(mime->urls()).isEmpty();
}

// Takes the drop as a copy when the source offers one, else as the source proposes.
void AcceptAsCopy(QDropEvent* event)
{
    // Copy is preferred because a source told that its files were moved may delete them.
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

// A drag entering or moving over the window: taken when it holds local files and drops are on.
void AnswerDrag(QDragMoveEvent* event, bool dragAccept)
{
    if (dragAccept && HoldsLocalFiles(event->mimeData()))
        AcceptAsCopy(event);
    else
        event->ignore();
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
    // Calling an empty std::function would throw, so a form without a handler ignores the files.
    if (OnDragNDrop)
        OnDragNDrop(this, files);
}

void TDragNDropForm::dragEnterEvent(QDragEnterEvent* event)
{
    AnswerDrag(event, FDragAccept);
}

void TDragNDropForm::dragMoveEvent(QDragMoveEvent* event)
{
    AnswerDrag(event, FDragAccept);
}

void TDragNDropForm::dropEvent(QDropEvent* event)
{
    if (!FDragAccept || !HoldsLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    // Read now, because the event's data may be gone when the queued call runs.
    const QStringList files = DroppedFileNames(event->mimeData()->urls());
    AcceptAsCopy(event);
    // Becomes null if the form is destroyed before the queued call runs.
    QPointer<TDragNDropForm> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, files] {
            if (self)
                self->DoDragNDrop(files);
        },
        Qt::QueuedConnection);
}

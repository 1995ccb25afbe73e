#pragma once
// A document living on the GUI thread for the tests of a real worker thread: the worker's calls
// cross over through the event loop and the worker waits for each, as with the real document.
#include "FakeDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>

class TQueuedDocument : public QObject, public TFakeDocument {
public:
    TQueuedDocument(int w, int h) : TFakeDocument(w, h) {}
    void Synchronize(const std::function<void()>& call) override
    {
        if (QThread::currentThread() == thread())
            call();
        else
            QMetaObject::invokeMethod(
                this, [&call] { call(); }, Qt::BlockingQueuedConnection);
    }
    void Post(const std::function<void()>& call) override
    {
        if (QThread::currentThread() == thread())
            call();
        else
            QMetaObject::invokeMethod(this, call, Qt::QueuedConnection);
    }
};

// Processes events (deferred deletions too) until pred holds or the time runs out.
template <class Pred> bool PumpUntil(Pred pred, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

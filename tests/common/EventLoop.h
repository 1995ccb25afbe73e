#pragma once
// Turning the event loop in widget tests: until something holds, or a few rounds to let what a
// step posted (repaints, queued calls, deferred deletions) happen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace testenv {
// Processes events until cond holds (true) or timeoutMs have passed (false).
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Three rounds of deferred deletions and posted events.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
} // namespace testenv

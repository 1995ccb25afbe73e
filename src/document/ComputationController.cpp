#include "document/ComputationController.h"

#include "base/FileAccess.h"
#include "engine/CalculatorThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <new>

TComputationController::TComputationController(TWorkerFactory factory, QObject* parent)
    : QObject(parent), FFactory(std::move(factory))
{
}

TComputationController::~TComputationController()
{
    Abandon();
}

TComputationController::TStart TComputationController::Start(const TCalcJob& job, QString* failure)
{
    if (Running()) {
        // The old end is handed over before the new computation starts.
        const unsigned endsBefore = FEnds;
        Stop();
        QTimer tick;
        tick.start(20);
        while (FEnds == endsBefore && Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    TCalculatorThread* worker = nullptr;
    QString reason;
    try {
        worker = FFactory(job);
    } catch (const std::bad_alloc&) {
        reason = FileAccess::NoMemoryReason();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    if (!worker) {
        if (failure)
            *failure = reason;
        return TStart::NoWorker;
    }
    // The end is handled on the GUI thread, after the worker's last synchronised call.
    connect(
        worker, &QThread::finished, this, [this, worker] { WorkerFinished(worker); }, Qt::QueuedConnection);
    FWorker = worker;
    if (!worker->Start()) {
        FWorker = nullptr;
        delete worker;
        return TStart::NoThread;
    }
    return TStart::Started;
}

void TComputationController::WorkerFinished(TCalculatorThread* worker)
{
    // The end of a worker already abandoned, or of one that is not the running one, is not
    // handed over.
    if (worker != FWorker)
        return;
    FWorker = nullptr;
    ++FEnds;
    emit Finished(worker);
    worker->deleteLater();
}

bool TComputationController::Stop()
{
    if (!Running())
        return false;
    TCalculatorThread* worker = FWorker;
    if (worker->Suspended())
        worker->Resume();
    const unsigned endsBefore = FEnds;
    worker->RequestStop();
    // A short timer keeps the wait below responsive even when no other event arrives.
    QTimer tick;
    tick.start(20);
    // The worker is released once its end was handed over: it is not read again then.
    while (FEnds == endsBefore && !worker->Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return FEnds != endsBefore;
}

void TComputationController::Abandon()
{
    if (!FWorker)
        return;
    TCalculatorThread* worker = FWorker;
    disconnect(worker, nullptr, this, nullptr);
    if (worker->Suspended())
        worker->Resume();
    worker->RequestStop();
    QTimer tick;
    tick.start(20);
    // Its drawing calls still run on this thread until it is done.
    while (!worker->Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait();
    FWorker = nullptr;
    delete worker;
}

bool TComputationController::Paused() const
{
    return FWorker && FWorker->Suspended();
}

void TComputationController::Pause()
{
    if (FWorker)
        FWorker->Suspend();
}

void TComputationController::Resume()
{
    if (FWorker)
        FWorker->Resume();
}

#include "engine/CalculatorThread.h"

#include <algorithm>
#include <exception>
#include <new>

TCalculatorThread::TCalculatorThread(TCalcDocument* document, const TCalcJob& job, QObject* parent)
    : QThread(parent), FDocument(document), FJob(job)
{
    TCalculation::TLinks links;
    links.Document = document;
    links.Stop = &FStopRequested;
    links.Gate = &FGate;
    links.Priority = &FPriority;
    links.KeepStatus = [this](const QString& text) { KeepStatus(text); };
    FCalculation = std::make_unique<TCalculation>(FJob, links);
}

TCalculatorThread::~TCalculatorThread()
{
    if (isRunning()) {
        RequestStop();
        Resume();
        wait();
    }
}

bool TCalculatorThread::Start()
{
    start();
    // A thread the system could not create neither runs nor finishes.
    return isRunning() || isFinished();
}

void TCalculatorThread::SetFreeOnTerminate(bool on)
{
    if (on)
        connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCalculatorThread::run()
{
    // Short of memory to list itself, the thread computes at the level it has. Nothing thrown
    // leaves the thread.
    bool registered = true;
    try {
        FPriority.RegisterCurrentThread();
    } catch (const std::bad_alloc&) {
        registered = false;
    }
    FThreadId.store(CurrentThreadId());
    Execute();
    FThreadId.store(0);
    if (registered)
        FPriority.UnregisterCurrentThread();
}

void TCalculatorThread::Execute()
{
    FWorkerId.store(std::this_thread::get_id());
    FGate.Join();
    // (a message that cannot be made for want of memory leaves the failure without text)
    auto fail = [this](const char* utf8, const char* what = nullptr) {
        try {
            const QString text = what ? QString::fromLocal8Bit(what) : QString();
            const QString message = text.isEmpty() ? QString::fromUtf8(utf8) : text;
            std::lock_guard lock(FTextMutex);
            FErrorMessage = message;
        } catch (...) {
        }
        FFailed.store(true);
        // Ends as a stop does: what is queued is drawn, the end status shown.
        try {
            FCalculation->EndAfterFailure();
        } catch (...) {
        }
    };
    try {
        FCalculation->Calculate();
    } catch (const std::bad_alloc&) {
        fail("Mémoire insuffisante pour terminer le calcul.");
    } catch (const std::exception& e) {
        fail("Le calcul a été interrompu par une erreur.", e.what());
    } catch (...) {
        fail("Le calcul a été interrompu par une erreur.");
    }
    try {
        const TCalcStatistics s = FCalculation->Statistics();
        FDocument->Synchronize([this, s] { FDocument->PublishStatistics(s); });
    } catch (...) {
        if (!FFailed.load()) {
            try {
                const QString message =
                    QString::fromUtf8("Les statistiques du calcul n'ont pas pu être transmises.");
                std::lock_guard lock(FTextMutex);
                FErrorMessage = message;
            } catch (...) {
            }
            FFailed.store(true);
        }
    }
    FGate.Leave();
    FDone.store(true);
}

bool TCalculatorThread::SetPriorityLevel(TThreadPriority level, QString* error)
{
    if (level > tpTimeCritical)
        return false;
    return FPriority.SetLevel(level, error);
}

bool TCalculatorThread::InWorker() const
{
    return std::this_thread::get_id() == FWorkerId.load();
}

void TCalculatorThread::KeepStatus(const QString& text)
{
    std::lock_guard lock(FTextMutex);
    FStatusText = text;
}

void TCalculatorThread::SetStatus(const QString& text)
{
    // From the worker, through the computation (at once inside one of its synchronised calls);
    // from anywhere else (the document's own texts), at once.
    if (InWorker()) {
        FCalculation->ShowStatus(text);
        return;
    }
    KeepStatus(text);
    FDocument->ShowStatus(text);
}

QString TCalculatorThread::StatusText() const
{
    std::lock_guard lock(FTextMutex);
    return FStatusText;
}

QString TCalculatorThread::ErrorMessage() const
{
    std::lock_guard lock(FTextMutex);
    return FErrorMessage;
}

void TCalculatorThread::SetSquareCapacity(int capacity)
{
    FCalculation->SetSquareCapacity(capacity);
}

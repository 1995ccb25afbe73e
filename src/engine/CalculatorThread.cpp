#include "engine/CalculatorThread.h"

#include "base/Prefs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

TCalculatorThread::TCalculatorThread(TCalcDocument* document, const TCalcJob& job, QObject* parent)
    : QThread(parent), FDocument(document), FJob(job), FColorMap(job.ColorMap),
      // The kernels count down from the limit and need at least 1.
      FEvaluator(job.PixelJob(std::clamp(job.MaxIter, 1, 65535), FColorMap.data())),
      FWidth(std::max(job.Width, 0)), FHeight(std::max(job.Height, 0)),
      FMaxIter(std::clamp(job.MaxIter, 1, 65535)),
      // Rows reach one column beyond the image (columns 0..Width inclusive).
      FLineBuffer(std::size_t(FWidth) + 1, 0)
{
}

TCalculatorThread::~TCalculatorThread()
{
    if (isRunning()) {
        RequestStop();
        Resume();
        wait();
    }
}

void TCalculatorThread::Start()
{
    start();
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
    FPriority.RegisterCurrentThread();
    FThreadId.store(CurrentThreadId());
    Execute();
    FThreadId.store(0);
    FPriority.UnregisterCurrentThread();
}

void TCalculatorThread::Execute()
{
    FWorkerId.store(std::this_thread::get_id());
    auto fail = [this](const QString& message) {
        {
            std::lock_guard lock(FTextMutex);
            FErrorMessage = message;
        }
        FFailed.store(true);
        // Ends as a stop does: what is queued is drawn, the end status shown.
        try {
            FlushSquares();
            FEndTime = DateTime::Time();
            SetStatus(QString::fromUtf8("Terminé."));
        } catch (...) {
        }
    };
    try {
        Calculate();
    } catch (const std::bad_alloc&) {
        fail(QString::fromUtf8("Mémoire insuffisante pour terminer le calcul."));
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        fail(what.isEmpty() ? QString::fromUtf8("Le calcul a été interrompu par une erreur.") : what);
    } catch (...) {
        fail(QString::fromUtf8("Le calcul a été interrompu par une erreur."));
    }
    try {
        PublishStatistics();
    } catch (...) {
        if (!FFailed.load()) {
            std::lock_guard lock(FTextMutex);
            FErrorMessage = QString::fromUtf8("Les statistiques du calcul n'ont pas pu être transmises.");
            FFailed.store(true);
        }
    }
    FDone.store(true);
}

void TCalculatorThread::Calculate()
{
    FColorShift = std::clamp(BorderMinimum(), 0, std::max(FJob.ColorShiftLimit, 0));
    ShiftColorMap();

    if (FJob.Preview)
        ScanProgressive(20, 10);

    FDocument->Synchronize([this] {
        FInCallback.store(true);
        BeginCompute();
        FInCallback.store(false);
    });
    FStartTime = DateTime::Time();

    switch (FJob.ScanMode) {
    case smSkipLines:
        ScanSkipLines();
        break;
    case smRecursive:
        // The queue is allocated once; the fill itself allocates nothing.
        FSquares.assign(std::size_t(FSquareCapacity), TSquareRec{});
        FSquareCount = 0;
        FillSquare(0, 0, FWidth, FHeight);
        FlushSquares();
        FDocument->Synchronize([this] { FDocument->RepaintDocument(); });
        break;
    case smProgressive:
        ScanProgressive(0, 8);
        break;
    case smDefault:
    default:
        ScanDefault();
        break;
    }

    FEndTime = DateTime::Time();
    SetStatus(QString::fromUtf8("Terminé."));
}

int TCalculatorThread::BorderMinimum()
{
    int minimum = FMaxIter;
    auto probe = [&](int x, int y) {
        PassGate();
        const TProbeResult r = FEvaluator.ProbePixel(x, y);
        if (r.Status == psEscaped && r.Count < minimum)
            minimum = r.Count;
    };
    for (int x = 0; x <= FWidth; ++x)
        probe(x, 0);
    for (int x = 0; x <= FWidth; ++x)
        probe(x, FHeight);
    for (int y = 0; y <= FHeight; ++y)
        probe(0, y);
    for (int y = 0; y <= FHeight; ++y)
        probe(FWidth, y);
    return minimum;
}

void TCalculatorThread::ShiftColorMap()
{
    const int shift = FColorShift;
    for (int i = FMaxIter - 1; i >= shift; --i)
        FColorMap[i] = FColorMap[i - shift];
    for (int i = 0; i < shift; ++i)
        FColorMap[i] = 0;
}

void TCalculatorThread::BeginCompute()
{
    FRefreshNow = DateTime::Now();
    FNextRefresh = FRefreshNow + PrefRefreshInterval.load();
    SetStatus(QString::fromUtf8("Calcul en cours..."));
    FStartTime = DateTime::Time();
    FEvaluator.ResetCounters();
    FSquarePixels = 0;
    FSquareIterations = 0;
    FUniformSquares = 0;
    FPixelCount = FDocument->PixelCount();
    FSkipStep = FDocument->SkipStep();
}

void TCalculatorThread::PublishStatistics()
{
    TCalcStatistics s;
    s.TotalIterations = FEvaluator.FTotalIterations;
    s.PixelCount = FPixelCount;
    s.SquarePixels = FSquarePixels;
    s.SquareIterations = FSquareIterations;
    s.UniformSquares = FUniformSquares;
    s.InsideCount = FEvaluator.FInsideCount;
    s.StartTime = FStartTime;
    s.EndTime = FEndTime;
    FDocument->Synchronize([this, s] { FDocument->PublishStatistics(s); });
}

bool TCalculatorThread::RefreshDue()
{
    FRefreshNow = DateTime::Now();
    if (FRefreshNow > FNextRefresh) {
        FNextRefresh = FRefreshNow + PrefRefreshInterval.load();
        return true;
    }
    return false;
}

void TCalculatorThread::Suspend()
{
    FSuspendRequested.store(true);
}

void TCalculatorThread::Resume()
{
    {
        std::lock_guard lock(FGateMutex);
        FSuspendRequested.store(false);
    }
    FGate.notify_all();
}

void TCalculatorThread::WaitWhileSuspended()
{
    std::unique_lock lock(FGateMutex);
    FParked.store(true);
    FGate.wait(lock, [this] { return !FSuspendRequested.load(); });
    FParked.store(false);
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

void TCalculatorThread::SetStatus(const QString& text)
{
    {
        std::lock_guard lock(FTextMutex);
        FStatusText = text;
    }
    // From inside a synchronised call (BeginCompute) the GUI thread already has the turn.
    if (InWorker() && !FInCallback.load())
        FDocument->Synchronize([this, text] { FDocument->ShowStatus(text); });
    else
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
    FSquareCapacity = std::max(capacity, 1);
}

/*
 * Computes an enlarged image on a worker thread behind a modal progress dialog, then averages its
 * blocks into the final picture. A local event loop keeps the interface alive until the worker
 * finishes or the user cancels. The worker draws into the document, and a timer on the calling
 * thread reads only the row counter until the worker has ended.
 */
#include "document/SupersampledImage.h"

#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

// Draws into its own image on the worker's thread and counts the rows drawn for the progress.
class TProgressImageDocument : public TImageCalcDocument {
public:
    TProgressImageDocument(int width, int height) : TImageCalcDocument(width, height) {}
    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override
    {
        TImageCalcDocument::DrawLine(y, colors, indices, count);
        // Relaxed order is enough because the counter only feeds the progress display; the image
        // is read after the worker has ended.
        FRows.fetch_add(1, std::memory_order_relaxed);
    }
    int Rows() const { return FRows.load(std::memory_order_relaxed); }

private:
    std::atomic<int> FRows{0};
};

} // namespace

std::optional<QImage> ComputeSupersampledImage(const TComputationRequest& request, int n, QWidget* parent,
                                               QString* error)
{
    if (error)
        error->clear();
    if (!CheckImageSize(request.Width, request.Height, error))
        return std::nullopt;
    // The request's size is used as it stands, so it must already be that of the enlarged image,
    // not of the result.
    TComputationRequest r = request;
    r.ScanMode = smDefault; // row by row: the progress is the share of rows done
    r.Preview = false;
    TComputation computation = BuildComputation(r);
    computation.SetArithmetic(SilentArithmetic(computation.Check, r.Arithmetic, r.AutomaticArithmetic));

    auto document = std::make_unique<TProgressImageDocument>(r.Width, r.Height);
    // The worker keeps a raw pointer to the document. Being declared later, it is destroyed first,
    // so the document outlives it.
    auto worker = std::make_unique<TCalculatorThread>(document.get(), *computation.Job);

    QProgressDialog progress(QStringLiteral("Calcul de l'image lissée (%1 × %1 points par pixel)...").arg(n),
                             QStringLiteral("Annuler"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("SupersampleProgress"));
    progress.setWindowTitle(QStringLiteral("Enregistrer l'image"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching 100, before the worker is known
    // to have finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    progress.show(); // at once: the first rows of a deep view may take a while

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            loop.quit();
        else
            progress.setValue(int(100.0 * document->Rows() / std::max(r.Height, 1)));
    });
    tick.start(100);
    worker->Start();
    // A short computation may be over already, and then there is nothing to wait for.
    if (!worker->isFinished())
        loop.exec();
    tick.stop();
    const bool cancelled = progress.wasCanceled() && !worker->isFinished();
    if (!worker->isFinished()) {
        // A running QThread must not be destroyed, so the stop is requested and waited for before
        // any return.
        worker->RequestStop();
        worker->wait();
    }
    progress.hide();
    // Cancelling gives no image and sets no message, unlike the failure below.
    if (cancelled || progress.wasCanceled())
        return std::nullopt;
    if (worker->Failed()) {
        if (error)
            *error = QStringLiteral("Le calcul de l'image lissée a échoué : %1").arg(worker->ErrorMessage());
        return std::nullopt;
    }
    return AverageImageBlocks(document->Image(), n);
}

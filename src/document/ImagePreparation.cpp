/*
 * Stretches a picture and its colour indices to a new size, and can run work on another thread
 * while the calling thread keeps its windows painted. PrepareImage builds both parts locally and
 * hands them over together at the end, so a failure leaves no partial result. RunAwayFromGuiThread
 * waits in a local event loop.
 */
#include "document/ImagePreparation.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <memory>
#include <new>
#include <vector>

bool PrepareImage(const QImage& oldPicture, const TIndexPlane& oldIndices, int width, int height, QRgb fill,
                  TPreparedImage* prepared)
{
    *prepared = TPreparedImage();
    try {
        // Nearest pixel, row by row (Qt's own scaling may hand parts to threads it cannot
        // start when memory is short).
        QImage picture(width, height, QImage::Format_RGB32);
        if (picture.isNull())
            return false;
        const QImage from = oldPicture.format() == QImage::Format_RGB32
                                ? oldPicture
                                : oldPicture.convertToFormat(QImage::Format_RGB32);
        if (from.isNull()) {
            picture.fill(fill);
        } else {
            // Each column's source is worked out once and reused for every row: from 400 to 1000
            // pixels, x = 999 gives 999 * 400 / 1000 = 399, the last old column.
            std::vector<int> columns(static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x)
                columns[std::size_t(x)] = int(std::int64_t(x) * from.width() / width);
            for (int y = 0; y < height; ++y) {
                const QRgb* source = reinterpret_cast<const QRgb*>(
                    from.constScanLine(int(std::int64_t(y) * from.height() / height)));
                QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < width; ++x)
                    row[x] = source[columns[std::size_t(x)]];
            }
        }
        if (picture.isNull() || picture.width() != width || picture.height() != height)
            return false;
        TIndexPlane indices = oldIndices.Scaled(width, height);
        prepared->Picture = std::move(picture);
        prepared->Indices = std::move(indices);
        return true;
    } catch (const std::bad_alloc&) {
        *prepared = TPreparedImage();
        return false;
    }
}

void RunAwayFromGuiThread(const std::function<void()>& work)
{
    QEventLoop loop;
    std::unique_ptr<QThread> thread;
    try {
        thread.reset(QThread::create(work));
    } catch (const std::bad_alloc&) {
        thread.reset();
    }
    if (!thread) {
        work();
        return;
    }
    // Queued, so a thread that finishes before exec() starts leaves its quit waiting in the event
    // queue; a direct call would be lost and the loop would not end.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system refused the thread.
        work();
        return;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes just before the thread has really ended, and destroying a running
    // QThread aborts the program.
    thread->wait();
}

#pragma once
// The picture and colour indices a document computes into, made ready for a new size: the old
// picture and indices stretched over the new size (they show until the worker draws over them).
// For a large image this takes seconds of allocating and copying, so it runs on a thread of its
// own while the GUI thread goes on painting the windows.
#include "engine/IndexPlane.h"

#include <QImage>
#include <QString>
#include <functional>

// From this many pixels on, a document's image is made ready away from the GUI thread, and a new
// document starts with a small placeholder picture instead of one of its full size.
constexpr std::int64_t LargeImagePixels = 4'000'000;

struct TPreparedImage {
    QImage Picture;      // width x height, Format_RGB32
    TIndexPlane Indices; // the same size, with fractions when the old plane has them
};

// The old picture stretched (nearest pixel) over width x height, or filled with `fill` when it
// is empty, and the old indices stretched the same way (0 when empty). False, with *prepared
// left empty, when the memory cannot be had. Touches no widget: runs on any thread.
bool PrepareImage(const QImage& oldPicture, const TIndexPlane& oldIndices, int width, int height, QRgb fill,
                  TPreparedImage* prepared);

// Runs work on a thread of its own; meanwhile this thread handles its events except the user's
// input (the windows repaint, timers run, nothing can be clicked or typed). Returns once the
// work is done. When no thread can be started, the work runs here.
void RunAwayFromGuiThread(const std::function<void()>& work);

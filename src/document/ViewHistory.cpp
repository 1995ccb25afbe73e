/*
 * Moves a position through a list of recorded views. AddView puts a new view after the current
 * one, dropping one when full. DialogClosed turns a position on the last view into the end state,
 * which decides what AddView drops.
 */
#include "document/ViewHistory.h"

#include <algorithm>
#include <utility>

QImage MakeThumbnail(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty()) {
        // Each side is at least 1, even for an empty size.
        QImage empty(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        empty.fill(Qt::black);
        return empty;
    }
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

TViewEntry MakeViewEntry(TDateTime time, const QImage& image, const TViewParams& params, QSize thumbnailSize)
{
    TViewEntry entry;
    static_cast<TViewParams&>(entry) = params;
    entry.Time = time;
    entry.Thumbnail = MakeThumbnail(image, thumbnailSize);
    return entry;
}

void TViewHistory::AddView(TViewEntry entry, int capacity)
{
    capacity = std::max(capacity, 1);
    // With capacity 3, views A B C and position 1, C is dropped and the new view goes to index 2;
    // at position 3, A is dropped.
    if (Count() >= capacity) {
        if (FPosition == Count()) {
            FViews.erase(FViews.begin());
            --FPosition;
        } else {
            FViews.pop_back();
        }
    }
    const int old = FPosition;
    ++FPosition;
    if (old >= Count())
        FViews.push_back(std::move(entry));
    else
        FViews.insert(FViews.begin() + FPosition, std::move(entry));
}

void TViewHistory::GoBack()
{
    if (FPosition > 0) {
        // The end state and index Count() - 1 mean the same view, so two steps are needed: with 3
        // views, 3 becomes 1.
        if (FPosition == Count())
            --FPosition;
        if (FPosition > 0)
            --FPosition;
    }
}

void TViewHistory::GoForward()
{
    if (FPosition < Count() - 1)
        ++FPosition;
}

int TViewHistory::PositionIndex() const
{
    if (FViews.empty())
        return -1;
    return std::clamp(FPosition, 0, Count() - 1);
}

void TViewHistory::DialogClosed()
{
    if (FPosition == Count() - 1)
        FPosition = Count();
}

void TViewHistory::Clear()
{
    FViews.clear();
    FPosition = 0;
}

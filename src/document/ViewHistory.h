#pragma once
// The view history shared by every document: the views recorded at the end of computations,
// oldest first, and the position the "Vue précédente" / "Vue suivante" buttons move.
//
// Position: with N views, Position() == N means the current view is the last one (the state
// after each view recorded at the end of the list); below N it is the index of the current
// view (after moving back or forward, or after a view recorded inside the list).
#include "base/DateTime.h"
#include "engine/ContinuousColor.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBars.h"

#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

// What a recorded view brings back: its plane window, iteration limit and palette.
struct TViewParams {
    TPlaneWindow Window;
    int MaxIter = 0;
    TColorBarsData Palette;
    // A deep view's window with every digit (Window its nearest 80-bit form); null otherwise.
    std::shared_ptr<const TPreciseWindow> Precise = nullptr;
    TColouring Colouring = coBands; // continuous colouring, or bands
};

// A recorded view: what it brings back, with when it was computed and its thumbnail.
struct TViewEntry : TViewParams {
    TDateTime Time = 0; // time of day the computation ended
    QImage Thumbnail;   // the image reduced to the history dialog's preview size
};

// The image scaled into a thumbnail of that size.
QImage MakeThumbnail(const QImage& image, QSize size);
TViewEntry MakeViewEntry(TDateTime time, const QImage& image, const TViewParams& params, QSize thumbnailSize);

class TViewHistory {
public:
    int Count() const { return int(FViews.size()); }
    int Position() const { return FPosition; }
    const TViewEntry& Entry(int index) const { return FViews.at(std::size_t(index)); }

    // Records a view. A full history (capacity views or more; a capacity below 1 counts as 1)
    // first drops one view: the oldest when the position is at the end, otherwise the newest.
    // The new view goes at the end when the position is at the end, otherwise just after the
    // current view; either way it becomes the current view.
    void AddView(TViewEntry entry, int capacity);

    // "Vue précédente": from the end, to the view before the last; inside, one view back (not
    // below the first).
    void GoBack();
    // "Vue suivante": one view forward, not beyond the last.
    void GoForward();
    // The index of the view at the position (the last one at the end); -1 when empty.
    int PositionIndex() const;

    // The view the history dialog opens on: the current one.
    int OpeningIndex() const { return PositionIndex(); }
    // The dialog closed: a position on the last view returns to the end state.
    void DialogClosed();

    void Clear();

private:
    std::vector<TViewEntry> FViews;
    int FPosition = 0;
};

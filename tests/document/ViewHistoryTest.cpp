// The shared view history as a plain list: capacity and eviction, recording inside the list,
// moving back and forward, and the history dialog's opening and closing rules.
#include "document/ViewHistory.h"

#include "common/Printers.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A view told apart by its iteration limit.
TViewEntry View(int id)
{
    TViewEntry e;
    e.MaxIter = id;
    e.Time = id / 86400.0;
    e.Window = {-2.0L + id, 1.0L, 1.0L + id, -1.0L};
    return e;
}

std::vector<int> Ids(const TViewHistory& h)
{
    std::vector<int> ids;
    for (int i = 0; i < h.Count(); ++i)
        ids.push_back(h.Entry(i).MaxIter);
    return ids;
}

TViewHistory Recorded(int views, int capacity = 80)
{
    TViewHistory h;
    for (int id = 1; id <= views; ++id)
        h.AddView(View(id), capacity);
    return h;
}

TEST(ViewHistory, RecordingAtTheEndKeepsThePositionAtTheEnd)
{
    TViewHistory h;
    EXPECT_EQ(h.Position(), 0);
    EXPECT_EQ(h.PositionIndex(), -1);
    h.AddView(View(1), 80);
    EXPECT_EQ(h.Position(), 1);
    h.AddView(View(2), 80);
    EXPECT_EQ(h.Position(), 2);
    EXPECT_EQ(h.PositionIndex(), 1); // the end state stands for the last view
}

TEST(ViewHistory, FullHistoryDropsTheOldestWhenAtTheEnd)
{
    const TViewHistory h = Recorded(4, 3);
    EXPECT_EQ(Ids(h), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(h.Position(), 3);
}

TEST(ViewHistory, BackBackForwardOverThreeViews)
{
    TViewHistory h = Recorded(3);
    ASSERT_EQ(h.Position(), 3);
    h.GoBack();
    EXPECT_EQ(h.Position(), 1);
    EXPECT_EQ(h.Entry(h.PositionIndex()).MaxIter, 2); // the second view
    h.GoForward();
    EXPECT_EQ(h.Position(), 2);
    EXPECT_EQ(h.Entry(h.PositionIndex()).MaxIter, 3);
    h.GoForward(); // not beyond the last
    EXPECT_EQ(h.Position(), 2);
    h.GoBack();
    h.GoBack();
    h.GoBack(); // not below the first
    EXPECT_EQ(h.Position(), 0);
}

TEST(ViewHistory, RecordingAfterGoingBackInsertsAfterTheCurrentView)
{
    TViewHistory h = Recorded(3);
    h.GoBack(); // on view 2
    h.AddView(View(9), 80);
    EXPECT_EQ(Ids(h), (std::vector<int>{1, 2, 9, 3}));
    EXPECT_EQ(h.Position(), 2); // the new view is the current one
    EXPECT_EQ(h.Entry(h.PositionIndex()).MaxIter, 9);
}

TEST(ViewHistory, FullHistoryWithThePositionInsideDropsTheNewest)
{
    TViewHistory h = Recorded(3, 3);
    h.GoBack(); // on view 2
    h.AddView(View(9), 3);
    EXPECT_EQ(Ids(h), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(h.Position(), 2);

    // A capacity that shrank below the count still drops one view per recording.
    TViewHistory big = Recorded(5);
    big.AddView(View(6), 2);
    EXPECT_EQ(Ids(big), (std::vector<int>{2, 3, 4, 5, 6}));
    // A capacity below 1 keeps one view.
    TViewHistory one;
    one.AddView(View(1), 0);
    one.AddView(View(2), -5);
    EXPECT_EQ(Ids(one), (std::vector<int>{2}));
    EXPECT_EQ(one.Position(), 1);
}

TEST(ViewHistory, DialogOpensOnTheCurrentViewAndClosingOnTheLastReturnsToTheEnd)
{
    TViewHistory h = Recorded(3);
    EXPECT_EQ(h.OpeningIndex(), 2);
    h.DialogClosed();
    EXPECT_EQ(h.Position(), 3);
    h.GoBack(); // position 1
    EXPECT_EQ(h.OpeningIndex(), 1);
    h.DialogClosed();
    EXPECT_EQ(h.Position(), 1);
    h.GoForward(); // position 2, the last view
    h.DialogClosed();
    EXPECT_EQ(h.Position(), 3);
}

TEST(ViewHistory, EntryKeepsTheViewAndAThumbnailOfTheRequestedSize)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    TViewParams params;
    params.Window = {-0.75L, 0.1L, -0.74L, 0.09L};
    params.MaxIter = 512;
    params.Palette.Bars[0] = {0, 7};
    const TViewEntry e = MakeViewEntry(0.5, image, params, QSize(231, 151));
    EXPECT_EQ(e.Thumbnail.size(), QSize(231, 151));
    EXPECT_EQ(e.Thumbnail.pixel(230, 150), qRgb(10, 200, 30));
    EXPECT_EQ(e.Window, params.Window);
    EXPECT_EQ(e.MaxIter, 512);
    EXPECT_EQ(e.Palette, params.Palette);
    EXPECT_EQ(e.Time, 0.5);
}

} // namespace

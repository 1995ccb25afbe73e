// The index plane's Reset: every index the fill, whatever the plane held before and whatever
// its size was (the zero fill takes memory that comes zeroed: a reused allocation would not).
#include "engine/IndexPlane.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool AllAre(const TIndexPlane& plane, TColorIndex value)
{
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            if (plane.At(x, y) != value)
                return false;
    return true;
}

} // namespace

TEST(IndexPlane, ResetFillsEveryIndexWhateverWasThere)
{
    struct TCase {
        int Width, Height;
        TColorIndex Fill;
    };
    // From a plane of 300 x 200 written all over: the same size, smaller, larger, empty.
    const TCase cases[] = {{300, 200, 0},    {100, 50, 0}, {600, 400, 0}, {300, 200, 7},
                           {100, 50, 65535}, {0, 10, 0},   {-5, 10, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " fill " << c.Fill);
        TIndexPlane plane(300, 200, 3);
        for (int y = 0; y < plane.Height(); ++y)
            for (int x = 0; x < plane.Width(); ++x)
                plane.Row(y)[x] = TColorIndex(x * 7 + y);
        plane.Reset(c.Width, c.Height, c.Fill);
        EXPECT_EQ(plane.Width(), std::max(c.Width, 0));
        EXPECT_EQ(plane.Height(), std::max(c.Height, 0));
        EXPECT_TRUE(AllAre(plane, c.Fill));
        // Twice in a row, and a copy, the same.
        plane.Reset(c.Width, c.Height, c.Fill);
        EXPECT_TRUE(AllAre(plane, c.Fill));
        const TIndexPlane copy = plane;
        EXPECT_EQ(copy, plane);
    }
}

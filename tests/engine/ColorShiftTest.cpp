// The colour shift rule shared by the computation and the document's recolouring.
#include "engine/ColorShift.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the clamping of the shift by itself, then shifts a fresh copy of a numbered map for each
// case and compares sampled entries with the rule written out in the loop.
TEST(ColorShift, ShiftHeldToItsLimitAndMapShiftedBelowTheIterationLimit)
{
    EXPECT_EQ(ColorShiftOf(37, 100), 37);
    EXPECT_EQ(ColorShiftOf(37, 10), 10);
    EXPECT_EQ(ColorShiftOf(37, 0), 0);
    EXPECT_EQ(ColorShiftOf(37, -5), 0);
    EXPECT_EQ(ColorShiftOf(-3, 10), 0);

    // Entry i holds i + 1, so no entry starts as 0 and a 0 found later can only mean a cleared
    // entry.
    auto identity = std::make_unique<TColorMap>();
    for (int i = 0; i < ColorMapSize; ++i)
        (*identity)[std::size_t(i)] = TColor(i + 1);
    struct {
        int shift, maxIter;
    } cases[] = {{0, 100}, {3, 100}, {99, 100}, {100, 100}, {200, 100}, {5, 65535}, {5, 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shift << " " << c.maxIter);
        auto map = std::make_unique<TColorMap>(*identity);
        ShiftColorMap(*map, c.shift, c.maxIter);
        for (int i : {0, 1, 2, 3, 4, 5, 50, 98, 99, 100, 101, 65534, 65535}) {
            // The shift is tested before the limit: with shift 200 and limit 100, entry 101 must
            // be 0 although it lies past the limit. With shift 3, entry 50 must hold 48, the
            // colour entry 47 had.
            TColor expected;
            if (i < c.shift)
                expected = 0;
            else if (i >= std::min(c.maxIter, ColorMapSize))
                expected = TColor(i + 1); // entries from the limit on are left as they were
            else
                expected = TColor(i - c.shift + 1);
            EXPECT_EQ((*map)[std::size_t(i)], expected) << i;
        }
    }
}

} // namespace

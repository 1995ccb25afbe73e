#include "app/RenderDocument.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One drawing call of a computation on the document.
struct TDraw {
    enum TKind { Line, BlockLine, Block, Squares } Kind;
    int Y = 0;
};

} // namespace

// The rows handed over as final while the computation draws: only while the rows come one by
// one from the top, each row once the next one is drawn (the row beyond the picture hands the
// last one over); anything else ends the hand-over, and the document says so.
TEST(RenderDocument, HandsTheRowsOverOnlyWhileTheyAreDrawnInOrder)
{
    using D = TDraw;
    struct TCase {
        const char* Name;
        std::vector<TDraw> Draws;
        std::vector<int> Handed;
        bool InOrder;
    };
    const TCase cases[] = {
        {"every row then the one beyond",
         {{D::Line, 0}, {D::Line, 1}, {D::Line, 2}, {D::Line, 3}},
         {1, 2, 3},
         true},
        {"every row, none beyond", {{D::Line, 0}, {D::Line, 1}, {D::Line, 2}}, {1, 2}, true},
        {"a row left out", {{D::Line, 0}, {D::Line, 2}, {D::Line, 3}}, {}, false},
        {"a row drawn again", {{D::Line, 0}, {D::Line, 1}, {D::Line, 1}, {D::Line, 2}}, {1}, false},
        {"back to the top", {{D::Line, 0}, {D::Line, 1}, {D::Line, 0}, {D::Line, 1}}, {1}, false},
        {"blocks of a coarse level first", {{D::BlockLine, 0}, {D::Line, 0}, {D::Line, 1}}, {}, false},
        {"a block drawn", {{D::Line, 0}, {D::Line, 1}, {D::Block, 0}, {D::Line, 2}}, {1}, false},
        {"squares filled", {{D::Line, 0}, {D::Squares, 0}, {D::Line, 1}}, {}, false},
    };
    const std::vector<TColor> colors(4, TColor{});
    const std::vector<TColorIndex> indices(4, 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRenderDocument document(3, 3, nullptr);
        std::vector<int> handed;
        document.FollowRows([&handed](int rows) { handed.push_back(rows); });
        for (const TDraw& d : c.Draws) {
            switch (d.Kind) {
            case D::Line:
                document.DrawLine(d.Y, colors.data(), indices.data(), 4);
                break;
            case D::BlockLine:
                document.DrawBlockLine(d.Y, 2, colors.data(), indices.data(), 4);
                break;
            case D::Block:
                document.DrawBlock(0, d.Y, 1, d.Y, colors.data(), indices.data(), 2);
                break;
            case D::Squares: {
                const TSquareRec square{0, 0, 2, 2};
                document.DrawSquares(&square, 1, nullptr);
                break;
            }
            }
        }
        EXPECT_EQ(handed, c.Handed);
        EXPECT_EQ(document.RowsInOrder(), c.InOrder);
    }
}

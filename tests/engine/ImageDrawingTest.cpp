#include "engine/ImageDrawing.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
constexpr std::uint32_t Back = 0xFF000000u;

// The image as a picture: '.' for the background, otherwise the colour's lowest digit.
std::vector<std::string> Picture(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row += p == Back ? '.' : char('0' + Rgb32ToColor(p) % 10);
        }
        rows.push_back(row);
    }
    return rows;
}

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Back);
    return image;
}

// The index plane as a picture: '.' for 0, otherwise the index's lowest digit.
std::vector<std::string> Picture(const TIndexPlane& plane)
{
    std::vector<std::string> rows;
    for (int y = 0; y < plane.Height(); ++y) {
        std::string row;
        for (int x = 0; x < plane.Width(); ++x)
            row += plane.At(x, y) == 0 ? '.' : char('0' + plane.At(x, y) % 10);
        rows.push_back(row);
    }
    return rows;
}

// Indices equal to the colours, to see both drawn alike.
std::vector<TColorIndex> IndicesOf(const std::vector<TColor>& colors)
{
    return std::vector<TColorIndex>(colors.begin(), colors.end());
}
} // namespace

// Every drawing is cut off at the image's edges; squares leave out their right column and
// bottom row; colours go through the TColor byte order; the index plane gets the same pixels.
TEST(ImageDrawingTest, CallbacksDrawClippedOntoTheImageAndItsIndices)
{
    QImage image = Blank(6, 4);
    TIndexPlane plane(6, 4);
    const std::vector<TColor> line = {1, 2, 3, 4, 5, 6, 7}; // one colour beyond the width
    DrawImageLine(image, &plane, 0, line.data(), IndicesOf(line).data(), 7);
    DrawImageLine(image, &plane, 4, line.data(), IndicesOf(line).data(), 7); // the row below: nothing
    const std::vector<TColor> blocks = {8, 0, 0, 0, 9, 0};
    DrawImageBlockLine(image, &plane, 2, 4, blocks.data(), IndicesOf(blocks).data(), 6); // cut off
    const std::vector<std::string> lines{"123456", "......", "888899", "888899"};
    EXPECT_EQ(Picture(image), lines);
    EXPECT_EQ(Picture(plane), lines);

    image = Blank(6, 4);
    plane.Reset(6, 4);
    const TSquareRec squares[] = {{0, 0, 3, 2, 1, 1}, {3, 0, 6, 4, 2, 2}, {4, 3, 9, 9, 3, 3}};
    DrawImageSquares(image, &plane, squares, 3, nullptr);
    const std::vector<std::string> filled{"111222", "111222", "...222", "...233"};
    EXPECT_EQ(Picture(image), filled);
    EXPECT_EQ(Picture(plane), filled);

    image = Blank(6, 4);
    plane.Reset(6, 4);
    const std::vector<TColor> block = {1, 2, 3, 0, 4, 5, 6, 0};                            // 3 x 2, stride 4
    DrawImageBlock(image, &plane, 4, 2, 6, 3, block.data(), IndicesOf(block).data(), 4);   // column 6 outside
    DrawImageBlock(image, &plane, -1, -1, 1, 0, block.data(), IndicesOf(block).data(), 4); // row, column -1
    const std::vector<std::string> blockPicture{"56....", "......", "....12", "....45"};
    EXPECT_EQ(Picture(image), blockPicture);
    EXPECT_EQ(Picture(plane), blockPicture);

    EXPECT_EQ(image.pixel(0, 0), ColorToRgb32(5));
    QImage colours = Blank(1, 1);
    const TColor blue = 0x02FF0000; // a palette colour: the high byte is not drawn
    const TColorIndex index = 7;
    DrawImageLine(colours, nullptr, 0, &blue, &index, 1);
    EXPECT_EQ(colours.pixel(0, 0), 0xFF0000FFu);

    // A plane of another size than the image is left alone.
    TIndexPlane other(3, 3, 9);
    DrawImageLine(colours, &other, 0, &blue, &index, 1);
    EXPECT_EQ(other, TIndexPlane(3, 3, 9));
}

// A block line draws, for every step-th column below the count, its colour, index and fraction
// over the step x step block there, cut off at the image's edges, and leaves the rest alone:
// every step (the narrow ones have their own path), widths that end in a part of a block,
// counts below, at and beyond the width, rows at and past the edges.
TEST(ImageDrawingTest, BlockLinesFillTheirBlocksAndNothingElse)
{
    struct TCase {
        int Width, Height, Count;
    };
    const TCase cases[] = {{17, 11, 17}, {16, 9, 16}, {23, 7, 20}, {9, 5, 30}, {64, 3, 63}};
    for (const TCase& c : cases)
        for (int step = 1; step <= 9; ++step)
            for (int y : {-2, 0, 3, c.Height - 1, c.Height}) {
                SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " count " << c.Count
                                                << " step " << step << " row " << y);
                std::vector<TColor> colors(std::size_t(c.Count));
                std::vector<TColorIndex> indices(std::size_t(c.Count));
                std::vector<TColorFraction> fractions(std::size_t(c.Count));
                for (int i = 0; i < c.Count; ++i) {
                    colors[std::size_t(i)] = TColor(0x10000 * i + 7 * i + 1);
                    indices[std::size_t(i)] = TColorIndex(i + 1);
                    fractions[std::size_t(i)] = TColorFraction(3 * i + 1);
                }
                QImage image = Blank(c.Width, c.Height);
                TIndexPlane plane(c.Width, c.Height);
                plane.SetFractions(true);
                DrawImageBlockLine(image, &plane, y, step, colors.data(), indices.data(), c.Count);
                DrawPlaneFractionBlockLine(image, &plane, y, step, fractions.data(), c.Count);
                for (int py = 0; py < c.Height; ++py)
                    for (int px = 0; px < c.Width; ++px) {
                        const int i = px / step * step; // the column of its block
                        const bool drawn = py >= y && py < y + step && i < c.Count;
                        const std::size_t at = std::size_t(i);
                        ASSERT_EQ(image.pixel(px, py), drawn ? ColorToRgb32(colors[at]) : Back)
                            << px << "," << py;
                        ASSERT_EQ(plane.At(px, py), drawn ? indices[at] : 0) << px << "," << py;
                        ASSERT_EQ(plane.FractionRow(py)[px], drawn ? fractions[at] : ColorFractionZero)
                            << px << "," << py;
                    }
            }
}

// Squares leave the pixels marked as computed as they are, wherever they lie in the square.
TEST(ImageDrawingTest, SquaresLeaveComputedPixelsAlone)
{
    QImage image = Blank(6, 4);
    TIndexPlane plane(6, 4);
    TPixelMask computed;
    computed.Reset(6, 4);
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {4, 2}, {5, 3}})
        computed.Mark(x, y);
    const TSquareRec squares[] = {{0, 0, 6, 4, 7, 7}};
    DrawImageSquares(image, &plane, squares, 1, &computed);
    const std::vector<std::string> expected{"..7777", ".77777", ".777.7", "77777."};
    EXPECT_EQ(Picture(image), expected);
    EXPECT_EQ(Picture(plane), expected);
    EXPECT_EQ(computed.CountMarked(0, 0, 6, 4), 6);
    EXPECT_EQ(computed.CountMarked(1, 0, 5, 3), 2);
    EXPECT_TRUE(computed.AnyInRow(2, 3, 5));
    EXPECT_FALSE(computed.AnyInRow(2, 1, 4));
}

// A span of up to 32 columns marked at once tells which of them were marked before (those
// outside the image counting as marked) and leaves the mask as marking them one by one does:
// across the words of a row, at the image's edges and beyond them.
TEST(ImageDrawingTest, ASpanMarkedAtOnceIsMarkedAsPixelByPixel)
{
    const int width = 130, height = 3; // rows of three words, the last one partly used
    TPixelMask start;
    start.Reset(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = y; x < width; x += 3 + y)
            start.Mark(x, y);
    for (int n : {1, 5, 16, 17, 31, 32})
        for (int y = -1; y <= height; ++y)
            for (int x0 = -33; x0 <= width + 1; ++x0) {
                TPixelMask bySpan = start, byPixel = start;
                std::uint32_t expected = 0;
                for (int i = 0; i < n; ++i)
                    if (!byPixel.Mark(x0 + i, y))
                        expected |= std::uint32_t(1) << i;
                ASSERT_EQ(bySpan.MarkSpan(y, x0, n), expected) << "n " << n << " at " << x0 << "," << y;
                for (int row = 0; row < height; ++row) {
                    for (int x = 0; x < width; ++x) {
                        ASSERT_EQ(bySpan.Test(x, row), byPixel.Test(x, row))
                            << x << "," << row << " after n " << n << " at " << x0 << "," << y;
                    }
                }
            }
}

// The plane recoloured through a map gives the image drawn with that map; a plane stretched
// takes the nearest pixel as an image stretched does.
TEST(ImageDrawingTest, IndexPlaneRecolorsAndStretches)
{
    TIndexPlane plane(3, 2);
    const std::vector<TColor> row0 = {5, 6, 7}, row1 = {0, 1, 2};
    TColorMap map{};
    for (int i = 0; i < ColorMapSize; ++i)
        map[std::size_t(i)] = (0x10203u * unsigned(i)) & 0xFFFFFFu;
    QImage image = Blank(3, 2);
    std::vector<TColor> colors;
    for (TColor c : row0)
        colors.push_back(map[c]);
    DrawImageLine(image, &plane, 0, colors.data(), IndicesOf(row0).data(), 3);
    colors.clear();
    for (TColor c : row1)
        colors.push_back(map[c]);
    DrawImageLine(image, &plane, 1, colors.data(), IndicesOf(row1).data(), 3);
    EXPECT_EQ(RecolorImage(plane, map.data()), image);

    const TIndexPlane wide = plane.Scaled(6, 4);
    EXPECT_EQ(Picture(wide), (std::vector<std::string>{"556677", "556677", "..1122", "..1122"}));
    EXPECT_EQ(TIndexPlane().Scaled(2, 2), TIndexPlane(2, 2));
}

TEST(ImageDrawingTest, CheckImageSizeRefusesWhatCannotBeHeld)
{
    struct Case {
        int W, H;
        bool Ok;
        const char* Message;
    } cases[] = {
        {1920, 1280, true, ""},
        {12000, 500, true, ""}, // wider than any fixed row buffer would allow
        {0, 100, false, "Taille d'image incorrecte (0 x 100 pixels)."},
        {100, -3, false, "Taille d'image incorrecte (100 x -3 pixels)."},
        {32768, 16384, false,
         "Image trop grande (32768 x 16384 pixels) : la mémoire ne suffit pas."}, // 2^31 bytes
        {100000, 100000, false, "Image trop grande (100000 x 100000 pixels) : la mémoire ne suffit pas."},
    };
    for (const Case& c : cases) {
        QString message = "old";
        EXPECT_EQ(CheckImageSize(c.W, c.H, &message), c.Ok) << c.W << "x" << c.H;
        EXPECT_EQ(message, QString::fromUtf8(c.Message)) << c.W << "x" << c.H;
    }
    EXPECT_FALSE(CheckImageSize(0, 0, nullptr));
}

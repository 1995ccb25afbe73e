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
} // namespace

// Every drawing is cut off at the image's edges; squares leave out their right column and
// bottom row; colours go through the TColor byte order.
TEST(ImageDrawingTest, CallbacksDrawClippedOntoTheImage)
{
    QImage image = Blank(6, 4);
    const TColor line[] = {1, 2, 3, 4, 5, 6, 7}; // one colour beyond the width
    DrawImageLine(image, 0, line, 7);
    DrawImageLine(image, 4, line, 7); // the row below the image: nothing
    const TColor blocks[] = {8, 0, 0, 0, 9, 0};
    DrawImageBlockLine(image, 2, 4, blocks, 6); // two 4 x 4 blocks, cut off right and below
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"123456", "......", "888899", "888899"}));

    image = Blank(6, 4);
    const TSquareRec squares[] = {{0, 0, 3, 2, 1}, {3, 0, 6, 4, 2}, {4, 3, 9, 9, 3}};
    DrawImageSquares(image, squares, 3);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"111222", "111222", "...222", "...233"}));

    image = Blank(6, 4);
    const TColor block[] = {1, 2, 3, 0, 4, 5, 6, 0}; // 3 x 2, stride 4
    DrawImageBlock(image, 4, 2, 6, 3, block, 4);     // column 6 lies outside
    DrawImageBlock(image, -1, -1, 1, 0, block, 4);   // so do row and column -1
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"56....", "......", "....12", "....45"}));

    EXPECT_EQ(image.pixel(0, 0), ColorToRgb32(5));
    QImage colours = Blank(1, 1);
    const TColor blue = 0x02FF0000; // a palette colour: the high byte is not drawn
    DrawImageLine(colours, 0, &blue, 1);
    EXPECT_EQ(colours.pixel(0, 0), 0xFF0000FFu);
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

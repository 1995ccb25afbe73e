// Importing GIMP palettes (.gpl) and gradients (.ggr) into cursors, and refusing files that are
// not such palettes, with their reason.
#include "palette/GimpPalette.h"

#include "common/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The call's parentheses shield the commas of the braced list from the assertion macros, which
// would otherwise split it into several arguments.
std::vector<TColorBarRec> Cursors(std::initializer_list<TColorBarRec> list)
{
    return std::vector<TColorBarRec>(list);
}

TEST(GimpPalette, PaletteColoursSpreadOverTheLimit)
{
    // The text mixes what a real file may hold: CR LF ends, a comment, a blank line, a tab or
    // spaces before a colour's name, and a colour without one. Three colours remain, so the gaps
    // are 1000 / 2 wide and the second lands at 500.
    const TGimpImport p = ParseGimpPalette("GIMP Palette\r\n"
                                           "Name: Feu de camp\r\n"
                                           "Columns: 3\r\n"
                                           "#\r\n"
                                           "  0   0   0\tNoir\r\n"
                                           "\r\n"
                                           "255 128   0  Orange vif\r\n"
                                           "255 255 255\r\n",
                                           1000);
    ASSERT_TRUE(p.Ok) << p.Error.toStdString();
    EXPECT_EQ(p.Name, QStringLiteral("Feu de camp"));
    EXPECT_EQ(
        p.Cursors,
        Cursors({{0, RGBColor(0, 0, 0)}, {500, RGBColor(255, 128, 0)}, {1000, RGBColor(255, 255, 255)}}));

    // One colour colours the whole range; 100 colours are the most a palette holds.
    const TGimpImport one = ParseGimpPalette("GIMP Palette\n10 20 30\n", 256);
    ASSERT_TRUE(one.Ok);
    // A lone colour has no neighbour to be spaced from, so it comes back twice, at 0 and at the
    // limit.
    EXPECT_EQ(one.Cursors, Cursors({{0, RGBColor(10, 20, 30)}, {256, RGBColor(10, 20, 30)}}));
    QByteArray hundred = "GIMP Palette\n";
    for (int i = 0; i < 100; ++i)
        hundred += QByteArray::number(i) + " 0 0\n";
    // With 100 colours over a limit of 99 the step is exactly 1, so cursor 37 must stand at 37
    // with red 37, and a shift by one slot would show in both.
    const TGimpImport full = ParseGimpPalette(hundred, 99);
    ASSERT_TRUE(full.Ok);
    // This must stop the test on failure, since the next lines index slot 37.
    ASSERT_EQ(full.Cursors.size(), 100u);
    EXPECT_EQ(full.Cursors[37].Position, 37);
    EXPECT_EQ(full.Cursors[37].Color, RGBColor(37, 0, 0));
}

TEST(GimpPalette, GradientSegmentsBecomeCursors)
{
    // Straight RGB blends: the ends of the segments, a hard edge as two cursors at one count.
    const TGimpImport plain = ParseGimpGradient("GIMP Gradient\n"
                                                "Name: Deux\n"
                                                "2\n"
                                                "0.000000 0.250000 0.500000 0 0 0 1 1 0 0 1 0 0\n"
                                                "0.500000 0.750000 1.000000 0 0 1 1 1 1 1 1 0 0 0 0\n",
                                                200);
    // Both segments have their middle halfway (0.25 between 0 and 0.5) and zeros for blend and
    // colouring, which is what keeps them out of the sampling tested below. The second line
    // carries two more numbers at its end and is still accepted.
    ASSERT_TRUE(plain.Ok) << plain.Error.toStdString();
    EXPECT_EQ(plain.Name, QStringLiteral("Deux"));
    // The shared end 0.5 becomes 0.5 * 200 = 100. The order of the two cursors there matters: red
    // closes the first segment, blue opens the second, and swapping them would change both blends.
    EXPECT_EQ(plain.Cursors, Cursors({{0, RGBColor(0, 0, 0)},
                                      {100, RGBColor(255, 0, 0)},
                                      {100, RGBColor(0, 0, 255)},
                                      {200, RGBColor(255, 255, 255)}}));

    // Any other blend is sampled at 100 points, from the first colour to the last.
    const char* segments[] = {
        "0 0.5 1 0 0 0 1 1 1 1 1 2 0", // sine
        "0 0.5 1 0 0 0 1 1 1 1 1 5 0", // step
        "0 0.2 1 0 0 0 1 1 1 1 1 0 0", // middle moved
        "0 0.5 1 1 0 0 1 0 0 1 1 0 1", // HSV
    };
    for (const char* segment : segments) {
        SCOPED_TRACE(segment);
        // A limit of 990 divides evenly among 100 samples: 990 / 99 = 10 counts apart, so sample
        // 50 is at 500.
        const TGimpImport g = ParseGimpGradient(QByteArray("GIMP Gradient\n1\n") + segment + "\n", 990);
        ASSERT_TRUE(g.Ok) << g.Error.toStdString();
        ASSERT_EQ(g.Cursors.size(), 100u);
        EXPECT_EQ(g.Cursors.front().Position, 0);
        EXPECT_EQ(g.Cursors.back().Position, 990);
        EXPECT_EQ(g.Cursors[50].Position, 500);
        // Starts at 1 because each step looks back at k - 1. Equal positions are allowed, as two
        // cursors may share a count.
        for (std::size_t k = 1; k < g.Cursors.size(); ++k)
            EXPECT_LE(g.Cursors[k - 1].Position, g.Cursors[k].Position);
    }
    // Returns the channels of sample 50, which lies at 50 / 99, just past the half. It doesn't
    // look at Ok, so a segment given here must parse to at least 51 cursors or the index runs out
    // of range.
    auto middle = [](const char* segment) {
        return SplitColor(
            ParseGimpGradient(QByteArray("GIMP Gradient\n1\n") + segment + "\n", 990).Cursors[50].Color);
    };
    // The step is at its second colour past its middle, a middle moved to 0.2 brings the second
    // colour nearer; red to blue through the hues goes by green one way and by magenta the other.
    EXPECT_EQ(middle("0 0.5 1 0 0 0 1 1 1 1 1 5 0").R, 255);
    // A straight blend would give about 129 here (255 * 50 / 99), so passing 140 needs the moved
    // middle to be taken into account.
    EXPECT_GT(middle("0 0.2 1 0 0 0 1 1 1 1 1 0 0").R, 140);
    // The two segments differ in their last number alone, 1 or 2, which picks the way round the
    // hues. Halfway from red (0) to blue (240) is 120, green; the other way it is 300, magenta.
    const TRGB ccw = middle("0 0.5 1 1 0 0 1 0 0 1 1 0 1");
    const TRGB cw = middle("0 0.5 1 1 0 0 1 0 0 1 1 0 2");
    EXPECT_GT(ccw.G, 200); // red, yellow, green ... blue: green at half way
    EXPECT_LT(ccw.R, 60);
    EXPECT_GT(cw.R, 200); // red, magenta, blue
    EXPECT_GT(cw.B, 200);
}

TEST(GimpPalette, MalformedAndHostileFilesAreRefusedWithTheirReason)
{
    // Also serves the 101-colour case, which cuts this text at its first colour to reuse the
    // header and name.
    QByteArray tenThousand = "GIMP Palette\nName: Trop\n";
    for (int i = 0; i < 10000; ++i)
        tenThousand += "1 2 3\n";
    QByteArray manySegments = "GIMP Gradient\n60\n";
    for (int i = 0; i < 60; ++i)
        manySegments += "0 0.5 1 0 0 0 1 1 1 1 1 0 0\n";
    struct Case {
        const char* name;
        // Chooses the parser: true for ParseGimpGradient, false for ParseGimpPalette.
        bool gradient;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", false, "", "pas une palette GIMP"},
        {"another file", false, "[Couleurs]\nCouleur 0 Couleur=0\n", "pas une palette GIMP"},
        {"no colours", false, "GIMP Palette\nName: Vide\n# rien\n", "aucune couleur"},
        {"10 000 colours", false, tenThousand, "10000 couleurs"},
        {"101 colours", false,
         tenThousand.left(tenThousand.indexOf("1 2 3")) + QByteArray("1 2 3\n").repeated(101),
         "101 couleurs"},
        {"a word for a colour", false, "GIMP Palette\n0 0 0\nrouge vert bleu\n", "Ligne 3"},
        {"a channel above 255", false, "GIMP Palette\n0 0 300\n", "Ligne 2"},
        {"two channels", false, "GIMP Palette\n0 0\n", "Ligne 2"},
        {"gradient header", true, "GIMP Palette\n1\n", "pas un dégradé GIMP"},
        {"no segment count", true, "GIMP Gradient\nName: x\n", "nombre de segments"},
        {"no segment", true, "GIMP Gradient\n0\n", "aucun segment"},
        {"a billion segments", true, "GIMP Gradient\n1000000000\n0 0.5 1 0 0 0 1 1 1 1 1 0 0\n",
         "1000000000 segments"},
        {"fewer segments than said", true, "GIMP Gradient\n3\n0 0.5 1 0 0 0 1 1 1 1 1 0 0\n",
         "n'en contient que 1"},
        {"a segment too short", true, "GIMP Gradient\n1\n0 0.5 1 0 0 0\n", "Ligne 3"},
        {"positions out of order", true, "GIMP Gradient\n1\n0.6 0.5 1 0 0 0 1 1 1 1 1 0 0\n", "Ligne 3"},
        {"not a number", true, "GIMP Gradient\n1\n0 0.5 nan 0 0 0 1 1 1 1 1 0 0\n", "Ligne 3"},
        {"an unknown blend", true, "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 9 0\n", "Ligne 3"},
        {"a blend beyond any integer", true, "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 5000000000 0\n",
         "Ligne 3"},
        {"a fractional colouring", true, "GIMP Gradient\n1\n0 0.5 1 0 0 0 1 1 1 1 1 0 1.5\n", "Ligne 3"},
        {"overlapping segments", true, manySegments, "Ligne 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGimpImport r = c.gradient ? ParseGimpGradient(c.bytes, 100) : ParseGimpPalette(c.bytes, 100);
        EXPECT_FALSE(r.Ok);
        // A refusal hands back no partial result, even when good colours come before the bad line.
        EXPECT_TRUE(r.Cursors.empty());
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.says))) << r.Error.toStdString();
    }
}

TEST(GimpPalette, FilesAreReadOnlyWhenSmallRegularAndNamedAsPalettes)
{
    const QString dir = testenv::NewTempDir();
    // The upper-case extension checks that letter case doesn't matter in the name.
    testenv::WriteBytes(dir + "/a.GPL", "GIMP Palette\n1 2 3\n4 5 6\n");
    const TGimpImport ok = ImportGimpFile(dir + "/a.GPL", 10);
    EXPECT_TRUE(ok.Ok) << ok.Error.toStdString();
    EXPECT_EQ(ok.Cursors.size(), 2u);

    QByteArray huge = "GIMP Palette\n";
    // The 13 bytes of the header come on top of the maximum, so the file is just over it.
    huge += QByteArray(int(GimpPalette::MaxImportBytes), '#');
    testenv::WriteBytes(dir + "/huge.gpl", huge);
    QDir(dir).mkdir("dossier.ggr");
    // The content is a valid palette, which leaves the extension as the reason for refusal.
    testenv::WriteBytes(dir + "/p.pal", "GIMP Palette\n1 2 3\n");
    for (const char* name : {"huge.gpl", "dossier.ggr", "absent.gpl", "p.pal"}) {
        SCOPED_TRACE(name);
        const TGimpImport r = ImportGimpFile(dir + "/" + name, 10);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.isEmpty());
    }
    // The huge file holds no colour and would be refused for that too; the message proves that its
    // size was the reason.
    EXPECT_TRUE(ImportGimpFile(dir + "/huge.gpl", 10).Error.contains("1 Mo"));
}

} // namespace

/*
 * Checks how a parameter file keeps the plane window, the iteration limit, the palette and the
 * colouring, and what reading makes of files that are missing, malformed or written by hand. The
 * files come either from WriteParamFile or, byte for byte, from WriteBytes. The result is then
 * looked at through ReadParamFile, through TIniFile or as raw bytes. Tests that touch the disk
 * work in a directory from NewTempDir, so file names can repeat between them. Section and key
 * names with accents are spelled as byte escapes because the encoding in the file is part of what
 * is tested.
 */
#include "document/ParamFile.h"

#include "PaletteFixtures.h"
#include "base/IniFile.h"
#include "common/TestEnvironment.h"
#include "document/ImageView.h"
#include "document/ParamText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

using testenv::Palette;

// The limit is held twice, in the data and in its palette, and both must agree even when nothing
// was read. The colouring is not compared here.
void ExpectDefaults(const TParamFileData& d, std::uint16_t maxIter)
{
    EXPECT_EQ(d.MaxIter, maxIter);
    EXPECT_EQ(d.Window, DefaultPlaneWindow);
    EXPECT_EQ(ColorBarCount(d.Palette), 0);
    EXPECT_EQ(d.Palette.MaxIter, maxIter);
}

// Restores the current directory when a test changed it.
struct CurrentDirGuard {
    // Taken when the guard is constructed, so a guard has to be declared before the call to
    // setCurrent; declared after it, it would restore the changed directory.
    QString saved = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(saved); }
};

TEST(ParamFile, RoundTrip)
{
    const QString dir = testenv::NewTempDir();
    CurrentDirGuard guard;
    ASSERT_TRUE(QDir::setCurrent(dir));

    // The window is less than 1e-16 across (Right - Left is about 9.5e-17), under the spacing of
    // doubles near 0.74, which is 1.1e-16. Opposite bounds stay apart only if the whole way
    // through the file keeps more than double precision.
    const TPlaneWindow window{-0.74364388703715870475L, 0.13182590420531197049L, -0.74364388703715861L,
                              0.13182590420531189L};
    const TColorBarsData palette =
        Palette({{0, 0x02000000}, {40, 0x000000FF}, {800, 0x02FFFFFF}, {5000, 0x7F123456}}, 5000);
    // A relative name is taken against the current directory, both ways.
    ASSERT_TRUE(WriteParamFile("vue.qbx", 5000, window, palette));
    ASSERT_TRUE(QFileInfo::exists(dir + "/vue.qbx"));

    const TParamFileData back = ReadParamFile("vue.qbx");
    EXPECT_EQ(back.MaxIter, 5000);
    EXPECT_EQ(back.Palette, palette);
    const Extended got[] = {back.Window.Left, back.Window.Top, back.Window.Right, back.Window.Bottom};
    const Extended want[] = {window.Left, window.Top, window.Right, window.Bottom};
    // The bounds pass through decimal text, so they are compared within 5.1e-18, just over half a
    // unit in the seventeenth decimal, and not for equality.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::fabs(got[i] - want[i]), 5.1e-18L) << "bound " << i;
}

TEST(ParamFile, ExactBytesOfASmallFile)
{
    const QString path = testenv::NewTempDir() + "/petit.qbx";
    ASSERT_TRUE(WriteParamFile(path, 256, DefaultPlaneWindow,
                               Palette({{0, RGBColor(255, 0, 0)}, {256, RGBColor(0, 0, 255)}}, 256)));
    // The accented names are single Windows-1252 bytes (EA, E9), lines end in CR LF, and a
    // positive bound has a blank where the minus sign would stand. A colour is a decimal number
    // with red in the low byte: 33554687 is 0x020000FF for pure red, and 50266112 is 0x02FF0000
    // for pure blue. A document in bands writes no colouring key.
    const QByteArray expected = "[Calcul]\r\n"
                                "MaxIter=256\r\n"
                                "\r\n"
                                "[Fen\xEAtre]\r\n"
                                "Bord Gauche= -2.00000000000000000000\r\n"
                                "Bord Sup\xE9rieur=  1.00000000000000000000\r\n"
                                "Bord Droit=  1.00000000000000000000\r\n"
                                "Bord inf\xE9rieur= -1.00000000000000000000\r\n"
                                "\r\n"
                                "[Couleurs]\r\n"
                                "Couleur 0 Couleur=33554687\r\n"
                                "Couleur 0 Position=0\r\n"
                                "Couleur 1 Couleur=50266112\r\n"
                                "Couleur 1 Position=256\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(ParamFile, ReadingHandWrittenFiles)
{
    // A key that is absent or cannot be read keeps its own default and leaves the others alone:
    // the second case sets two bounds and still gets 1.0 and -1.0 for the other two, and the limit
    // 100.
    struct Case {
        std::string name;
        QByteArray text;
        std::uint16_t maxIter;
        TPlaneWindow window;
        // Counts the palette slots before the first gap. A Position key alone is enough to fill a
        // slot, as in the second case, where no colour is given.
        int cursors;
    } cases[] = {
        {"only the limit, other letter case", "[CALCUL]\r\nmaxiter=500\r\n", 500, DefaultPlaneWindow, 0},
        {"upper-case Windows-1252 names, LF ends",
         "[FEN\xCATRE]\nBORD GAUCHE=-1.5\nbord sup\xc9rieur=0.5\n[couleurs]\nCOULEUR 0 POSITION=3\n"
         "couleur 1 position=$10\n",
         100,
         {-1.5L, 0.5L, 1.0L, -1.0L},
         2},
        {"UTF-8 names",
         "[Fen\xC3\xAAtre]\r\nBord inf\xC3\xA9rieur=-0.25\r\n",
         100,
         {-2.0L, 1.0L, 1.0L, -0.25L},
         0},
        {"malformed reals keep their defaults",
         "[Fen\xEAtre]\r\nBord Gauche=abc\r\nBord Sup\xE9rieur=\r\nBord Droit=1,5\r\nBord "
         "inf\xE9rieur=-1.0.0\r\n",
         100, DefaultPlaneWindow, 0},
        {"CR line ends",
         "[Calcul]\rMaxIter=500\r[Fen\xEAtre]\rBord Gauche=-1.5\r[Couleurs]\rCouleur 0 Position=0\r",
         500,
         {-1.5L, 1.0L, 1.0L, -1.0L},
         1},
        {"gap at slot 1 ends the palette",
         "[Couleurs]\r\nCouleur 0 Position=0\r\nCouleur 2 Position=20\r\nCouleur 2 Couleur=7\r\n", 100,
         DefaultPlaneWindow, 1},
    };
    const QString dir = testenv::NewTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites this one file, and the check after the loop reads it once more.
        // The case with the gap therefore has to stay last in the table.
        const QString path = dir + "/cas.qbx";
        WriteBytes(path, c.text);
        const TParamFileData d = ReadParamFile(path);
        EXPECT_EQ(d.MaxIter, c.maxIter);
        EXPECT_EQ(d.Palette.MaxIter, c.maxIter);
        EXPECT_EQ(d.Window, c.window);
        EXPECT_EQ(ColorBarCount(d.Palette), c.cursors);
    }

    // The slots after a gap are loaded all the same.
    const TParamFileData gap = ReadParamFile(dir + "/cas.qbx");
    // The position stands first in the record, so this is position 20 with colour 7, although
    // ColorBarCount stopped at 1 for the same palette.
    EXPECT_EQ(gap.Palette.Bars[2], (TColorBarRec{20, 7}));

    ExpectDefaults(ReadParamFile(dir + "/absent.qbx"), 100);
}

// A file that is there but is not read gives the defaults, and the reason for the message.
TEST(ParamFile, UnreadableFileGivesTheDefaultsAndItsReason)
{
    const QString dir = testenv::NewTempDir();
    // A plain open of a FIFO for reading waits for a writer, and none comes here. Reading has to
    // notice the kind of file first, or the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/tube.qbx").constData(), 0600), 0);
    QString reason;
    ExpectDefaults(ReadParamFile(dir + "/tube.qbx", &reason), 100);
    EXPECT_EQ(reason, QStringLiteral("ce n'est pas un fichier ordinaire"));
    // The string still holds the text of the FIFO case, so this also checks that the call empties
    // it: a missing file is no reason for a message.
    ExpectDefaults(ReadParamFile(dir + "/absent.qbx", &reason), 100);
    EXPECT_TRUE(reason.isEmpty());
}

TEST(ParamFile, BoundFormsReadTheSame)
{
    const QString dir = testenv::NewTempDir();
    // The first form is the one the writer produces, with its leading blank. The others are equal
    // in value, for example -125E-2 = -1.25, and since -1.25 is exact in binary the comparison can
    // be exact.
    for (const char* form : {" -1.25000000000000000000", "-1.25", "-125E-2", "-0.125e+1", "-1.25   "}) {
        SCOPED_TRACE(form);
        WriteBytes(dir + "/b.qbx", QByteArray("[Fen\xEAtre]\r\nBord Gauche=") + form + "\r\n");
        EXPECT_EQ(ReadParamFile(dir + "/b.qbx").Window.Left, -1.25L);
    }
}

TEST(ParamFile, IterationLimitIsKeptInSixteenBits)
{
    // Numbers are brought into 1..65535, so 0 and -5 give 1 and 70000 gives 65535. A dollar sign
    // means hexadecimal: $1F4 is 256 + 240 + 4 = 500. Text that is no number gives the default
    // 100, and so does 99999999999, which is past 32 bits and is not brought down to 65535.
    struct Case {
        const char* value;
        std::uint16_t expected;
    } cases[] = {
        {"0", 1},         {"-5", 1},     {"1", 1},     {"65535", 65535}, {"65536", 65535},
        {"70000", 65535}, {"$1F4", 500}, {"abc", 100}, {"", 100},        {"99999999999", 100},
    };
    const QString path = testenv::NewTempDir() + "/m.qbx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteBytes(path, QByteArray("[Calcul]\r\nMaxIter=") + c.value + "\r\n");
        const TParamFileData d = ReadParamFile(path);
        EXPECT_EQ(d.MaxIter, c.expected);
        EXPECT_EQ(d.Palette.MaxIter, c.expected);
    }
}

TEST(ParamFile, SaveOverAnExistingFile)
{
    const QString path = testenv::NewTempDir() + "/ancien.qbx";
    // The old file has five cursors, a comment line, a section name in lower case, and a key and a
    // section that the writer does not know. Each stands for something a save must either replace
    // or leave alone.
    WriteBytes(path, "; notes de l'auteur\r\n"
                     "[calcul]\r\n"
                     "MaxIter=20\r\n"
                     "Vitesse=3\r\n"
                     "[Couleurs]\r\n"
                     "Couleur 0 Couleur=1\r\nCouleur 0 Position=0\r\n"
                     "Couleur 1 Couleur=2\r\nCouleur 1 Position=5\r\n"
                     "Couleur 2 Couleur=3\r\nCouleur 2 Position=10\r\n"
                     "Couleur 3 Couleur=4\r\nCouleur 3 Position=15\r\n"
                     "Couleur 4 Couleur=5\r\nCouleur 4 Position=20\r\n"
                     "[Notes]\r\n"
                     "Auteur=moi\r\n");
    // Three cursors go over five: slots 3 and 4 must disappear from the file, or the next reading
    // would find them directly after slot 2 and count them as part of the palette.
    const TColorBarsData three = Palette({{0, 10}, {50, 20}, {100, 30}}, 100);
    ASSERT_TRUE(WriteParamFile(path, 100, DefaultPlaneWindow, three));

    const TIniFile ini(path);
    const QStringList keys = {"Couleur 0 Couleur",  "Couleur 0 Position", "Couleur 1 Couleur",
                              "Couleur 1 Position", "Couleur 2 Couleur",  "Couleur 2 Position"};
    // The whole key list is compared, so leftovers of the old slots show up here even if their
    // values would do no harm.
    EXPECT_EQ(ini.ReadSection("Couleurs"), keys);
    EXPECT_EQ(ini.ReadString("Calcul", "Vitesse", ""), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadString("Notes", "Auteur", ""), QStringLiteral("moi"));
    // The limit is changed in its place, from 20 to 100, and the section keeps the spelling it had
    // in the file instead of getting a second [Calcul].
    EXPECT_TRUE(ReadBytes(path).startsWith("; notes de l'auteur\r\n[calcul]\r\nMaxIter=100\r\n"));

    const TParamFileData back = ReadParamFile(path);
    EXPECT_EQ(back.MaxIter, 100);
    EXPECT_EQ(back.Palette, three);
}

TEST(ParamFile, FailedSaveReturnsFalseAndLeavesNoFile)
{
    const QString dir = testenv::NewTempDir();
    WriteBytes(dir + "/fichier", "x");
    // The three targets are a directory that does not exist, a regular file used as a directory,
    // and a directory itself. None of them relies on permissions, so the save fails for root as
    // well.
    for (const QString& path : {dir + "/absent/p.qbx", dir + "/fichier/p.qbx", dir}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(WriteParamFile(path, 100, DefaultPlaneWindow, Palette({{0, 1}, {5, 2}}, 100)));
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
    EXPECT_EQ(ReadBytes(dir + "/fichier"), QByteArray("x"));
}

TEST(ParamFile, ExtensionRule)
{
    // The extension starts at the last dot of the last path component and comes back in lower
    // case, dot included. A dot in a directory name does not count, a name that is nothing but
    // ".qbx" is all extension, and a trailing dot gives "." alone.
    struct Case {
        const char* name;
        const char* extension;
        bool isParamFile;
    } cases[] = {
        {"vue.qbx", ".qbx", true},      {"VUE.QBX", ".qbx", true}, {"/home/moi/Vue.Qbx", ".qbx", true},
        {"vue.qbx.bak", ".bak", false}, {"vue", "", false},        {"/home/moi.qbx/vue", "", false},
        {"c:vue", "", false},           {".qbx", ".qbx", true},    {"vue.", ".", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExtension(c.name), QString(c.extension));
        EXPECT_EQ(HasParamFileExtension(c.name), c.isParamFile);
    }
}

} // namespace

namespace {

TEST(ParamFile, PaletteOptionsComeBackFromTheFile)
{
    const QString path = testenv::NewTempDir() + "/options.qbx";
    TColorBarsData palette = Palette({{0, RGBColor(255, 0, 0)}, {64, RGBColor(0, 0, 255)}}, 256);
    palette.Repeat = true;
    // A cycle of 100 differs from the last cursor (64) and from the limit (256), so a reader that
    // derived it from either of them would be caught by the comparison.
    palette.Cycle = 100;
    ASSERT_TRUE(WriteParamFile(path, 256, DefaultPlaneWindow, palette));
    EXPECT_EQ(ReadParamFile(path).Palette, palette);
}

TEST(ParamFile, ContinuousColouringKeyComesBackAndGoesAwayWithBands)
{
    const QString dir = testenv::NewTempDir();
    const QString path = dir + "/continue.qbx";
    const TColorBarsData palette = Palette({{0, RGBColor(255, 0, 0)}, {256, RGBColor(0, 0, 255)}}, 256);
    ASSERT_TRUE(WriteParamFile(path, 256, DefaultPlaneWindow, palette, nullptr, coContinuous));
    // The key goes directly after MaxIter in the same section, and only when the colouring is
    // continuous.
    EXPECT_TRUE(ReadBytes(path).startsWith("[Calcul]\r\nMaxIter=256\r\nColoration continue=1\r\n"));
    EXPECT_EQ(ReadParamFile(path).Colouring, coContinuous);
    // Saved again in bands, the file is the one a bands document writes, byte for byte.
    ASSERT_TRUE(WriteParamFile(path, 256, DefaultPlaneWindow, palette));
    ASSERT_TRUE(WriteParamFile(dir + "/bandes.qbx", 256, DefaultPlaneWindow, palette));
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir + "/bandes.qbx"));
    EXPECT_EQ(ReadParamFile(path).Colouring, coBands);

    // Written by hand: any number but 0 is continuous; no key, 0 or no number are bands.
    const struct {
        // Holds its own line end, so that the empty string leaves the key out altogether.
        const char* Line;
        TColouring Expected;
    } cases[] = {{"", coBands},
                 {"Coloration continue=0\r\n", coBands},
                 {"Coloration continue=oui\r\n", coBands},
                 {"coloration CONTINUE=1\r\n", coContinuous},
                 {"Coloration continue=2\r\n", coContinuous}};
    for (const auto& c : cases) {
        WriteBytes(dir + "/main.qbx", QByteArray("[Calcul]\r\nMaxIter=300\r\n") + c.Line);
        const TParamFileData read = ReadParamFile(dir + "/main.qbx");
        EXPECT_EQ(read.Colouring, c.Expected) << c.Line;
        EXPECT_EQ(read.MaxIter, 300);
    }

    // The view an image carries keeps it too, and an image of bands carries no key.
    for (TColouring colouring : {coBands, coContinuous}) {
        QImage image(4, 3, QImage::Format_RGB32);
        // The view travels as a text entry of the image. PNG stores such texts, which is how
        // ReadImageView can get it back from the saved file.
        SetImageView(image, 256, DefaultPlaneWindow, palette, nullptr, colouring);
        EXPECT_EQ(image.text(ImageView::TextKey).contains(ParamFile::ColouringKey),
                  colouring == coContinuous);
        ASSERT_TRUE(image.save(dir + "/vue.png"));
        const std::optional<TParamFileData> view = ReadImageView(dir + "/vue.png");
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Colouring, colouring);
        EXPECT_EQ(view->Palette, palette);
    }
}

} // namespace

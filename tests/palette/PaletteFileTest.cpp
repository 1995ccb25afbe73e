/*
 * Checks how palettes are written to .pal files and read back. Most tests build a record with
 * Palette, pass it to WritePaletteFile in a temporary folder, then compare either the raw lines,
 * through NonBlankLines, or the record that ReadPaletteFile returns. Others start from files
 * written by hand, or from paths that can't be read or written, to fix what comes back then. The
 * iteration limit is passed to the writer apart from the record, so the two may differ.
 */
#include "palette/PaletteFile.h"

#include "PaletteFixtures.h"
#include "base/IniFile.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

// The non-blank lines of a file written with CR LF line ends.
QList<QByteArray> NonBlankLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : bytes.split('\n')) {
        // The piece after the last LF is empty and has no CR, hence the first condition. A
        // non-fatal check is needed because the function returns a value, which the ASSERT macros
        // don't allow.
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.constData();
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        // Blank lines are dropped so that the tests don't depend on where the writer puts them.
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

using testenv::Palette;

TEST(PaletteFile, CursorKeyNames)
{
    // Slots count from 0 and aren't padded; 99 is the last of a hundred.
    EXPECT_EQ(PaletteFile::ColorKey(0), QStringLiteral("Couleur 0 Couleur"));
    EXPECT_EQ(PaletteFile::PositionKey(12), QStringLiteral("Couleur 12 Position"));
    EXPECT_EQ(PaletteFile::PositionKey(99), QStringLiteral("Couleur 99 Position"));
}

TEST(PaletteFile, FireExampleOnDiskAndBack)
{
    const QString path = testenv::NewTempDir() + "/Feu.pal";
    const TColorBarsData feu = Palette({{0, RGBColor(0, 0, 0)}, {100, RGBColor(255, 255, 0)}}, 100);
    ASSERT_TRUE(WritePaletteFile(path, "Feu", feu, 100));

    // Colours are stored in decimal with red in the low byte: yellow is 0x0200FFFF, so 33554432 +
    // 65535 = 33619967. The comparison covers the order of sections and keys too.
    const QList<QByteArray> expected = {
        "[Info]",
        "Nom=Feu",
        "[Couleurs]",
        "Couleur 0 Couleur=33554432",
        "Couleur 0 Position=0",
        "Couleur 1 Couleur=33619967",
        "Couleur 1 Position=100",
        "[Calcul]",
        "MaxIter=100",
    };
    EXPECT_EQ(NonBlankLines(ReadBytes(path)), expected);

    const TStoredPattern back = ReadPaletteFile(path);
    EXPECT_EQ(back.Name, QStringLiteral("Feu"));
    EXPECT_EQ(back.Data, feu);
}

TEST(PaletteFile, ColoursKeepTheirNumbersAndTheWrittenLimitIsTheGivenOne)
{
    const QString path = testenv::NewTempDir() + "/mix.pal";
    // A screen colour (no palette byte), a composed one and a pasted number with a high byte
    // above 0x7F, which is stored as a negative decimal.
    const TColorBarsData data =
        Palette({{0, 0x000000FF}, {10, 0x020000FF}, {20, 0x80000001}, {30, 0xFFFFFFFF}}, 40);
    // The record says 40 and the argument 500; the file must take the argument.
    ASSERT_TRUE(WritePaletteFile(path, QString::fromUtf8("Étoilé"), data, 500));

    const QList<QByteArray> lines = NonBlankLines(ReadBytes(path));
    EXPECT_TRUE(lines.contains("Nom=\xC9toil\xE9")); // Windows-1252 on disk
    EXPECT_TRUE(lines.contains("Couleur 0 Couleur=255"));
    EXPECT_TRUE(lines.contains("Couleur 1 Couleur=33554687"));
    // 0x80000001 read as a signed 32-bit number is 2147483649 - 4294967296 = -2147483647.
    EXPECT_TRUE(lines.contains("Couleur 2 Couleur=-2147483647"));
    EXPECT_TRUE(lines.contains("Couleur 3 Couleur=-1"));
    EXPECT_TRUE(lines.contains("MaxIter=500"));

    const TStoredPattern back = ReadPaletteFile(path);
    EXPECT_EQ(back.Name, QString::fromUtf8("Étoilé"));
    // The cursors and the limit are compared apart, because the limit read back is 500 and no
    // longer the record's 40.
    EXPECT_EQ(back.Data.Bars, data.Bars);
    EXPECT_EQ(back.Data.MaxIter, 500);
}

TEST(PaletteFile, RewritingALongerPaletteLeavesNoOldCursor)
{
    const QString path = testenv::NewTempDir() + "/p.pal";
    ASSERT_TRUE(
        WritePaletteFile(path, "cinq", Palette({{0, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 5}}, 40), 40));
    // Makes sure the longer palette really was on disk before it is overwritten.
    ASSERT_EQ(ColorBarCount(ReadPaletteFile(path).Data), 5);

    const TColorBarsData three = Palette({{0, 7}, {50, 8}, {100, 9}}, 100);
    ASSERT_TRUE(WritePaletteFile(path, "trois", three, 100));
    const TStoredPattern back = ReadPaletteFile(path);
    EXPECT_EQ(back.Name, QStringLiteral("trois"));
    EXPECT_EQ(back.Data, three);
    // Counts the keys themselves: three cursors of two keys make 6, where the five before them had
    // 10.
    EXPECT_EQ(TIniFile(path).ReadSection("Couleurs").size(), 6);
}

TEST(PaletteFile, EmptyPaletteWritesNameAndLimitOnly)
{
    const QString path = testenv::NewTempDir() + "/vide.pal";
    TColorBarsData empty;
    ResetColorBarsData(empty);
    ASSERT_TRUE(WritePaletteFile(path, "vide", empty, 250));
    // Without cursors the [Couleurs] section is left out altogether.
    const QList<QByteArray> expected = {"[Info]", "Nom=vide", "[Calcul]", "MaxIter=250"};
    EXPECT_EQ(NonBlankLines(ReadBytes(path)), expected);
}

TEST(PaletteFile, ReadingHandWrittenFiles)
{
    const QString dir = testenv::NewTempDir();
    // LF line ends, other letter cases, hexadecimal values, a value that is not a number,
    // a gap at slot 3 and no iteration limit.
    WriteBytes(dir + "/hand.pal", "[info]\n"
                                  "NOM = Bleu nuit \n"
                                  "[COULEURS]\n"
                                  "couleur 0 couleur=$020000FF\n"
                                  "Couleur 0 Position=0\n"
                                  "Couleur 1 Couleur=0x02FF0000\n"
                                  "Couleur 1 Position=0X10\n"
                                  "Couleur 2 Couleur=rouge\n"
                                  "Couleur 2 Position=20\n"
                                  "Couleur 4 Couleur=5\n"
                                  "Couleur 4 Position=40\n");
    const TStoredPattern p = ReadPaletteFile(dir + "/hand.pal");
    EXPECT_EQ(p.Name, QStringLiteral("Bleu nuit"));
    // A missing limit reads as 0.
    EXPECT_EQ(p.Data.MaxIter, 0);
    // The count stops at the first empty slot: 0, 1 and 2 are filled and 3 is not, so slot 4 isn't
    // counted.
    EXPECT_EQ(ColorBarCount(p.Data), 3);
    EXPECT_EQ(p.Data.Bars[0], (TColorBarRec{0, 0x020000FF}));
    EXPECT_EQ(p.Data.Bars[1], (TColorBarRec{16, 0x02FF0000}));
    // A colour that isn't a number becomes 0, and the cursor keeps its position.
    EXPECT_EQ(p.Data.Bars[2], (TColorBarRec{20, 0}));
    // Position -1 marks a slot without a cursor.
    EXPECT_EQ(p.Data.Bars[3], (TColorBarRec{-1, 0}));
    EXPECT_EQ(p.Data.Bars[4], (TColorBarRec{40, 5})); // loaded, but after the end of the palette

    // Not palette files at all: a missing file, a directory, a text file, a FIFO (not waited
    // on), a link to an endless device. Those that are there but are not read say why.
    QDir(dir).mkdir("dossier.pal");
    WriteBytes(dir + "/texte.pal", "bonjour\r\n");
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that didn't
    // check the file's type first would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/tube.pal").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/zero.pal"));
    const QString notRegular = QStringLiteral("ce n'est pas un fichier ordinaire");
    // An empty reason is expected for the missing file, and also for the text file, which can be
    // read but holds no palette keys.
    const std::pair<const char*, QString> others[] = {{"absent.pal", {}},
                                                      {"dossier.pal", QStringLiteral("c'est un dossier")},
                                                      {"texte.pal", {}},
                                                      {"tube.pal", notRegular},
                                                      {"zero.pal", notRegular}};
    for (const auto& [name, reason] : others) {
        SCOPED_TRACE(name);
        // Starts as a non-empty mark, so an empty reason afterwards proves that the reader cleared
        // it.
        QString readError = QStringLiteral("?");
        const TStoredPattern none = ReadPaletteFile(dir + "/" + name, &readError);
        EXPECT_TRUE(none.Name.isEmpty());
        EXPECT_EQ(ColorBarCount(none.Data), 0);
        EXPECT_EQ(none.Data.MaxIter, 0);
        EXPECT_EQ(readError, reason);
    }
}

TEST(PaletteFile, FailedWriteReturnsFalseAndLeavesNoFile)
{
    const QString dir = testenv::NewTempDir();
    WriteBytes(dir + "/fichier", "x");
    const TColorBarsData data = Palette({{0, 1}, {5, 2}}, 5);
    // Three ways to fail: a folder that doesn't exist, a regular file used as a folder, and a path
    // that is itself a folder.
    for (const QString& path : {dir + "/absent/p.pal", dir + "/fichier/p.pal", dir + "/"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(WritePaletteFile(path, "p", data, 5));
        // Asks for a regular file and not for mere existence, since the last path is a folder that
        // does exist.
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
}

TEST(PaletteFile, ListPaletteFiles)
{
    const QString dir = testenv::NewTempDir();
    for (const char* name : {"b.pal", "A.PAL", ".cachee.pal", "c.pal.bak", "d.txt", "pal"})
        WriteBytes(dir + "/" + name, "");
    QDir(dir).mkdir("dossier.pal");
    // Selection goes by the name's ending in any letter case, so a hidden file and even a folder
    // are listed, while "c.pal.bak" and "pal" are not.
    const QStringList expected = {dir + "/.cachee.pal", dir + "/A.PAL", dir + "/b.pal", dir + "/dossier.pal"};
    EXPECT_EQ(ListPaletteFiles(dir), expected);
    EXPECT_TRUE(ListPaletteFiles(dir + "/absent").isEmpty());
}

} // namespace

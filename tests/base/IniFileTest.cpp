/*
 * Checks TIniFile against real files in a temporary directory, down to the exact bytes it leaves
 * on disk. The usual path is to write raw bytes, open them, read or change entries, call
 * UpdateFile and compare the file with what is expected. Changes are held in the object until
 * UpdateFile, which reports failure by its result, so a test that looks at the disk must save
 * first. Reading back through a second object shows that the saved form is understood again. The
 * later tests cover failed saves, unreadable files and want of memory, where the old content or a
 * stated reason counts more than the values.
 */
#include "base/IniFile.h"

#include "Printers.h"
#include "common/FileSizeLimit.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The test framework builds a new fixture for each test, so FDir is set afresh each time and the
// default file name can be used again without meeting another test's file.
class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("test.ini")) const
    {
        return FDir + QLatin1Char('/') + name;
    }
    QString FDir = testenv::NewTempDir();
};

TEST_F(IniFileTest, NewFileIsWrittenInWindows1252WithCrLfAndReadsBack)
{
    {
        TIniFile ini(Path());
        EXPECT_FALSE(ini.Existed());
        ini.WriteInteger(QStringLiteral("Calcul"), QStringLiteral("MaxIter"), 500);
        // The leading blanks go to the file as given but are trimmed when read: "   -2.5" comes
        // back below as "-2.5".
        ini.WriteString(U("Fenêtre"), QStringLiteral("Bord Gauche"), QStringLiteral("   -2.5"));
        // This returns to a section begun before another one: the key must join the first [Calcul]
        // block and not open a second.
        ini.WriteBool(QStringLiteral("Calcul"), QStringLiteral("Calcul Auto"), true);
        ini.WriteString(U("Fenêtre"), U("Bord Supérieur"), QStringLiteral("1"));
        ini.WriteInteger(QStringLiteral("Couleurs"), QStringLiteral("Couleur 0 Couleur"), -33554432);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Sections stand in the order they were first written, with a blank line between them. The
    // accented letters take one byte each (EA, E9), which shows that the file is not UTF-8.
    EXPECT_EQ(ReadBytes(Path()),
              QByteArray("[Calcul]\r\nMaxIter=500\r\nCalcul Auto=1\r\n"
                         "\r\n[Fen\xEAtre]\r\nBord Gauche=   -2.5\r\nBord Sup\xE9rieur=1\r\n"
                         "\r\n[Couleurs]\r\nCouleur 0 Couleur=-33554432\r\n"));

    const TIniFile ini(Path());
    EXPECT_TRUE(ini.Existed());
    // Section and key names are matched without regard to case, accented letters included, while
    // the lists below give the names back as they were written.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("calcul"), QStringLiteral("MAXITER"), 100), 500);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Calcul"), QStringLiteral("calcul auto"), false));
    EXPECT_EQ(ini.ReadString(U("FENÊTRE"), QStringLiteral("bord gauche"), QString()), QStringLiteral("-2.5"));
    EXPECT_EQ(ini.ReadString(U("fenêtre"), U("BORD SUPÉRIEUR"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Couleurs"), QStringLiteral("Couleur 0 Couleur"), 0), -33554432);
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{QStringLiteral("Calcul"), U("Fenêtre"), QStringLiteral("Couleurs")}));
    EXPECT_EQ(ini.ReadSection(U("FENÊTRE")),
              (QStringList{QStringLiteral("Bord Gauche"), U("Bord Supérieur")}));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Calcul"), QStringLiteral("Absent")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Calcul"), QStringLiteral("Absent"), QStringLiteral("def")),
              QStringLiteral("def"));
}

TEST_F(IniFileTest, DecodesEitherEncodingFromTheBytes)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Section, Value;
    };
    // The same letters in different bytes: the euro sign is 80 in Windows-1252 and E2 82 AC in
    // UTF-8. Byte 81 has no character in Windows-1252 and must come through as U+0081 rather than
    // be lost. In the mixed case the valid pair C3 AA is read as two characters, Ã and ª, because
    // one bad byte decides for the whole file.
    const Case cases[] = {
        {"windows-1252, CR LF", QByteArray("[Fen\xEAtre]\r\nBord Sup\xE9rieur= 1.5 \r\nNom=\x80\x9C\x81\r\n"),
         U("Fenêtre"), U("€œ\u0081")},
        {"UTF-8, LF", QByteArray("[Fen\xC3\xAAtre]\nBord Sup\xC3\xA9rieur=1.5\nNom=\xE2\x82\xAC\xC5\x93\n"),
         U("Fenêtre"), U("€œ")},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF[Fen\xC3\xAAtre]\nBord Sup\xC3\xA9rieur=1.5\nNom=x"),
         U("Fenêtre"), QStringLiteral("x")},
        // Not valid UTF-8 (a lone 0xE9): the whole file is Windows-1252.
        {"mixed bytes", QByteArray("[Fen\xC3\xAAtre]\r\nBord Sup\xE9rieur=1.5\r\nNom=\xE9\r\n"),
         U("FenÃªtre"), U("é")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Path(), c.Bytes);
        const TIniFile ini(Path());
        EXPECT_EQ(ini.ReadSections(), QStringList{c.Section});
        // The upper-cased names must still match, so case is compared on the decoded characters
        // and not on the bytes. The blanks around 1.5 in the first case are trimmed.
        EXPECT_EQ(ini.ReadString(c.Section.toUpper(), U("BORD SUPÉRIEUR"), QString()), QStringLiteral("1.5"));
        EXPECT_EQ(ini.ReadString(c.Section, QStringLiteral("nom"), QString()), c.Value);
    }
}

// One byte-order mark in front is no part of the text; a second one is, and a rewrite keeps it
// (both were taken away when read and none written back, so that a file with three marks lost
// one at each save and its first line became a section header at the second).
TEST_F(IniFileTest, AByteOrderMarkInTheTextSurvivesARewrite)
{
    // The first mark is dropped on reading and the second stays as a character before "[A]". That
    // line is then no header, and k=1 stands before any section.
    WriteBytes(Path(), "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n[B]\r\nj=2\r\n");
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        TIniFile ini(Path());
        // The first line begins with U+FEFF: it is no section header.
        EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("B")});
        // The second pass reads what the first one saved: j goes from 2 to 3, then to 4. This
        // shows that the file is still read properly after a rewrite, not just that its first
        // bytes match.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("B"), QStringLiteral("j"), 0), 2 + save);
        ini.WriteInteger(QStringLiteral("B"), QStringLiteral("j"), 3 + save);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_TRUE(ReadBytes(Path()).startsWith("\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\n"));
    }
}

TEST_F(IniFileTest, WritesUtf8OnlyWhenACharacterHasNoWindows1252Byte)
{
    {
        TIniFile ini(Path());
        ini.WriteString(U("Fenêtre"), QStringLiteral("Nom"), U("Œuvre à 5 €"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Œ, à and € have the bytes 8C, E0 and 80 in Windows-1252, so nothing here calls for UTF-8.
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[Fen\xEAtre]\r\nNom=\x8Cuvre \xE0 5 \x80\r\n"));
    {
        TIniFile ini(Path());
        // Ω has no Windows-1252 byte. One such character turns the whole file to UTF-8, so the
        // lines saved earlier must be encoded anew too: ê goes from EA to C3 AA. A file with both
        // encodings would be misread as a whole.
        ini.WriteString(U("Fenêtre"), QStringLiteral("Grec"), U("Ω"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    // No byte-order mark is put in front; the next reading has to recognise UTF-8 from the bytes
    // themselves.
    EXPECT_EQ(
        ReadBytes(Path()),
        QByteArray("[Fen\xC3\xAAtre]\r\nNom=\xC5\x92uvre \xC3\xA0 5 \xE2\x82\xAC\r\nGrec=\xCE\xA9\r\n"));
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString(U("Fenêtre"), QStringLiteral("Nom"), QString()), U("Œuvre à 5 €"));
    EXPECT_EQ(ini.ReadString(U("Fenêtre"), QStringLiteral("Grec"), QString()), U("Ω"));
}

TEST_F(IniFileTest, UpdateKeepsUntouchedLinesAndPlacesNewKeys)
{
    WriteBytes(Path(), "; Quorbit parameters\n"
                       "Orphan=1\n"
                       "[Calcul]\n"
                       "MaxIter = 100\n"
                       "Unknown=keep me\n"
                       "a line without an equals sign\n"
                       "\n"
                       "; the palette follows\n"
                       "[Couleurs]\n"
                       "Couleur 0 Couleur=33554432\n"
                       "\n"
                       "\n"
                       "[Extra]\n"
                       "  x  =  1  \n"
                       "Position=2");
    TIniFile ini(Path());
    // An entry before the first header belongs to no section and cannot be reached even with an
    // empty section name, though its line must survive the save.
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("Orphan"), QStringLiteral("none")),
              QStringLiteral("none"));
    // The line without an equals sign is not an entry, so it is missing from this list and yet is
    // kept in the file.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Calcul")),
              (QStringList{QStringLiteral("MaxIter"), QStringLiteral("Unknown")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Extra"), QStringLiteral("X"), QString()), QStringLiteral("1"));

    // A changed line is built again from the key and the new value, so the blanks around its
    // equals sign go: "MaxIter = 100" becomes "MaxIter=250".
    ini.WriteInteger(QStringLiteral("calcul"), QStringLiteral("maxiter"), 250); // keeps the file's spelling
    // A new key goes right after the last entry of its section, here "Unknown", and so before the
    // loose line, the blank line and the comment that follow. Put at the end of the section, it
    // would land below the comment about the palette.
    ini.WriteString(QStringLiteral("CALCUL"), QStringLiteral("Nouveau"), QStringLiteral("oui"));
    ini.WriteInteger(QStringLiteral("Couleurs"), QStringLiteral("Couleur 0 Position"), 0);
    // The comparison is made with the trimmed value, so "  x  =  1  " already holds 1 and keeps
    // its blanks.
    ini.WriteInteger(QStringLiteral("Extra"), QStringLiteral("x"), 1); // same value: line untouched
    ini.WriteString(QStringLiteral("Extra"), QStringLiteral("Position"), QStringLiteral("3"));
    // An unknown section is added at the end after a blank line. The last line of the input has no
    // line break and must get one first, or the new text would run on from it.
    ini.WriteString(QStringLiteral("Nouvelle"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(ini.UpdateFile());

    EXPECT_EQ(ReadBytes(Path()), QByteArray("; Quorbit parameters\r\n"
                                            "Orphan=1\r\n"
                                            "[Calcul]\r\n"
                                            "MaxIter=250\r\n"
                                            "Unknown=keep me\r\n"
                                            "Nouveau=oui\r\n"
                                            "a line without an equals sign\r\n"
                                            "\r\n"
                                            "; the palette follows\r\n"
                                            "[Couleurs]\r\n"
                                            "Couleur 0 Couleur=33554432\r\n"
                                            "Couleur 0 Position=0\r\n"
                                            "\r\n"
                                            "\r\n"
                                            "[Extra]\r\n"
                                            "  x  =  1  \r\n"
                                            "Position=3\r\n"
                                            "\r\n"
                                            "[Nouvelle]\r\n"
                                            "k=v\r\n"));
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddEntries)
{
    TIniFile ini(Path());
    // Written as it stands, this value would give three lines: an entry, a second key and a
    // section header. The reread checks that one section with one key comes back; how the breaks
    // are replaced in the value is left open here.
    ini.WriteString(QStringLiteral("Recent"), QStringLiteral("File1"),
                    QStringLiteral("a\nMaxIter=9\r\n[Calcul]"));
    ASSERT_TRUE(ini.UpdateFile());
    const TIniFile back(Path());
    EXPECT_EQ(back.ReadSections(), QStringList{QStringLiteral("Recent")});
    EXPECT_EQ(back.ReadSection(QStringLiteral("Recent")), QStringList{QStringLiteral("File1")});
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    WriteBytes(Path(), "[A]\r\nk=1\r\nj=2\r\n\r\n[Couleurs]\r\nCouleur 5 Position=10\r\n\r\n[C]\r\nc=3\r\n"
                       "[couleurs]\r\nCouleur 6 Position=11\r\n");
    TIniFile ini(Path());
    // Erasing takes out both [Couleurs] and the later [couleurs]. Were the second left, it would
    // become the first of its name and its old entries would show again.
    ini.EraseSection(QStringLiteral("COULEURS"));
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("K"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Couleurs")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("k")));
    // The default -1 shows that "Couleur 6 Position" did not come to light from the second
    // section.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Couleurs"), QStringLiteral("Couleur 6 Position"), -1), -1);
    // Once erased, the section is new again and goes to the end of the file, not to its former
    // place. Its trailing blank line left with it, so [A] and [C] stay one blank line apart.
    ini.WriteInteger(QStringLiteral("Couleurs"), QStringLiteral("Couleur 0 Position"), 0);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(Path()),
              QByteArray("[A]\r\nj=2\r\n\r\n[C]\r\nc=3\r\n\r\n[Couleurs]\r\nCouleur 0 Position=0\r\n"));
}

TEST_F(IniFileTest, IntegerAndBooleanValues)
{
    WriteBytes(Path(), "[N]\ndec=500\nneg=-3\nplus=+7\ndollar=$1F4\nhex=0x1f4\nHEX=0X1F4\nbits=$FFFFFFFF\n"
                       "min=-2147483648\nbig=2147483648\nwide=$100000000\ntext=abc\ntail=12abc\nempty=\n"
                       "bare0x=0x\nfloat=1.0\nzero=0\ntwo=2\nminus=-1\n");
    const TIniFile ini(Path());
    // Hexadecimal values, after $ or 0x, may fill 32 bits and are taken as signed, so $FFFFFFFF is
    // -1; $100000000 needs a 33rd bit and gives the default. Decimal values must fit the signed
    // range: 2147483648 is one too many, -2147483648 just fits. The number must be the whole
    // value, so 12abc and 1.0 are refused. As a boolean, a number other than 0 is true.
    const struct {
        const char* Key;
        std::int32_t Value; // as read with the default -77
        bool Bool;          // as read with the default false
    } cases[] = {
        {"dec", 500, true},    {"neg", -3, true},      {"plus", 7, true},       {"dollar", 500, true},
        {"hex", 500, true},    {"HEX", 500, true},     {"bits", -1, true},      {"min", INT32_MIN, true},
        {"big", -77, false},   {"wide", -77, false},   {"text", -77, false},    {"tail", -77, false},
        {"empty", -77, false}, {"bare0x", -77, false}, {"float", -77, false},   {"zero", 0, false},
        {"two", 2, true},      {"minus", -1, true},    {"missing", -77, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // -77 is not among the values in the file, so reading it means that the default was used.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("n"), QString::fromLatin1(c.Key), -77), c.Value);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("n"), QString::fromLatin1(c.Key), false), c.Bool);
    }
    // With the default true, the same unreadable text gives true: it falls back to the default and
    // does not simply count as false.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("text"), true));
}

TEST_F(IniFileTest, FailedSaveReturnsFalseAndLeavesTheOldFile)
{
    // A place that does not exist.
    {
        // Saving does not create the directories on the way; the check on /missing makes sure that
        // the failed attempt leaves none behind.
        TIniFile ini(FDir + QStringLiteral("/missing/dir/test.ini"));
        ini.WriteInteger(QStringLiteral("Calcul"), QStringLiteral("MaxIter"), 1);
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(QFileInfo::exists(FDir + QStringLiteral("/missing")));
    }
    // A write the system cuts short (the process may write files of 8 bytes at most), so the
    // atomic save must fail even with every permission. The name is as long as the file system
    // allows: its temporary sibling is named to fit (such a name saves normally).
    {
        const QString path = Path(QString(255, QLatin1Char('n')));
        WriteBytes(path, "[Calcul]\r\nMaxIter=7\r\n");
        // The file is read before the limit is set, so what fails below is the write alone.
        TIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Calcul"), QStringLiteral("MaxIter"), 8);
        {
            // The new content is 21 bytes long, so it cannot fit within 8. The inner block ends
            // the limit before the file is compared and saved again.
            testenv::TFileSizeLimit limit(8);
            ASSERT_TRUE(limit.Active());
            EXPECT_FALSE(ini.UpdateFile());
        }
        EXPECT_EQ(ReadBytes(path), QByteArray("[Calcul]\r\nMaxIter=7\r\n"));
        // The failed save must keep the change in memory: the same object, with no new write, now
        // puts 8 in the file.
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadBytes(path), QByteArray("[Calcul]\r\nMaxIter=8\r\n"));
    }
    // A read-only directory (meaningless for root, who may write anyway).
    if (geteuid() != 0) {
        const QString dir = FDir + QStringLiteral("/ro");
        QDir().mkpath(dir);
        WriteBytes(dir + QStringLiteral("/p.ini"), "[A]\r\nk=1\r\n");
        // Without write permission on the directory no temporary file can be created in it, while
        // the execute bit keeps p.ini within reach for reading. The save must then fail rather
        // than write over the old file in place.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        TIniFile ini(dir + QStringLiteral("/p.ini"));
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 2);
        EXPECT_FALSE(ini.UpdateFile());
        // Write permission is given back whatever the result above, so that the directory's
        // content can be removed later.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(ReadBytes(dir + QStringLiteral("/p.ini")), QByteArray("[A]\r\nk=1\r\n"));
    }
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    QDir().mkpath(Path(QStringLiteral("folder.ini")));
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait on it for
    // good, so its kind has to be found out before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("pipe.ini"))).constData(), 0600), 0);
    // Reading /dev/zero never comes to an end, so a size limit checked after reading would not
    // help. The link also checks that the target's kind is what counts.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path(QStringLiteral("zero.ini"))));
    QFile big(Path(QStringLiteral("big.ini")));
    // 17 MiB is one above the limit. Resizing sets the length without writing that much data.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(17 * 1024 * 1024));
    big.close();
    const struct {
        const char* Name;
        QString Reason;
    } cases[] = {
        {"folder.ini", QStringLiteral("c'est un dossier")},
        {"pipe.ini", QStringLiteral("ce n'est pas un fichier ordinaire")},
        {"zero.ini", QStringLiteral("ce n'est pas un fichier ordinaire")},
        {"big.ini", QStringLiteral("il dépasse la limite de 16 Mo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QString::fromLatin1(c.Name));
        TIniFile ini(path);
        // Existed is true even though nothing could be read. Together with ReadError this keeps
        // such a file apart from a missing one, which may be created.
        EXPECT_TRUE(ini.Existed());
        EXPECT_EQ(ini.ReadError(), c.Reason);
        EXPECT_TRUE(ini.ReadSections().isEmpty());
        // The write is accepted in memory, but UpdateFile has to refuse: what the file held is
        // unknown, and saving would replace it with this single entry.
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1);
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder.ini"))).isDir());
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("pipe.ini"))).isFile(), false);
    // An atomic save renames a new file over the old name, which would have replaced the link
    // itself; it must still point to the device.
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("zero.ini"))).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("big.ini"))).size(), 17 * 1024 * 1024);
    // A missing file is no read error, so a first save stays possible.
    EXPECT_TRUE(TIniFile(Path(QStringLiteral("absent.ini"))).ReadError().isEmpty());
}

// Memory that runs out while a file is read is the read's reason, never an exception that
// ends the program: child processes whose address space leaves too little room for a dense
// 16 MB file (the shortest distinct keys, a few hundred megabytes once read), with several
// margins so that memory runs out at different points of the read.
TEST_F(IniFileTest, MemoryRunningOutWhileReadingIsReported)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    QByteArray bytes = "[A]\n";
    // The keys count up in hexadecimal with empty values ("0=", "1=", up to "1f=" and on), which
    // packs as many separate entries as possible into the size. The total stays under the 16 MB
    // limit, so the file is not refused for its length.
    for (int n = 0; bytes.size() < 16000000; ++n)
        bytes += QByteArray::number(n, 16) + "=\n";
    WriteBytes(Path(), bytes);
    const QString path = Path();
    // The child's exit status: 0 when the file was read whole or refused for want of memory.
    auto readWithRoomFor = [&path](int megabytes) {
        // Output still waiting in the buffers would be copied into the child by the fork, so it is
        // flushed first.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        // The parent leaves here with the child's number, or with -1 when the fork failed, which
        // the caller checks. The rest of the function runs in the child.
        if (child != 0)
            return child;
        long pages = 0;
        // The first number in statm is the size of the process's address space in pages. It is
        // read in the child, after the fork, since that is the process to be limited.
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        // The limit is what the child already uses plus the margin, because RLIMIT_AS counts the
        // whole address space: a fixed figure would depend on how much the test program has
        // mapped.
        limit.rlim_cur = limit.rlim_max =
            rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(megabytes) << 20);
        // Status 2 means that the limit could not be set up. The parent expects 0, so this fails
        // the test instead of passing without having tried anything.
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        const TIniFile ini(path);
        // Besides the reported reason, finding section [A] counts as success, since a wide margin
        // may be enough for the whole file. The child leaves by _exit, so it never returns into
        // the test runner to carry on with the tests a second time.
        const bool told = ini.ReadError() == QStringLiteral("mémoire insuffisante");
        ::_exit(told || ini.SectionExists(QStringLiteral("a")) ? 0 : 1);
    };
    // Six margins, 60 to 260 MB in steps of 40, one child after the other.
    for (int megabytes = 60; megabytes <= 260; megabytes += 40) {
        SCOPED_TRACE(megabytes);
        const pid_t child = readWithRoomFor(megabytes);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exception that nobody catches ends the child by a signal and not by an exit status,
        // so it is told apart here before the status is looked at.
        ASSERT_TRUE(WIFEXITED(status)) << "the reader ended on signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
#endif
}

// CR LF, LF and CR alone all end a line, in any mixture; a rewrite uses CR LF.
TEST_F(IniFileTest, LinesEndWithCrLfLfOrCrAlone)
{
    // The empty line puts two separators in a row, which must count as two line ends with CR or LF
    // alone. The last entry is not changed, so the blanks around its equals sign must come through
    // the rewrite.
    const QByteArray lines[] = {"[Calcul]",         "MaxIter=500",    "", "; note", "[Fen\xEAtre]",
                                "Bord Gauche=-2.5", "Bord Droit = 1 "};
    const struct {
        const char* Name;
        QByteArray Separator;
    } cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + c.Separator;
        WriteBytes(Path(), bytes);
        TIniFile ini(Path());
        EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Calcul"), U("Fenêtre")}));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Calcul"), QStringLiteral("MaxIter"), 100), 500);
        EXPECT_EQ(ini.ReadString(U("Fenêtre"), QStringLiteral("Bord Gauche"), QString()),
                  QStringLiteral("-2.5"));
        EXPECT_EQ(ini.ReadString(U("Fenêtre"), QStringLiteral("Bord Droit"), QString()), QStringLiteral("1"));
        ini.WriteInteger(QStringLiteral("Calcul"), QStringLiteral("MaxIter"), 600);
        ASSERT_TRUE(ini.UpdateFile());
        // The three inputs differ in their separators alone, so one expected result serves them
        // all.
        EXPECT_EQ(ReadBytes(Path()), QByteArray("[Calcul]\r\nMaxIter=600\r\n\r\n; note\r\n[Fen\xEAtre]\r\n"
                                                "Bord Gauche=-2.5\r\nBord Droit = 1 \r\n"));
    }
    // Mixed, with no break after the last line.
    WriteBytes(Path(), "[A]\rk=1\r\nj=2\nl=3\r\r\n[B]\rm=4");
    // A CR directly followed by LF is one line end, so "l=3\r\r\n" is the entry and then an empty
    // line. The last entry, m=4, counts although no line break follows it.
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")),
              (QStringList{QStringLiteral("k"), QStringLiteral("j"), QStringLiteral("l")}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("B"), QStringLiteral("m"), 0), 4);
}

// A name given twice: reads and writes see its first section, and in it the first entry of a
// key; a later section of the same name is kept in the file but never looked into.
TEST_F(IniFileTest, FirstSectionAndFirstKeyOfANameAnswer)
{
    WriteBytes(Path(), "[A]\nk=1\nK=2\nj=3\n[B]\nb=1\n[a]\nk=9\nz=9\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("K"), 0), 1);
    // z stands in the later [a] alone, so the default 0 comes back and not 9.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("z"), 0), 0);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")), (QStringList{QStringLiteral("k"), QStringLiteral("j")}));
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 5); // the first entry only
    // z goes in after j=3, the last entry at that moment. When j is then deleted, z becomes the
    // last one and y follows it: k=5, K=2, z=6, y=8.
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("z"), 6); // into the first section
    ini.WriteInteger(QStringLiteral("B"), QStringLiteral("c"), 7);
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("j"));
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("y"), 8); // after the last entry left
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[A]\r\nk=5\r\nK=2\r\nz=6\r\ny=8\r\n[B]\r\nb=1\r\nc=7\r\n"
                                            "[a]\r\nk=9\r\nz=9\r\n"));
    // Deleting has to take K=2 as well; otherwise the second entry would become the first and k
    // would seem to come back with an old value. The k=9 of the later [a] stays.
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("k")); // both entries of k in the first [A]
    ini.EraseSection(QStringLiteral("B"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(Path()), QByteArray("[A]\r\nz=6\r\ny=8\r\n[a]\r\nk=9\r\nz=9\r\n"));
}

} // namespace

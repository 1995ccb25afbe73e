#include "base/FileAccess.h"

#include "base/SafeWrite.h"
#include "common/FileSizeLimit.h"
#include "common/OtherUser.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace FileAccess;

class FileAccessTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return FDir + QLatin1Char('/') + QLatin1String(name); }
    QString FDir = testenv::NewTempDir();
};

// Only regular files are read; everything else is refused at once with its reason, and a FIFO
// without a writer is never waited on.
TEST_F(FileAccessTest, ReadsRegularFilesOnlyAndNeverWaits)
{
    testenv::WriteBytes(Path("plain.qbx"), "[Calcul]\r\nMaxIter=500\r\n");
    testenv::WriteBytes(Path("empty.qbx"), "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.qbx")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("plain.qbx"), Path("link.qbx")));
    ASSERT_TRUE(QFile::link(Path("pipe.qbx"), Path("pipelink.qbx")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.qbx")));
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling.qbx")));

    const QString notRegular = QStringLiteral("ce n'est pas un fichier ordinaire");
    const struct {
        const char* Name;
        QString Path;
        TReadStatus Status;
        QByteArray Bytes;
        QString Reason;
    } cases[] = {
        {"regular file", Path("plain.qbx"), rsRead, "[Calcul]\r\nMaxIter=500\r\n", {}},
        {"empty file", Path("empty.qbx"), rsRead, "", {}},
        {"link to a regular file", Path("link.qbx"), rsRead, "[Calcul]\r\nMaxIter=500\r\n", {}},
        {"missing", Path("absent.qbx"), rsMissing, {}, {}},
        {"dangling link", Path("dangling.qbx"), rsMissing, {}, {}},
        {"below a file", Path("plain.qbx/x"), rsMissing, {}, {}},
        {"directory", FDir, rsRefused, {}, QStringLiteral("c'est un dossier")},
        {"FIFO", Path("pipe.qbx"), rsRefused, {}, notRegular},
        {"link to a FIFO", Path("pipelink.qbx"), rsRefused, {}, notRegular},
        {"/dev/zero", QStringLiteral("/dev/zero"), rsRefused, {}, notRegular},
        {"link to /dev/zero", Path("zero.qbx"), rsRefused, {}, notRegular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFileBytes read = ReadFile(c.Path);
        EXPECT_EQ(read.Status, c.Status);
        EXPECT_EQ(read.Bytes, c.Bytes);
        EXPECT_EQ(read.Reason, c.Reason);
        EXPECT_EQ(RefusalReason(c.Path), c.Reason);
    }
}

TEST_F(FileAccessTest, SizeLimitIsStatedAndHeldWhileReading)
{
    EXPECT_EQ(TooLargeReason(MaxTextFileBytes), QStringLiteral("il dépasse la limite de 16 Mo"));
    EXPECT_EQ(TooLargeReason(4096), QStringLiteral("il dépasse la limite de 4 Ko"));
    EXPECT_EQ(TooLargeReason(100), QStringLiteral("il dépasse la limite de 100 octets"));

    testenv::WriteBytes(Path("ten.qbx"), "0123456789");
    EXPECT_EQ(ReadFile(Path("ten.qbx"), 10).Bytes, "0123456789");
    const TFileBytes over = ReadFile(Path("ten.qbx"), 9);
    EXPECT_EQ(over.Status, rsRefused);
    EXPECT_EQ(over.Reason, QStringLiteral("il dépasse la limite de 9 octets"));
    EXPECT_EQ(RefusalReason(Path("ten.qbx"), 9), over.Reason);

    // 16 MiB and one byte (a sparse file): refused before anything is allocated for it.
    QFile big(Path("big.qbx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(MaxTextFileBytes + 1));
    big.close();
    EXPECT_EQ(ReadFile(Path("big.qbx")).Reason, TooLargeReason(MaxTextFileBytes));

    // A file that tells no size (0) but holds more is still held to the limit while read.
    const TFileBytes proc = ReadFile(QStringLiteral("/proc/self/maps"), 16);
    EXPECT_EQ(proc.Status, rsRefused);
    EXPECT_EQ(proc.Reason, TooLargeReason(16));
    EXPECT_FALSE(ReadFile(QStringLiteral("/proc/self/maps")).Bytes.isEmpty());
}

TEST_F(FileAccessTest, AFileThisUserMayNotReadGivesTheSystemsReason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop this user";
    testenv::WriteBytes(Path("secret.qbx"), "x");
    ASSERT_TRUE(QFile::setPermissions(Path("secret.qbx"), QFile::WriteOwner));
    EXPECT_EQ(ReadFile(Path("secret.qbx")).Reason, QStringLiteral("permission refusée"));
    EXPECT_EQ(RefusalReason(Path("secret.qbx")), QStringLiteral("permission refusée"));
}

TEST_F(FileAccessTest, SystemReasonsAreFrench)
{
    EXPECT_EQ(SystemReason(ENOSPC), QStringLiteral("plus de place sur le disque"));
    EXPECT_EQ(SystemReason(EACCES), QStringLiteral("permission refusée"));
    EXPECT_EQ(SystemReason(EROFS), QStringLiteral("système de fichiers en lecture seule"));
    // A rare one keeps the system's words and its number.
    EXPECT_TRUE(SystemReason(EPROTO).endsWith(QStringLiteral("(erreur %1)").arg(EPROTO)));
}

// The whole file or nothing: a producer's failure and the system's refusal both leave the old
// file as it was and no temporary file beside it, the system's reason in French.
TEST_F(FileAccessTest, WriteWholeFileReplacesOnlyOnSuccess)
{
    testenv::WriteBytes(Path("out.png"), "old");
    QString reason = QStringLiteral("unchanged");
    EXPECT_TRUE(WriteWholeFile(
        Path("out.png"), [](QIODevice& d) { return d.write("new") == 3; }, &reason));
    EXPECT_EQ(testenv::ReadBytes(Path("out.png")), "new");

    EXPECT_FALSE(WriteWholeFile(
        Path("out.png"), [](QIODevice& d) { return d.write("half") == 4 && false; }, &reason));
    EXPECT_TRUE(reason.isEmpty()) << "the producer failed, not the system";
    EXPECT_EQ(testenv::ReadBytes(Path("out.png")), "new");

    // The process may write no more than 1 KiB per file: the write fails with EFBIG.
    bool producerSawFailure = true;
    bool written = true;
    {
        testenv::TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active());
        written = WriteWholeFile(
            Path("out.png"),
            [&](QIODevice& d) {
                const QByteArray block(4096, 'x');
                producerSawFailure = d.write(block) != block.size() || d.write(block) != block.size();
                return true;
            },
            &reason);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(producerSawFailure) << "the producer runs to its end; the failure is told once, after";
    EXPECT_EQ(reason, QStringLiteral("fichier trop grand pour le système"));
    EXPECT_EQ(testenv::ReadBytes(Path("out.png")), "new");
    EXPECT_EQ(QDir(FDir).entryList(QDir::Files | QDir::Hidden), QStringList{"out.png"});
}

// In a shared sticky folder the name given is what a write replaces: another user's link
// planted there is replaced, never followed to its target (a root-only file, or a new file in
// a root-only folder); only a chain of this user's own links to this user's own file is
// followed, as before. The probe before a long computation goes the same way.
TEST_F(FileAccessTest, WritesReplaceTheNameNotAnotherUsersLink)
{
    const testenv::OtherUser other;
    if (const QString why = other.Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString shared = Path("shared"), vault = Path("vault");
    ASSERT_TRUE(QDir().mkdir(shared) && QDir().mkdir(vault));
    ASSERT_TRUE(testenv::OtherUser::MakeSticky(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(vault), 0700), 0);
    testenv::WriteBytes(vault + "/secret", "secret");
    testenv::WriteBytes(shared + "/mine.png", "mine");
    ASSERT_EQ(::symlink("mine.png", QFile::encodeName(shared + "/own.png")), 0);
    ASSERT_TRUE(other.PlantLink(vault + "/secret", shared + "/planted.png"));
    ASSERT_TRUE(other.PlantLink(vault + "/created.png", shared + "/dangling.png"));
    // This user's link to the other user's link to the secret.
    ASSERT_TRUE(other.PlantLink(vault + "/secret", shared + "/relay"));
    ASSERT_EQ(::symlink("relay", QFile::encodeName(shared + "/chain.png")), 0);

    struct {
        const char* Name;
        const char* ReplacedFile; // what holds the new bytes afterwards
        bool LinkStays;           // the name is still a link
    } const cases[] = {
        {"own.png", "mine.png", true},
        {"planted.png", "planted.png", false},
        {"dangling.png", "dangling.png", false},
        {"chain.png", "chain.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = shared + "/" + c.Name;
        EXPECT_EQ(ProbeWrite(name), QString());
        QString reason;
        ASSERT_TRUE(WriteWholeFile(
            name, [](QIODevice& d) { return d.write("image") == 5; }, &reason))
            << reason.toStdString();
        EXPECT_EQ(QFileInfo(name).isSymLink(), c.LinkStays);
        EXPECT_EQ(testenv::ReadBytes(shared + "/" + c.ReplacedFile), "image");
    }
    EXPECT_EQ(testenv::ReadBytes(vault + "/secret"), "secret");
    EXPECT_EQ(QDir(vault).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"secret"});
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"chain.png", "dangling.png", "mine.png", "own.png", "planted.png", "relay"}));
}

// Names that can never be written are found by the probe, with the write's own reason.
TEST_F(FileAccessTest, ProbeFindsNamesThatCanNeverBeWritten)
{
    QDir().mkdir(Path("dir"));
    struct {
        QString Name;
        QString Reason;
    } const cases[] = {
        {Path("fine.png"), QString()},
        {FDir + "/" + QString(256, u'n') + ".png", QStringLiteral("nom de fichier trop long")},
        {FDir + "/" + QString(130, u'é') + ".png", QStringLiteral("nom de fichier trop long")},
        {FDir + QString(2100, u'/') + "x" + QString(2100, u'/') + "y.png",
         QStringLiteral("nom de fichier trop long")},
        {Path("missing/x.png"), QStringLiteral("fichier ou dossier introuvable")},
        {Path("dir"), QStringLiteral("c'est un dossier")},
        {Path("dir/"), QStringLiteral("c'est un dossier")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.left(80).toStdString());
        EXPECT_EQ(ProbeWrite(c.Name), c.Reason);
    }
    // A name of 255 bytes is written, though its temporary file could not carry it whole.
    const QString longest = FDir + "/" + QString(251, u'l') + ".png";
    EXPECT_EQ(ProbeWrite(longest), QString());
    QString reason;
    EXPECT_TRUE(WriteWholeFile(
        longest, [](QIODevice& d) { return d.write("x") == 1; }, &reason));
    EXPECT_EQ(QDir(FDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace

#pragma once
// Another user's files, for the tests of shared folders: a sticky world-writable folder (as
// /tmp is) and links planted there by a second user. Making a link another user owns needs
// root; the tests skip with OtherUser::Unavailable()'s reason otherwise.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {
class OtherUser {
public:
    OtherUser()
    {
        if (const passwd* pw = ::getpwnam("nobody")) {
            FUid = pw->pw_uid;
            FGid = pw->pw_gid;
        }
    }
    // Why the test cannot run here, or empty.
    QString Unavailable() const
    {
        if (::geteuid() != 0)
            return QStringLiteral("making another user's link needs root");
        if (FUid == uid_t(-1) || FUid == 0)
            return QStringLiteral("no second user (nobody) on this system");
        return QString();
    }
    // Makes dir a folder like /tmp: anyone may create entries, only their owner remove them.
    static bool MakeSticky(const QString& dir) { return ::chmod(QFile::encodeName(dir), 01777) == 0; }
    // A symbolic link at link pointing to target, owned by the other user.
    bool PlantLink(const QString& target, const QString& link) const
    {
        const QByteArray l = QFile::encodeName(link);
        return ::symlink(QFile::encodeName(target).constData(), l.constData()) == 0 &&
               ::lchown(l.constData(), FUid, FGid) == 0;
    }
    uid_t Uid() const { return FUid; }

private:
    uid_t FUid = uid_t(-1);
    gid_t FGid = gid_t(-1);
};
} // namespace testenv

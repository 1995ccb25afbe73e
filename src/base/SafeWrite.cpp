#include "base/SafeWrite.h"

#include "base/FileAccess.h"

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

namespace {

// The temporary file of the write in progress, for RemovePendingWrite: its folder's descriptor
// (-1 when none) and its name in that folder.
std::atomic<int> gPendingDir{-1};
char gPendingName[NAME_MAX + 1];

// Closes a descriptor on every way out.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1) : FFd(fd) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }
    // Closes now, returning close's errno (0 when it went well).
    int Close()
    {
        const int fd = FFd;
        FFd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int FFd;
};

// A device writing straight into a file descriptor, keeping the system's error of the first
// write that failed (a QFile would only keep its text). After a failure it takes the rest
// without writing it: the producer finishes as if nothing happened (an encoder meeting the
// failure would print its own message) and the failure is reported once, after.
class TDescriptorDevice : public QIODevice {
public:
    explicit TDescriptorDevice(int fd) : FFd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int Error() const { return FError; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        if (FError == 0 && ::lseek(FFd, off_t(pos), SEEK_SET) != off_t(pos))
            FError = errno;
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st {};
        return ::fstat(FFd, &st) == 0 ? qint64(st.st_size) : 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length && FError == 0) {
            const ssize_t n = ::write(FFd, data + done, std::size_t(length - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                FError = errno;
            else
                done += n;
        }
        return length;
    }

private:
    int FFd;
    int FError = 0;
};

// The folder part and the last part of a name ("." for a name without a folder).
void SplitName(const QByteArray& name, QByteArray* dir, QByteArray* base)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0) {
        *dir = ".";
        *base = name;
    } else {
        *dir = slash == 0 ? QByteArray("/") : name.left(slash);
        *base = name.mid(slash + 1);
    }
}

// Where a write goes: the folder, opened, and the name in it, with what is there now.
struct TPlace {
    TDescriptor Dir;
    QByteArray Base;
    bool Exists = false;
    struct stat Entry {}; // what is at the name (not followed), when Exists
};

// Opens the place of a write at name and checks what the write will meet there. 0 when it can
// go on, else the errno, or -1 with *text set for a refusal of our own.
int OpenPlace(const QByteArray& name, TPlace* place, QString* text)
{
    if (name.isEmpty())
        return ENOENT;
    if (name.size() >= PATH_MAX)
        return ENAMETOOLONG;
    QByteArray dir;
    SplitName(name, &dir, &place->Base);
    if (place->Base.isEmpty() || place->Base == "." || place->Base == "..")
        return EISDIR;
    long nameMax = ::pathconf(dir.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    place->Dir.Reset(::open(dir.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place->Dir.Get() < 0)
        return errno;
    if (place->Base.size() > nameMax)
        return ENAMETOOLONG;
    struct stat dirStat {};
    if (::fstat(place->Dir.Get(), &dirStat) != 0)
        return errno;
    if (::fstatat(place->Dir.Get(), place->Base.constData(), &place->Entry, AT_SYMLINK_NOFOLLOW) == 0) {
        place->Exists = true;
        const mode_t mode = place->Entry.st_mode;
        if (S_ISDIR(mode))
            return EISDIR;
        if (!S_ISREG(mode) && !S_ISLNK(mode)) {
            *text = QStringLiteral("ce n'est pas un fichier ordinaire");
            return -1;
        }
        // In a sticky folder (/tmp) only the owner of an entry, of the folder, or root may
        // replace it: the rename would be refused after the whole computation.
        const uid_t me = ::geteuid();
        if ((dirStat.st_mode & S_ISVTX) && me != 0 && place->Entry.st_uid != me && dirStat.st_uid != me)
            return EPERM;
    } else if (errno != ENOENT) {
        return errno;
    }
    return 0;
}

// A fresh temporary file beside the name: ".<start of the name>.<six letters>", created
// exclusively (never through a link) with the permissions a new file gets, or those of the
// regular file it replaces. The descriptor, or -1 with errno.
int CreateTemporary(const TPlace& place, QByteArray* tempName)
{
    // At most 32 bytes of the name, cut at a character's start, keep it well inside NAME_MAX.
    qsizetype keep = std::min<qsizetype>(place.Base.size(), 32);
    while (keep > 0 && keep < place.Base.size() && (std::uint8_t(place.Base[keep]) & 0xC0) == 0x80)
        --keep;
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = "." + place.Base.left(keep) + ".";
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
        const int fd = ::openat(place.Dir.Get(), name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0) {
            if (place.Exists && S_ISREG(place.Entry.st_mode))
                ::fchmod(fd, place.Entry.st_mode & 0777);
            *tempName = name;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Holds back the signals that end the program (their handlers remove the pending write) on this
// thread while a temporary file exists but is not yet registered, so none can end it between the
// two and leave the file behind: a held signal is taken when this goes out of scope.
class TQuitSignalsHeld {
public:
    TQuitSignalsHeld()
    {
        sigset_t quit;
        sigemptyset(&quit);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&quit, signal);
        FHeld = ::pthread_sigmask(SIG_BLOCK, &quit, &FBefore) == 0;
    }
    ~TQuitSignalsHeld()
    {
        if (FHeld)
            ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
    }
    TQuitSignalsHeld(const TQuitSignalsHeld&) = delete;
    TQuitSignalsHeld& operator=(const TQuitSignalsHeld&) = delete;

private:
    sigset_t FBefore;
    bool FHeld = false;
};

void SetPending(int dirFd, const QByteArray& name)
{
    std::memcpy(gPendingName, name.constData(), std::size_t(name.size()) + 1);
    gPendingDir.store(dirFd);
}

void ClearPending()
{
    gPendingDir.store(-1);
}

} // namespace

QByteArray WrittenName(const QString& path)
{
    const QByteArray given = QFile::encodeName(path);
    const uid_t me = ::geteuid();
    QByteArray name = given;
    // As many links as the system itself follows (its ELOOP limit).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0)
            return given; // nothing at the end of the chain: the link itself is replaced
        if (S_ISREG(st.st_mode))
            return hop == 0 || st.st_uid == me ? name : given;
        if (!S_ISLNK(st.st_mode) || st.st_uid != me)
            return given;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return given;
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = name.lastIndexOf('/');
            if (slash >= 0)
                target.prepend(name.left(slash + 1));
        }
        name = target;
    }
    return given;
}

QString ProbeWrite(const QString& path)
{
    TPlace place;
    QString text;
    if (const int error = OpenPlace(WrittenName(path), &place, &text); error != 0)
        return error < 0 ? text : SystemReason(error);
    QByteArray tempName;
    const TQuitSignalsHeld held; // (the probe lives a moment; it is never registered)
    const TDescriptor fd(CreateTemporary(place, &tempName));
    if (fd.Get() < 0)
        return SystemReason(errno);
    ::unlinkat(place.Dir.Get(), tempName.constData(), 0);
    return QString();
}

void RemovePendingWrite() noexcept
{
    const int dir = gPendingDir.exchange(-1);
    if (dir >= 0)
        ::unlinkat(dir, gPendingName, 0);
}

bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* reason)
{
    auto fail = [&](int error, const QString& text) {
        if (reason)
            *reason = error > 0 ? SystemReason(error) : text;
        return false;
    };
    TPlace place;
    QString text;
    if (const int error = OpenPlace(WrittenName(path), &place, &text); error != 0)
        return fail(error, text);
    QByteArray tempName;
    TDescriptor fd;
    {
        const TQuitSignalsHeld held;
        fd.Reset(CreateTemporary(place, &tempName));
        if (fd.Get() < 0)
            return fail(errno, QString());
        SetPending(place.Dir.Get(), tempName);
    }
    auto discard = [&](int error) {
        fd.Reset();
        ::unlinkat(place.Dir.Get(), tempName.constData(), 0);
        ClearPending();
        return fail(error, QString());
    };
    int error = 0;
    {
        TDescriptorDevice device(fd.Get());
        const bool produced = produce(device);
        error = device.Error();
        if (!produced || error != 0)
            return discard(error);
    }
    if (::fdatasync(fd.Get()) != 0 && errno != EINVAL)
        return discard(errno);
    if ((error = fd.Close()) != 0)
        return discard(error);
    if (::renameat(place.Dir.Get(), tempName.constData(), place.Dir.Get(), place.Base.constData()) != 0)
        return discard(errno);
    ClearPending();
    return true;
}

} // namespace FileAccess

/*
 * Reads whole files under a size limit and turns failures into French reasons fit for a message.
 * ReadFile checks the name with stat, opens it, checks the descriptor again with fstat, then reads
 * in a loop that enforces the limit itself. A missing file is kept apart from a refused one: it
 * gives a default TFileBytes, or an empty reason from RefusalReason. OpenRegularFile makes the
 * same check of kind but hands an open QFile to the caller, without a size limit and with a
 * missing file reported as an error.
 */
#include "base/FileAccess.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

namespace {

// The reason for something that is there but is no regular file.
QString NotRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("c'est un dossier");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}

bool IsMissing(int error)
{
    // ENOTDIR counts as missing too: when a parent in the path is a plain file, nothing can exist
    // under that name.
    return error == ENOENT || error == ENOTDIR;
}

// Closes a descriptor on every way out.
class TDescriptor {
public:
    // Takes ownership of fd; a negative value from a failed open is accepted and is never closed.
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    // A copy would close the same number twice, and by then the number may belong to another open
    // file.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

TFileBytes Refused(const QString& reason)
{
    TFileBytes result;
    result.Status = rsRefused;
    result.Reason = reason;
    return result;
}

// The system's text of an error, from any thread: strerror_r writes into the caller's buffer
// (glibc's form returns the text, the POSIX form a status).
[[maybe_unused]] const char* ErrorTextOf(int status, const char* buffer)
{
    // The return type of strerror_r selects one of these two overloads at compile time; the other
    // stays unused, hence maybe_unused.
    return status == 0 ? buffer : "erreur inconnue";
}
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char*)
{
    return text;
}

} // namespace

QString SizeText(qint64 bytes)
{
    constexpr qint64 Kilo = 1024, Mega = 1024 * 1024;
    // A larger unit is used only for exact multiples, so the text never rounds: 2048 gives "2 Ko",
    // 1572864 gives "1536 Ko" and 1500 stays "1500 octets".
    if (bytes >= Mega && bytes % Mega == 0)
        return QStringLiteral("%1 Mo").arg(bytes / Mega);
    if (bytes >= Kilo && bytes % Kilo == 0)
        return QStringLiteral("%1 Ko").arg(bytes / Kilo);
    return QStringLiteral("%1 octets").arg(bytes);
}

QString TooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("il dépasse la limite de %1").arg(SizeText(maxBytes));
}

QString NoMemoryReason()
{
    return QStringLiteral("mémoire insuffisante");
}

QString SystemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
#endif
    case EFBIG:
        return QStringLiteral("fichier trop grand pour le système");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case ENAMETOOLONG:
        return QStringLiteral("nom de fichier trop long");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return NoMemoryReason();
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("fichier occupé");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("périphérique absent");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case EXDEV:
        return QStringLiteral("déplacement impossible d'un système de fichiers à un autre");
    default:
        break;
    }
    // Errors without a text of their own show the system's, followed by the number so that they
    // can still be identified.
    char buffer[256] = {};
    const char* text = ErrorTextOf(strerror_r(error, buffer, sizeof buffer), buffer);
    return QStringLiteral("%1 (erreur %2)").arg(QString::fromLocal8Bit(text)).arg(error);
}

// An empty result means either that the file passes these checks or that it is missing, so a
// caller that needs the difference must find it out separately.
QString RefusalReason(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return IsMissing(errno) ? QString() : SystemReason(errno);
    if (!S_ISREG(st.st_mode))
        return NotRegularReason(st.st_mode);
    if (st.st_size > maxBytes)
        return TooLargeReason(maxBytes);
    if (::access(name.constData(), R_OK) != 0)
        return SystemReason(errno);
    return QString();
}

bool OpenRegularFile(const QString& path, QFile& file, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, in case the name is a FIFO; what was opened is checked before any read.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *reason = SystemReason(errno);
        return false;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // The reason is built before close, which may overwrite errno. When fstat failed, st holds
    // nothing usable and its mode is not consulted.
    if (!known || !S_ISREG(st.st_mode)) {
        *reason = known ? NotRegularReason(st.st_mode) : SystemReason(errno);
        ::close(fd);
        return false;
    }
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds and closes it later;
    // on failure ownership stays here, hence the explicit close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

TFileBytes ReadFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // An empty name gets the same answer as a missing file.
    if (name.isEmpty())
        return TFileBytes{};
    // The kind of file first, without opening it: opening a device or a FIFO may have effects
    // of its own, or wait for a writer.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return IsMissing(errno) ? TFileBytes{} : Refused(SystemReason(errno));
    if (!S_ISREG(st.st_mode))
        return Refused(NotRegularReason(st.st_mode));
    if (st.st_size > maxBytes)
        return Refused(TooLargeReason(maxBytes));

    // Non-blocking, in case the name was given to a FIFO in the meantime; what was opened is
    // checked again.
    const TDescriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0)
        return IsMissing(errno) ? TFileBytes{} : Refused(SystemReason(errno));
    // Overwrites st with the facts of the file actually opened, so the checks and the buffer size
    // below no longer depend on what the name pointed to earlier.
    if (::fstat(fd.Get(), &st) != 0)
        return Refused(SystemReason(errno));
    if (!S_ISREG(st.st_mode))
        return Refused(NotRegularReason(st.st_mode));
    if (st.st_size > maxBytes)
        return Refused(TooLargeReason(maxBytes));

    TFileBytes result;
    // Allocation failures while the buffer is sized or grown become an ordinary refusal instead of
    // an exception for the caller.
    try {
        // The size told is a hint: a file may grow while it is read, and some report 0.
        QByteArray bytes;
        // One byte more than the told size lets an unchanged file reach its end without growing
        // the buffer: for 100 bytes the buffer is 101, one read can bring 100 and the next returns
        // 0.
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            // A full buffer does not prove the end of the file, so it grows before the next read;
            // a read of zero bytes would look like the end.
            if (used == bytes.size()) {
                if (used > maxBytes)
                    return Refused(TooLargeReason(maxBytes));
                // Doubling keeps the number of reallocations low, and the added 4096 helps files
                // that report size 0: 1 byte grows to 4098. The cap of maxBytes + 1 leaves room
                // for just the one byte that proves the file too large.
                bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(used) * 2 + 4096)));
            }
            const ssize_t n = ::read(fd.Get(), bytes.data() + used, std::size_t(bytes.size() - used));
            if (n < 0) {
                // A signal interrupted the read before any byte arrived, so the same read is
                // simply tried again.
                if (errno == EINTR)
                    continue;
                return Refused(SystemReason(errno));
            }
            if (n == 0)
                break;
            // A read may return fewer bytes than asked; the next one continues after those already
            // stored.
            used += n;
        }
        if (used > maxBytes)
            return Refused(TooLargeReason(maxBytes));
        // Drops the unused tail of the buffer, so that Bytes holds exactly what was read.
        bytes.truncate(used);
        result.Bytes = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return Refused(NoMemoryReason());
    }
    // Set only once the bytes are in place; the failure paths return a separate Refused value, so
    // partial content never leaves this function.
    result.Status = rsRead;
    return result;
}

} // namespace FileAccess

#pragma once
// What the fuzz targets share: the input goes into a real file (the readers take file names),
// in a private folder of this process on a memory file system when there is one (an atomic
// save syncs to disk, which a disk would make slow); a broken property ends the run with a
// message, which libFuzzer records as a crash with its input.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

inline const QString& Folder()
{
    static const QString folder = [] {
        QByteArray base = qgetenv("QUORBIT_FUZZ_TMP");
        if (base.isEmpty())
            base = ::access("/dev/shm", W_OK) == 0 ? QByteArray("/dev/shm") : QByteArray("/tmp");
        QByteArray pattern = base + "/quorbit-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        const QString path = QFile::decodeName(pattern);
        // Removed when the run ends (an abort leaves it in the memory folder; it is small).
        static const QByteArray keep = pattern;
        std::atexit([] {
            const QString dir = QFile::decodeName(keep);
            for (const char* name : {"/input", "/copy", "/copy.again"})
                QFile::remove(dir + QLatin1String(name));
            ::rmdir(keep.constData());
        });
        return path;
    }();
    return folder;
}

inline QString Path(const char* name)
{
    return Folder() + QLatin1Char('/') + QLatin1String(name);
}

inline void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file at from copied to to (the readers' writers update a file in place).
inline void Copy(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::abort();
    }
}

inline bool IsAscii(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void Check(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

} // namespace fuzz

#pragma once
// The address space the test process uses now, for tests that run a child process under an
// address-space limit (RLIMIT_AS) a little above it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

// In bytes; -1 when /proc cannot tell.
inline std::int64_t AddressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

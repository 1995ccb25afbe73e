// A document's size check counts all that the document allocates, not only its picture: under
// an address-space limit (in a child process) a size whose picture alone fits, but not the
// document's copies beside it, is refused before anything is allocated.
#include "document/Kestrova.h"
#include "engine/ImageDrawing.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address space this process uses now, in bytes.
[[maybe_unused]] std::int64_t AddressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// In a child process limited to its present address space plus `room`: the checks of a
// 4000 x 4000 document, as bits (1: the picture alone fits, 2: the whole document fits).
[[maybe_unused]] int ChecksUnderLimit(std::int64_t room)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const std::int64_t used = AddressSpace();
        rlimit limit{rlim_t(used + room), rlim_t(used + room)};
        if (used < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(100);
        const bool picture = CheckImageSize(4000, 4000, nullptr);
        const bool document = CheckImageSize(4000, 4000, nullptr, DocumentAllocationBytes(4000, 4000, 0));
        ::_exit((picture ? 1 : 0) | (document ? 2 : 0));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DocumentMemory, TheSizeCheckCountsTheDocumentsCopies)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    constexpr std::int64_t Mega = 1024 * 1024;
    // 16 million pixels: the picture takes 64 MB, the check of it alone some 150 MB, the
    // document's copies beside it some 100 MB more.
    EXPECT_EQ(ChecksUnderLimit(200 * Mega), 1) << "the picture fits, the whole document does not";
    EXPECT_EQ(ChecksUnderLimit(400 * Mega), 3) << "both fit";
    EXPECT_EQ(ChecksUnderLimit(60 * Mega), 0) << "neither fits";
#endif
}

} // namespace

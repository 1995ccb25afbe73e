// A document's size check counts all that the document allocates, not only its picture: under
// an address-space limit (in a child process) a size whose picture alone fits, but not the
// document's copies beside it, is refused before anything is allocated. A large image is made
// ready away from the GUI thread, and a shortage there is said, never a crash.
#include "AddressSpace.h"
#include "document/ImagePreparation.h"
#include "document/Kestrova.h"
#include "engine/ImageDrawing.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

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

// Stretching the old picture and indices over a new size, and a shortage said as a refusal.
TEST(DocumentMemory, PreparedImageIsTheOldOneStretched)
{
    QImage old(2, 1, QImage::Format_RGB32);
    old.setPixel(0, 0, 0xFF112233u);
    old.setPixel(1, 0, 0xFF445566u);
    TIndexPlane indices(2, 1);
    indices.Row(0)[0] = 7;
    indices.Row(0)[1] = 9;
    TPreparedImage prepared;
    ASSERT_TRUE(PrepareImage(old, indices, 4, 2, 0xFF000000u, &prepared));
    ASSERT_EQ(prepared.Picture.size(), QSize(4, 2));
    ASSERT_EQ(prepared.Picture.format(), QImage::Format_RGB32);
    ASSERT_EQ(prepared.Indices.Width(), 4);
    ASSERT_EQ(prepared.Indices.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(prepared.Picture.pixel(x, y), x < 2 ? 0xFF112233u : 0xFF445566u) << x << "," << y;
            EXPECT_EQ(prepared.Indices.At(x, y), x < 2 ? 7 : 9) << x << "," << y;
        }
    // No old picture: the fill colour; no old indices: 0.
    ASSERT_TRUE(PrepareImage(QImage(), TIndexPlane(), 3, 3, 0xFFABCDEFu, &prepared));
    EXPECT_EQ(prepared.Picture.pixel(2, 2), 0xFFABCDEFu);
    EXPECT_EQ(prepared.Indices.At(2, 2), 0);
}

TEST(DocumentMemory, PreparingAnImageWithoutTheMemoryForItIsARefusal)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    // In a child limited to 40 MB more than it uses: 4000 x 4000 needs 64 MB and 32 MB.
    const pid_t child = ::fork();
    if (child == 0) {
        const QImage old(10, 10, QImage::Format_RGB32);
        const TIndexPlane indices(10, 10);
        const std::int64_t used = AddressSpace();
        constexpr std::int64_t Room = 40 * 1024 * 1024;
        rlimit limit{rlim_t(used + Room), rlim_t(used + Room)};
        if (used < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(100);
        TPreparedImage prepared;
        const bool ok = PrepareImage(old, indices, 4000, 4000, 0, &prepared);
        ::_exit(ok ? 1 : prepared.Picture.isNull() && prepared.Indices.IsEmpty() ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// While the work runs on its own thread, this thread goes on with its timers (the work below
// waits for one of them).
TEST(DocumentMemory, WorkAwayFromTheGuiThreadLeavesTheEventsRunning)
{
    std::atomic<bool> ticked{false};
    QTimer::singleShot(0, [&] { ticked = true; });
    std::thread::id workThread;
    RunAwayFromGuiThread([&] {
        workThread = std::this_thread::get_id();
        QElapsedTimer clock;
        clock.start();
        while (!ticked && clock.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(ticked) << "the timer did not run during the work";
    EXPECT_NE(workThread, std::this_thread::get_id());
}

} // namespace

#include "app/Signals.h"

#include "base/SafeWrite.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The pipe the explorer's handler writes a caught signal's number into.
int gQuitPipe[2] = {-1, -1};

void WriteQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gQuitPipe[1], &number, 1);
    errno = saved;
}

void Catch(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The render command's message for each signal, made before any signal can come.
char gRenderMessage[3][96];
// The same for a sequence of numbered frames, whose finished frames stay (for --resume).
char gFramesMessage[3][128];
std::atomic<bool> gFramesKept{false};
constexpr int RenderSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The file RemoveOnRenderSignal named: written while gRemovedSet is false, read once it is true.
char gRemovedName[PATH_MAX + 1];
std::atomic<bool> gRemovedSet{false};

// The render command's main thread: the one that creates its files.
pthread_t gMainThread;
std::atomic<bool> gMainThreadKnown{false};

void EndRender(int signal)
{
    // Taken on another thread (a computing thread, say), the signal goes to the main thread:
    // removing the pending file here while the main thread goes on could miss the file it is
    // creating at that moment. Stopped in the handler, it creates none.
    if (gMainThreadKnown && !pthread_equal(pthread_self(), gMainThread)) {
        const int saved = errno;
        ::pthread_kill(gMainThread, signal);
        errno = saved;
        return;
    }
    FileAccess::RemovePendingWrite();
    if (gRemovedSet.exchange(false))
        ::unlink(gRemovedName);
    for (int i = 0; i < 3; ++i) {
        if (RenderSignals[i] == signal) {
            const char* message = gFramesKept ? gFramesMessage[i] : gRenderMessage[i];
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, std::strlen(message));
        }
    }
    ::_exit(128 + signal);
}

} // namespace

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        break;
    }
    return "signal";
}

void CatchQuitSignals()
{
    if (gQuitPipe[0] >= 0 || ::pipe2(gQuitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Catch(SIGTERM, WriteQuitSignal);
    Catch(SIGHUP, WriteQuitSignal);
}

void HandleQuitSignals(QObject* context, std::function<void(int)> handler)
{
    if (gQuitPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(gQuitPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        unsigned char number = 0;
        while (::read(gQuitPipe[0], &number, 1) == 1)
            handler(number);
    });
}

void InstallRenderSignals()
{
    ::signal(SIGPIPE, SIG_IGN);
    gMainThread = pthread_self();
    gMainThreadKnown = true;
    for (int i = 0; i < 3; ++i) {
        std::snprintf(gRenderMessage[i], sizeof gRenderMessage[i],
                      "quorbit: rendu interrompu (%s) : aucune image écrite\n", SignalName(RenderSignals[i]));
        std::snprintf(gFramesMessage[i], sizeof gFramesMessage[i],
                      "quorbit: rendu interrompu (%s) : l'image en cours n'est pas écrite, les images "
                      "terminées restent\n",
                      SignalName(RenderSignals[i]));
    }
    for (const int signal : RenderSignals)
        Catch(signal, EndRender);
}

void RemoveOnRenderSignal(const QByteArray& path)
{
    gRemovedSet = false;
    if (path.isEmpty() || path.size() > PATH_MAX)
        return;
    std::memcpy(gRemovedName, path.constData(), std::size_t(path.size()));
    gRemovedName[path.size()] = '\0';
    gRemovedSet = true;
}

void KeepFramesOnRenderSignal(bool kept)
{
    gFramesKept = kept;
}

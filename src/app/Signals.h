#pragma once
// What the program does on the signals a desktop or a shell sends:
//  - the explorer catches SIGTERM (the session ending, `kill`) and SIGHUP (its terminal gone)
//    from the very start of main; once the event loop runs, each is handed to the frame, which
//    closes as a quit does, without questions. A signal that came during the start-up waits
//    in a pipe until then.
//  - the render command ignores SIGPIPE (a closed progress pipe is no reason to lose the
//    image: the write just fails and is passed over), and on SIGTERM, SIGINT or SIGHUP
//    removes the temporary file of an image being written, says so and ends at once.
#include <functional>

class QByteArray;
class QObject;

// At the start of the explorer's main, before anything else.
void CatchQuitSignals();
// Once there is a frame: handler(signal) runs in the event loop for each signal caught (and
// for one caught before). The notifier lives as long as context.
void HandleQuitSignals(QObject* context, std::function<void(int)> handler);
// The signal's name ("SIGTERM").
const char* SignalName(int signal);

// At the start of the render command.
void InstallRenderSignals();
// A file of the render command's own making that a signal ending it removes too (the video
// being encoded, under its temporary name); an empty name forgets it.
void RemoveOnRenderSignal(const QByteArray& path);
// While a sequence writes numbered frames: the message of a signal says that the frames
// finished so far stay.
void KeepFramesOnRenderSignal(bool kept);

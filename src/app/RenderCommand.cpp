#include "app/RenderCommand.h"

#include "app/Signals.h"
#include "app/UsageText.h"

#include <QCoreApplication>
#include <new>
#include <unistd.h>

namespace {
const QString ProgramPrefix = QStringLiteral("quorbit: ");

void WriteText(std::FILE* stream, const QString& text)
{
    RenderWriteText(stream, text);
}

void Complain(std::FILE* err, const QString& message)
{
    RenderComplain(err, message);
}
} // namespace

namespace {
int ExecuteRenderCommandUnguarded(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    TRenderOptions options;
    QString error;
    const int parsed = ParseRenderArguments(args, options, &error);
    if (parsed != RenderOk) {
        Complain(err, error);
        WriteText(err, UsageText());
        return parsed;
    }
    if (options.Help) {
        WriteText(out, RenderHelpText());
        return RenderOk;
    }
    if (!options.MergeTiles.isEmpty())
        return RunTileMerge(options, err);
    if (!options.Zoom.EncodeFrames.isEmpty())
        return RunFrameEncode(options, err, errIsTerminal);
    if (options.Zoom.Active())
        return RunRenderSequence(options, out, err, errIsTerminal);
    return RenderOneImage(options, out, err, errIsTerminal);
}
} // namespace

int ExecuteRenderCommand(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    // The image, the worker's buffers and the files are allocated along the way: a machine
    // short of memory ends the command with a message, never with an abort. The image file
    // is put in place only once written whole, so nothing is left behind.
    try {
        return ExecuteRenderCommandUnguarded(args, out, err, errIsTerminal);
    } catch (const std::bad_alloc&) {
        Complain(err, QStringLiteral("mémoire insuffisante pour terminer le rendu"));
        return RenderFailed;
    }
}

int RunRenderCommand(int argc, char** argv)
{
    // Images are computed, encoded and written without a window system: a core application
    // object, no platform plugin, no display, no fonts (chosen before any other application
    // object exists). Should a part ever need the GUI's services, the offscreen platform is
    // the one to use. A closed progress pipe, an interruption: see app/Signals.h.
    InstallRenderSignals();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the command's own messages only.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            WriteText(stderr, ProgramPrefix + message + QLatin1Char('\n'));
    });
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return ExecuteRenderCommand(args, stdout, stderr, isatty(fileno(stderr)) != 0);
}

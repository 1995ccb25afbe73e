// The `quorbit` command. The version, the help, usage errors and the headless render command
// run here, in a program linked only with what they use (no widgets, no printing, no
// network), so a render does not pay for loading the explorer's libraries. Everything else is
// the explorer: this program replaces itself with it (app/ExplorerLaunch.h), same arguments,
// same environment.
#include "app/CommandLine.h"
#include "app/ExplorerLaunch.h"
#include "app/RenderCommand.h"

#include <QStringList>

int main(int argc, char** argv)
{
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine commandLine = ParseCommandLine(rawArguments);
    if (const int status = RunTextCommand(commandLine); status >= 0)
        return status;
    if (commandLine.Kind == ckRender)
        return RunRenderCommand(argc, argv);
    return StartExplorer(argv);
}

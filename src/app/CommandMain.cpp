// The `quorbit` command. The version, the help, usage errors and the headless render command
// run here, in a program linked only with what they use (no widgets, no printing, no
// network), so a render does not pay for loading the explorer's libraries. Everything else is
// the explorer: this program replaces itself with it (app/ExplorerLaunch.h), same arguments,
// same environment.
#include "app/CommandLine.h"
#include "app/ExplorerLaunch.h"

int main(int argc, char** argv)
{
    if (const int status = RunWindowlessCommand(ReadCommandLine(argc, argv), argc, argv); status >= 0)
        return status;
    return StartExplorer(argv);
}

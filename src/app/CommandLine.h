#pragma once
// What the command line asks for, decided before any window or display is needed: the
// version, the help, the render command, or the explorer with its files. An option nobody
// knows is a usage error (status 2), told in French with the usage, and opens no window.
#include "app/UsageText.h"

#include <QString>
#include <QStringList>

enum TCommandKind { ckExplorer, ckRender, ckVersion, ckHelp, ckUsageError };

// The exit status of a usage error, the render command's as well.
constexpr int CommandUsageStatus = 2;

struct TCommandLine {
    TCommandKind Kind = ckExplorer;
    // --new-window: a separate explorer, which neither hands its files over to a running one
    // nor takes files from later ones.
    bool NewWindow = false;
    // The explorer's file arguments, in their order and unchanged (options and "--" left out).
    QStringList Files;
    // Of a usage error (French, without the "quorbit: " prefix).
    QString Error;
};

// args: the arguments after the program name.
TCommandLine ParseCommandLine(const QStringList& args);

// The text of --help: the explorer's usage, then the render command's.
QString FullHelpText();

// Version, help and usage errors: writes the text where it belongs and returns the exit
// status; -1 for the explorer and the render command, which the caller starts.
int RunTextCommand(const TCommandLine& line);

// The program's own arguments (argv[1] on), read.
TCommandLine ReadCommandLine(int argc, char** argv);

// The version, the help, a usage error or the headless render command of the program's
// arguments run: their exit status, or -1 when the explorer is to start.
int RunWindowlessCommand(const TCommandLine& line, int argc, char** argv);

#pragma once
// The `quorbit` command runs its text commands and renders itself and hands everything else
// to the explorer, a program of its own (quorbit-explorer): beside the command in a build
// folder, in the libexec folder of an installed program. The explorer takes the command's
// folder as its own (portable settings, the installed data beside the bin folder), as if the
// command itself had been started.

// The variable through which the command tells the explorer its folder.
inline constexpr const char* ProgramDirVariable = "QUORBIT_PROGRAM_DIR";

// Replaces the process with the explorer, with the same arguments (argv[0] included) and the
// environment plus ProgramDirVariable. Returns only when no explorer could be started: the
// French message is on standard error and the status is returned.
int StartExplorer(char** argv);

// In the explorer, before anything asks for the program's folder: takes the command's folder
// if the command started the explorer (and removes the variable from the environment).
void AdoptCommandProgramDir();

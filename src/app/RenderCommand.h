#pragma once
// The headless render command: `quorbit --render FILE.qbx --output OUT [options]` computes one
// image with the same engine, parameter-file and palette code as a document window and writes
// it to an image file, with no display needed. PNG and JPEG outputs carry the view's
// parameters as text, and such an image may stand for the parameter file of --render.
#include "app/RenderReport.h"
#include "app/RenderSequence.h"
#include "app/RenderSettings.h"
#include "app/RenderView.h"
#include "app/TileMerge.h"

#include <QString>
#include <QStringList>
#include <cstdio>

// True when the command line (with or without the program name in front) asks for the render
// command or its help: it holds "--render", "--help" or another of the command's options
// (as "--name" or "--name=value").
bool IsRenderInvocation(const QStringList& args);

// The whole command: creates its own application object (no display needed), renders, writes,
// returns the exit status.
int RunRenderCommand(int argc, char** argv);

// The command without the application object, for an application that already exists.
// args are the arguments after the program name.
int ExecuteRenderCommand(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal);

// Parses the arguments after the program name. RenderOk when they are valid (options filled),
// otherwise RenderUsageError with the message (without the "quorbit: " prefix) in *error.
int ParseRenderArguments(const QStringList& args, TRenderOptions& options, QString* error);

// The text of `quorbit --help`.
QString RenderHelpText();

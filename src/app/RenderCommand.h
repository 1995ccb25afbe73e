#pragma once
// The headless render command: `quorbit --render FILE.qbx --output OUT [options]` computes one
// image with the same engine, parameter-file and palette code as a document window and writes
// it to an image file, with no display needed. PNG and JPEG outputs carry the view's
// parameters as text, and such an image may stand for the parameter file of --render.
#include "app/RenderSequence.h"
#include "app/TileMerge.h"
#include "engine/CalcDocument.h"
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"
#include "engine/PlaneMapping.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

struct TParamFileData;
struct TPreciseWindow;
struct TReferenceCache;

// Exit statuses of the command.
constexpr int RenderOk = 0;
constexpr int RenderFailed = 1;     // a file, the image size, the output, ...
constexpr int RenderUsageError = 2; // an unknown option, a missing or bad value

enum TRenderFormat : std::uint8_t { rfBmp, rfJpeg, rfPng };

struct TEscapeHistogram;

struct TRenderOptions {
    QString ParamFile;            // --render: a .qbx file, or an image carrying its parameters
    QString OutputFile;           // --output; "-": standard output
    TRenderFormat Format = rfPng; // --format, else from the output's extension (PNG for "-")
    int PngCompression = 1;       // --png-compression: zlib level 0..9 (1: fast)
    QString PaletteFile;          // --palette; empty: the parameter file's palette
    int Width = 480, Height = 360;
    TArithmetic Arithmetic = arAutomatic;
    TScanMode ScanMode = smDefault;
    std::optional<TColouring> Colouring; // --colouring; none: the parameter file's
    int MaxIter = 0;                     // --maxiter; 0: the parameter file's limit
    int Quality = 80;                    // JPEG quality 1..100
    int Supersample = 1;                 // --supersample: n x n points per output pixel, 2..4
    int Threads = 0;                     // --threads: the computation's threads; 0: one per core
    bool Report = false;
    bool JsonReport = false; // --report-format json (implies --report)
    bool Quiet = false;
    bool Help = false;
    TZoomOptions Zoom;      // --zoom-to, --frames, --fps, --maxiter-to, --resume: a sequence
    TTilePart Tile;         // --tile: one tile of the poster of the whole size
    QStringList MergeTiles; // --merge TILE...: the tiles to put together into OutputFile
    // Set for each frame of a sequence: the view's window in place of the file's, and where
    // the image goes instead of OutputFile (false: it could not take it).
    std::optional<TPlaneWindow> Window;
    // With Window: the frame's window with every digit when it is deep (null: Window only).
    std::shared_ptr<const TPreciseWindow> PreciseWindow;
    // The reference orbits kept from one frame to the next (the deep arithmetic); null: none.
    std::shared_ptr<TReferenceCache> ReferenceCache;
    std::function<bool(const QImage&)> ImageSink;
};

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

// One image (a view, a frame of a sequence, a tile) with options already parsed and checked.
int RenderOneImage(const TRenderOptions& options, std::FILE* out, std::FILE* err, bool errIsTerminal);

// The command's pieces for its sequences and posters: one message on standard error; the
// parameters of a --render input (.qbx or image); whether the output can be written; the
// image written to options.OutputFile in options.Format through a temporary file.
void RenderComplain(std::FILE* err, const QString& message);
bool ReadRenderParams(const QString& path, TParamFileData* params, QString* error);
bool CheckRenderOutput(const QString& path, QString* error);
bool WriteRenderImage(const QImage& image, const TRenderOptions& options, QString* error);

// Parses the arguments after the program name. RenderOk when they are valid (options filled),
// otherwise RenderUsageError with the message (without the "quorbit: " prefix) in *error.
int ParseRenderArguments(const QStringList& args, TRenderOptions& options, QString* error);

// The text of `quorbit --help`.
QString RenderHelpText();

// How long each phase of the command took, in milliseconds: reading and preparing, computing,
// encoding the image, writing it.
struct TRenderTimes {
    double SetupMs = 0, ComputeMs = 0, EncodeMs = 0, WriteMs = 0;
};

// The lines of the computation report for a finished computation: the title line
// (caption + ": " + arithmetic name + "."), then each label with its value (the total time
// with its milliseconds), then the time of each phase.
QStringList RenderReportLines(const QString& caption, TArithmetic arithmetic, int maxIter,
                              const TCalcStatistics& statistics, const TRenderTimes& times = {});

// The same figures as one JSON object (the names are listed in the help).
QByteArray RenderReportJson(const QString& caption, TArithmetic arithmetic, int maxIter,
                            const TCalcStatistics& statistics, const TRenderTimes& times, int width,
                            int height, int suggestedLimit);
// The line --report prints after the report's own: "Limite suggérée:" and the limit the image's
// escape counts suggest (document/EscapeHistogram.h), aligned as the report's lines.
QString RenderSuggestedLimitLine(const TEscapeHistogram& histogram);

#pragma once
// The options of the render command (app/RenderCommand.h), a sequence's (app/RenderSequence.h)
// and a tile's (app/TilePlace.h) among them, and its exit statuses.
#include "app/TilePlace.h"
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"
#include "engine/PlaneMapping.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct TPreciseWindow;
struct TReferenceCache;

// Exit statuses of the command.
constexpr int RenderOk = 0;
constexpr int RenderFailed = 1;     // a file, the image size, the output, ...
constexpr int RenderUsageError = 2; // an unknown option, a missing or bad value

enum TRenderFormat : std::uint8_t { rfBmp, rfJpeg, rfPng };

// A zoom sequence (app/RenderSequence.h).
struct TZoomOptions {
    QString ToFile;        // --zoom-to FILE (.qbx or an image carrying its view)
    bool ToCentre = false; // --zoom-to X,Y,G: centre (X, Y), G times narrower than FROM
    Extended CentreX = 0, CentreY = 0, Zoom = 0;
    int Frames = 0;          // --frames N
    int First = 0, Last = 0; // --frames A-B: only these (1 <= A <= B <= N); 0: all
    double Fps = 25;         // --fps
    bool FpsGiven = false;
    int MaxIterTo = 0;    // --maxiter-to; 0: TO's limit (FROM's with a centre)
    bool Resume = false;  // --resume: frames already there are kept
    QString EncodeFrames; // --encode PATTERN: a video made of frames already rendered
    bool Active() const { return !ToFile.isEmpty() || ToCentre; }
};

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
    // The name the text report gives the view (empty: the parameter file's name).
    QString ReportCaption;
};

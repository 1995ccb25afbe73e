#pragma once
// Zoom sequences of the render command:
//
//   quorbit --render FROM.qbx --zoom-to TO.qbx --frames N [--fps F] --output OUT
//
// renders N frames going from FROM's view to TO's (app/ZoomPath.h gives each frame's window
// and limit), each frame an image computed exactly as `--render` computes a view. OUT is a
// numbered name (zoom-%05d.png: frames 1 to N), each frame written under a temporary name and
// renamed, or a video (.mp4, .webm, .mkv) encoded through FFmpeg's libraries.
#include "engine/EngineTypes.h"

#include <QString>
#include <cstdio>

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

// The options of sequences that take a value (--zoom-to, --frames, --fps, --maxiter-to,
// --encode).
bool IsSequenceOption(const QString& name);
// One of them into zoom; false with the French message in *error.
bool ParseSequenceOption(const QString& name, const QString& value, TZoomOptions& zoom, QString* error);

struct TRenderOptions;
// The options taken together, once all are read (a sequence's output, its frames); the
// sequence options without --zoom-to are refused too. False with the message.
bool CheckSequenceOptions(const TRenderOptions& options, QString* error);

// Whether an output name is a numbered pattern: one %d or %0Nd (N 1..9), "%%" for "%".
bool IsFramePattern(const QString& name);
// The name of frame k.
QString FrameFileName(const QString& pattern, int k);

// "2 min 05 s", "45 s", "1 h 02 min": a duration in French.
QString DurationText(double seconds);

// `quorbit --encode PATTERN --frames N [--fps F] [--quality Q] --output VIDEO`: the checks of
// its options (no view to render), and the encoding of frames 1 to N found under PATTERN.
bool CheckEncodeOptions(const TRenderOptions& options, QString* error);
int RunFrameEncode(const TRenderOptions& options, std::FILE* err, bool errIsTerminal);

// The whole sequence; an exit status of the render command.
int RunRenderSequence(const TRenderOptions& options, std::FILE* out, std::FILE* err, bool errIsTerminal);

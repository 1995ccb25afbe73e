#pragma once
// Zoom sequences of the render command:
//
//   quorbit --render FROM.qbx --zoom-to TO.qbx --frames N [--fps F] --output OUT
//
// renders N frames going from FROM's view to TO's (app/ZoomPath.h gives each frame's window
// and limit), each frame an image computed exactly as `--render` computes a view. OUT is a
// numbered name (zoom-%05d.png: frames 1 to N), each frame written under a temporary name and
// renamed, or a video (.mp4, .webm, .mkv) encoded through FFmpeg's libraries.
#include "app/RenderSettings.h"

#include <QString>
#include <cstdio>

// The options of sequences that take a value (--zoom-to, --frames, --fps, --maxiter-to,
// --encode).
bool IsSequenceOption(const QString& name);
// One of them into zoom; false with the French message in *error.
bool ParseSequenceOption(const QString& name, const QString& value, TZoomOptions& zoom, QString* error);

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

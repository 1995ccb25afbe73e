#pragma once
// One view of the render command rendered into one image, and the pieces its sequences and
// posters share: the checks of its input and output, its messages, the image's writing.
#include "app/RenderSettings.h"

#include <QImage>
#include <QString>
#include <cstdio>

struct TParamFileData;

// One image (a view, a frame of a sequence, a tile) with options already parsed and checked.
int RenderOneImage(const TRenderOptions& options, std::FILE* out, std::FILE* err, bool errIsTerminal);

// The command's pieces for its sequences and posters: one message on standard error; the
// parameters of a --render input (.qbx or image); whether the output can be written; the
// image written to options.OutputFile in options.Format through a temporary file.
void RenderComplain(std::FILE* err, const QString& message);
bool ReadRenderParams(const QString& path, TParamFileData* params, QString* error);
bool CheckRenderOutput(const QString& path, QString* error);
bool WriteRenderImage(const QImage& image, const TRenderOptions& options, QString* error);
// The text on stream, flushed at once.
void RenderWriteText(std::FILE* stream, const QString& text);

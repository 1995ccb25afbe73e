#pragma once
// What the render command does to its image beyond computing it: supersampling (several
// points per output pixel, their colours averaged) and the view's parameters carried in the
// image as text, so that the image can be rendered again.
#include "document/ParamFile.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

// The key of the image text that holds the parameter file's content.
inline const QString ImageParamKey = QStringLiteral("Quorbit");

// Whether a --render input is an image (".png", ".jpg", ".jpeg" in any letter case).
bool IsParamImageName(const QString& fileName);

// The parameters carried by an image written by the render command. False with the reason
// (in French, naming the file) when the image cannot be read or carries none.
// maxTextBytes bounds the text (16 MiB; a smaller limit for the fuzz target).
bool ReadImageParams(const QString& path, TParamFileData* params, QString* error,
                     qint64 maxTextBytes = qint64(16) << 20);

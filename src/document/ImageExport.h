#pragma once
// Writing a picture into an image file: the format from the name's extension, and a write that
// never leaves a half-written file (the picture goes to a temporary file beside the target,
// which replaces the target only once complete).
#include <QImage>
#include <QString>

enum TImageExportFormat { efUnknown, efBmp, efJpeg, efGif, efPng };

// By the extension, in any letter case: ".bmp", ".jpg" (and ".jpeg"), ".png", ".gif"; any other
// extension, or none
// (a "." followed by ":" or "/" belongs to a folder's name), is unknown.
TImageExportFormat ImageExportFormat(const QString& fileName);

// Writes image to fileName as a BMP or PNG file, or as a JPEG file at quality 1..100 (PNG and
// JPEG keep the image's texts). On failure
// returns false with a French message naming the file in *error; an existing file is then
// left as it was.
bool WriteImageFile(const QImage& image, const QString& fileName, TImageExportFormat format, int quality,
                    QString* error);

#pragma once
// BMP files of the render command, encoded on the program's computing threads: the rows are
// turned into the file's bytes in bands, in parallel, and written band by band in their order,
// so that no copy of the whole image is held.
#include <QImage>

class QIODevice;

// Whether WriteBmpImage takes the image: an opaque image (Format_RGB32), written as Qt writes
// it (24 bits per pixel, rows from the bottom up, its resolution).
bool BmpWriterTakes(const QImage& image);

// Writes image (BmpWriterTakes) into device; threads: 0 one per core. False when the device
// refused bytes or memory ran short (errno is then ENOMEM).
bool WriteBmpImage(const QImage& image, QIODevice& device, int threads);

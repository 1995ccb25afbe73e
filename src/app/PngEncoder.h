#pragma once
// PNG files encoded on the program's computing threads. The rows are filtered (for each row
// the filter whose bytes sum to the least absolute value, as libpng chooses) and compressed
// in bands of rows at once, each band a run of deflate blocks that ends on a byte; the bands
// follow one another in a single zlib stream (each primed with the end of the band before it,
// the checksums combined), written band by band in their order as they are done. So the file
// is one ordinary PNG image, decoded as any other, and no copy of the image or of the whole
// encoded file is held.
#include <QImage>

class QIODevice;

// Writes image as a PNG file into device: 8 bits per channel, RGB (RGBA when the image has an
// alpha channel), its resolution (pHYs) and its texts (QImage::text, each key as a compressed
// iTXt chunk in UTF-8). level: zlib's compression level 0..9; threads: the threads that
// encode (0: one per core). False when the image is null, the device refused bytes or memory
// ran short (errno is then ENOMEM).
bool WritePngImage(const QImage& image, QIODevice& device, int level, int threads);

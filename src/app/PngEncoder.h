#pragma once
// PNG files encoded on the program's computing threads. The rows are filtered (for each row
// the filter whose bytes sum to the least absolute value, as libpng chooses) and compressed
// in bands of rows at once, each band a run of deflate blocks that ends on a byte; the bands
// follow one another in a single zlib stream (each primed with the end of the band before it,
// the checksums combined), written band by band in their order as they are done. So the file
// is one ordinary PNG image, decoded as any other, and no copy of the image or of the whole
// encoded file is held.
#include <QImage>
#include <memory>

class QIODevice;

// One image's PNG encoding, begun before the image is complete: as the rows are done from the
// top (RowsDone), the bands within them are encoded on the computing threads, while the rows
// below are still being drawn; Write encodes the rest and writes the file. The bytes are those
// of WritePngImage whatever the rows' pace. The image's pixel buffer must stay where it is and
// the rows handed over unchanged until Write; its texts and resolution are read by Write.
class TPngEncoding {
public:
    // May throw std::bad_alloc.
    TPngEncoding(const QImage& image, int level, int threads);
    // Waits for the bands still being encoded.
    ~TPngEncoding();
    TPngEncoding(const TPngEncoding&) = delete;
    TPngEncoding& operator=(const TPngEncoding&) = delete;

    // Rows 0 .. rows - 1 are final. On the thread that draws the image.
    void RowsDone(int rows);
    // Writes the whole file, as WritePngImage does; image is the one given at the start, now
    // complete (another pixel buffer is encoded all over again).
    bool Write(const QImage& image, QIODevice& device);

private:
    bool WriteUnguarded(const QImage& image, QIODevice& device);

    struct TState;
    std::unique_ptr<TState> F;
};

// Writes image as a PNG file into device: 8 bits per channel, RGB (RGBA when the image has an
// alpha channel), its resolution (pHYs) and its texts (QImage::text, each key as a compressed
// iTXt chunk in UTF-8). level: zlib's compression level 0..9; threads: the threads that
// encode (0: one per core). False when the image is null, the device refused bytes or memory
// ran short (errno is then ENOMEM).
bool WritePngImage(const QImage& image, QIODevice& device, int level, int threads);

#pragma once
// A video file written through FFmpeg's libraries (libavformat, libavcodec, libswscale): the
// container follows the file's extension (.mp4 and .mkv hold H.264 from libx264, .webm holds
// VP9 from libvpx), frames are QImages converted to YUV 4:2:0, the quality a constant-quality
// factor. The file is written under a temporary name beside the output and takes the output's
// name only when Finish has written it whole; a failure or a destruction before Finish leaves
// nothing behind.
#include <QImage>
#include <QString>
#include <memory>

// Whether the name has a video extension (.mp4, .webm, .mkv, in any letter case).
bool IsVideoName(const QString& fileName);

// The constant-quality factor (CRF) of the encoder for a quality of 1..100 (100 the best):
// H.264 51 - 0.42 Q, VP9 63 - 0.52 Q, rounded.
int VideoCrf(const QString& fileName, int quality);

class TVideoEncoder {
public:
    TVideoEncoder();
    ~TVideoEncoder();
    TVideoEncoder(const TVideoEncoder&) = delete;
    TVideoEncoder& operator=(const TVideoEncoder&) = delete;

    // Prepares the file: width and height even, fps > 0, quality 1..100. False with the French
    // reason in *error.
    bool Open(const QString& fileName, int width, int height, double fps, int quality, QString* error);
    // The next frame (of the size given to Open).
    bool Add(const QImage& frame, QString* error);
    // Flushes the encoder, ends the file and puts it in place.
    bool Finish(QString* error);

    // "H.264 (libx264)", "VP9 (libvpx-vp9)": what Open chose.
    QString CodecName() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

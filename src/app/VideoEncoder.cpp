/*
 * Encodes a sequence of images into a video file through FFmpeg functions loaded at run time. Open
 * prepares container, encoder and colour conversion and writes the header; Add converts and sends
 * one frame; Finish flushes the encoder, writes the trailer and renames the temporary file to its
 * final name. Add and Finish use the state without checking it, so they need a successful Open
 * first. Whatever fails or is abandoned on the way is cleaned up by the destructor of TState,
 * which also removes the temporary file.
 */
#include "app/VideoEncoder.h"

#include "app/FFmpegLibraries.h"
#include "app/Signals.h"
#include "base/FileAccess.h"
#include "document/ParamFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
// FFmpeg's functions, loaded by the first Open (every other call follows a successful Open).
const TFFmpegCalls* Calls()
{
    return LoadFFmpeg(nullptr);
}

bool IsWebm(const QString& fileName)
{
    return FileExtension(fileName) == QLatin1String(".webm");
}

// FFmpeg's reason for a failure, in French: a system error (AVERROR(errno)) as the program
// tells it for every file, FFmpeg's own errors by their meaning.
QString AvError(int code)
{
    // AVERROR(errno) is the negated errno, a small number, while FFmpeg's own codes lie far below
    // -4096. So -28 becomes SystemReason(28), and AVERROR_EOF goes on to the switch.
    if (code < 0 && code > -4096)
        return FileAccess::SystemReason(-code);
    switch (code) {
    case AVERROR_EOF:
        return QStringLiteral("fin de fichier inattendue");
    case AVERROR_INVALIDDATA:
        return QStringLiteral("données invalides");
    case AVERROR_ENCODER_NOT_FOUND:
        return QStringLiteral("codeur introuvable");
    case AVERROR_MUXER_NOT_FOUND:
        return QStringLiteral("format de fichier introuvable");
    case AVERROR_PATCHWELCOME:
        return QStringLiteral("fonction absente de cette version de FFmpeg");
    case AVERROR_EXTERNAL:
        return QStringLiteral("erreur d'une bibliothèque du codeur");
    case AVERROR_EXPERIMENTAL:
        return QStringLiteral("codeur expérimental");
    default:
        break;
    }
    return QStringLiteral("erreur %1 de FFmpeg").arg(code);
}
} // namespace

bool IsVideoName(const QString& fileName)
{
    const QString ext = FileExtension(fileName);
    return ext == QLatin1String(".mp4") || ext == QLatin1String(".webm") || ext == QLatin1String(".mkv");
}

int VideoCrf(const QString& fileName, int quality)
{
    // A lower CRF means better quality, and the two encoders use different scales. Quality 0 gives
    // 63 for WebM and 51 otherwise, 50 gives 37 and 30, 100 gives 11 and 9.
    return IsWebm(fileName) ? int(std::lround(63 - 0.52 * quality)) : int(std::lround(51 - 0.42 * quality));
}

// Owns every FFmpeg object of one video. Open fills it once and does not release earlier contents,
// so an encoder object serves for a single video.
struct TVideoEncoder::TState {
    QString Output, Temporary;
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    SwsContext* Scaler = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    std::int64_t Next = 0; // the next frame's number (its time stamp)
    // True from a written header until Finish has called av_write_trailer; it tells the destructor
    // whether a trailer is still due.
    bool HeaderWritten = false;
    // Set once the video bears its final name; until then the destructor treats the temporary file
    // as rubbish.
    bool Finished = false;
    QString CodecName;

    ~TState()
    {
        const TFFmpegCalls* Ff = Calls();
        if (!Ff)
            return; // nothing was made
        // FFmpeg wants a trailer after each successful header, even for a file about to be
        // removed. It writes through pb, so it must come before the close.
        if (Format && HeaderWritten && !Finished)
            Ff->av_write_trailer(Format);
        // avformat_free_context does not close pb, so it is closed first.
        if (Format && Format->pb)
            Ff->avio_closep(&Format->pb);
        // The release functions accept null, so a state left by an Open that failed halfway needs
        // no separate handling.
        Ff->avformat_free_context(Format);
        Ff->avcodec_free_context(&Codec);
        Ff->sws_freeContext(Scaler);
        Ff->av_frame_free(&Frame);
        Ff->av_packet_free(&Packet);
        // This also covers a failed rename in Finish, where the file is complete but Finished is
        // still false.
        if (!Finished && !Temporary.isEmpty()) {
            RemoveOnRenderSignal(QByteArray());
            QFile::remove(Temporary);
        }
    }

    // Writes every packet the encoder has ready.
    bool Drain(QString* error)
    {
        const TFFmpegCalls* Ff = Calls();
        for (;;) {
            const int got = Ff->avcodec_receive_packet(Codec, Packet);
            // EAGAIN means the encoder wants more frames, EOF that it has been flushed and is
            // empty. Neither is a failure.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0) {
                *error = QStringLiteral("le codage vidéo a échoué (%1)").arg(AvError(got));
                return false;
            }
            // The muxer may have chosen another time base when writing the header. From 1/25 to
            // 1/12800, for instance, time stamp 3 becomes 1536.
            Ff->av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            // This call takes over the packet's data and leaves the packet blank, so it can be
            // reused without being unreferenced here.
            const int written = Ff->av_interleaved_write_frame(Format, Packet);
            if (written < 0) {
                *error = QStringLiteral("impossible d'écrire la vidéo %1 (%2)").arg(Output, AvError(written));
                return false;
            }
        }
    }
};

TVideoEncoder::TVideoEncoder() : F(std::make_unique<TState>()) {}

// Defined here, where TState is a complete type, as unique_ptr needs in order to delete it.
TVideoEncoder::~TVideoEncoder() = default;

QString TVideoEncoder::CodecName() const
{
    return F->CodecName;
}

bool TVideoEncoder::Open(const QString& fileName, int width, int height, double fps, int quality,
                         QString* error)
{
    TState& s = *F;
    s.Output = fileName;
    const TFFmpegCalls* Ff = LoadFFmpeg(error);
    if (!Ff)
        return false;
    // The libraries' own chatter stays out of the command's standard error; their errors come
    // back as results and are told in French.
    Ff->av_log_set_level(AV_LOG_QUIET);
    // YUV 4:2:0 stores colour at half the width and height: 1920 x 1080 has colour planes of 960 x
    // 540, and odd sizes do not halve.
    if (width % 2 != 0 || height % 2 != 0) {
        *error = QStringLiteral("une vidéo demande une largeur et une hauteur paires (ici %1 x %2 pixels)")
                     .arg(width)
                     .arg(height);
        return false;
    }
    const QByteArray name = QFile::encodeName(fileName);
    // Guessed from the final name, since the temporary one ends in ".part" and says nothing about
    // the format. The result is passed explicitly when the context is made.
    const AVOutputFormat* container = Ff->av_guess_format(nullptr, name.constData(), nullptr);
    const bool webm = IsWebm(fileName);
    const char* encoderName = webm ? "libvpx-vp9" : "libx264";
    const AVCodec* encoder = Ff->avcodec_find_encoder_by_name(encoderName);
    // If the preferred encoder is absent, any other for the same codec will do; CodecName then
    // shows the one really used.
    if (!encoder)
        encoder = Ff->avcodec_find_encoder(webm ? AV_CODEC_ID_VP9 : AV_CODEC_ID_H264);
    if (!container || !encoder) {
        *error = QStringLiteral(
                     "les bibliothèques FFmpeg de cette machine ne savent pas écrire %1 (codeur %2 absent)")
                     .arg(fileName, QString::fromLatin1(encoderName));
        return false;
    }
    s.CodecName = QStringLiteral("%1 (%2)").arg(webm ? QStringLiteral("VP9") : QStringLiteral("H.264"),
                                                QString::fromLatin1(encoder->name));

    // The temporary file beside the output, in the same folder so that the rename is atomic.
    const QFileInfo info(fileName);
    // For film.mp4 and process 1234 this is ".film.mp4.1234.part"; the process number keeps two
    // simultaneous renders of the same output apart.
    s.Temporary =
        info.absoluteDir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(getpid()));

    if (Ff->avformat_alloc_output_context2(&s.Format, container, nullptr,
                                           QFile::encodeName(s.Temporary).constData()) < 0) {
        *error = QStringLiteral("impossible de préparer la vidéo %1").arg(fileName);
        return false;
    }
    s.Stream = Ff->avformat_new_stream(s.Format, nullptr);
    s.Codec = Ff->avcodec_alloc_context3(encoder);
    s.Frame = Ff->av_frame_alloc();
    s.Packet = Ff->av_packet_alloc();
    if (!s.Stream || !s.Codec || !s.Frame || !s.Packet) {
        *error = QStringLiteral("mémoire insuffisante pour la vidéo %1").arg(fileName);
        return false;
    }
    const AVRational rate = Ff->av_d2q(fps, 1000000);
    s.Codec->width = width;
    s.Codec->height = height;
    s.Codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // The inverse of the frame rate, so time stamps simply count frames: 25 frames a second gives
    // 1/25.
    s.Codec->time_base = av_inv_q(rate);
    s.Codec->framerate = rate;
    // A key frame at least every two seconds, which keeps seeking quick: 50 frames at 25 a second.
    // Very low rates round to 0, hence the minimum of 1.
    s.Codec->gop_size = std::max(1, int(std::lround(fps * 2)));
    // The conversion below uses the BT.601 matrix on the limited range: say so in the stream.
    s.Codec->colorspace = AVCOL_SPC_SMPTE170M;
    s.Codec->color_primaries = AVCOL_PRI_SMPTE170M;
    s.Codec->color_trc = AVCOL_TRC_SMPTE170M;
    s.Codec->color_range = AVCOL_RANGE_MPEG;
    // With libvpx-vp9, zero is what makes the CRF alone govern quality; a set bit rate would cap
    // it.
    s.Codec->bit_rate = 0;
    // Some containers keep the codec's headers once for the whole file instead of in the stream.
    // The flag must be set before avcodec_open2, which produces those headers.
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
        s.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const QByteArray crf = QByteArray::number(VideoCrf(fileName, quality));
    // The results of these settings are not looked at, so an encoder without an option of that
    // name goes on with its defaults.
    Ff->av_opt_set(s.Codec->priv_data, "crf", crf.constData(), 0);
    if (webm) {
        Ff->av_opt_set(s.Codec->priv_data, "deadline", "good", 0);
        Ff->av_opt_set(s.Codec->priv_data, "cpu-used", "4", 0);
        Ff->av_opt_set(s.Codec->priv_data, "row-mt", "1", 0);
    } else {
        Ff->av_opt_set(s.Codec->priv_data, "preset", "medium", 0);
    }
    int result = Ff->avcodec_open2(s.Codec, encoder, nullptr);
    if (result < 0) {
        *error = QStringLiteral("impossible d'ouvrir le codeur %1 (%2)").arg(s.CodecName, AvError(result));
        return false;
    }
    // Copied after the encoder is opened, because opening it fills in the extra data the container
    // needs.
    Ff->avcodec_parameters_from_context(s.Stream->codecpar, s.Codec);
    s.Stream->time_base = s.Codec->time_base;
    s.Stream->avg_frame_rate = rate;
    s.Stream->r_frame_rate = rate;

    s.Frame->format = s.Codec->pix_fmt;
    s.Frame->width = width;
    s.Frame->height = height;
    // The buffer is sized from the format, width and height set just above.
    if (Ff->av_frame_get_buffer(s.Frame, 0) < 0) {
        *error = QStringLiteral("mémoire insuffisante pour la vidéo %1").arg(fileName);
        return false;
    }
    // QImage::Format_RGB32 holds B, G, R, 0xff in memory on a little-endian machine.
    s.Scaler = Ff->sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                  SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.Scaler) {
        *error = QStringLiteral("conversion des couleurs impossible pour la vidéo %1").arg(fileName);
        return false;
    }

    result = Ff->avio_open(&s.Format->pb, QFile::encodeName(s.Temporary).constData(), AVIO_FLAG_WRITE);
    if (result < 0) {
        *error = QStringLiteral("impossible d'écrire la vidéo %1 (%2)").arg(fileName, AvError(result));
        s.Temporary.clear(); // nothing was created
        return false;
    }
    // A signal ending the command takes the unfinished video with it.
    RemoveOnRenderSignal(QFile::encodeName(s.Temporary));
    // May change the stream's time base, which is why Drain reads it afresh for each packet.
    result = Ff->avformat_write_header(s.Format, nullptr);
    if (result < 0) {
        *error = QStringLiteral("impossible d'écrire la vidéo %1 (%2)").arg(fileName, AvError(result));
        return false;
    }
    s.HeaderWritten = true;
    return true;
}

bool TVideoEncoder::Add(const QImage& frame, QString* error)
{
    TState& s = *F;
    const TFFmpegCalls* Ff = Calls();
    const QImage image =
        frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    // Scaler and encoder were set up for one size in Open, so a frame of another size is refused
    // rather than stretched.
    if (image.width() != s.Codec->width || image.height() != s.Codec->height) {
        *error = QStringLiteral("image de %1 x %2 pixels pour une vidéo de %3 x %4")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(s.Codec->width)
                     .arg(s.Codec->height);
        return false;
    }
    // The encoder may still hold the previous frame's buffer; in that case this gives the frame a
    // new one, so pixels in use are not overwritten.
    if (Ff->av_frame_make_writable(s.Frame) < 0) {
        *error = QStringLiteral("mémoire insuffisante pour la vidéo %1").arg(s.Output);
        return false;
    }
    const uint8_t* planes[1] = {image.constBits()};
    const int strides[1] = {int(image.bytesPerLine())};
    Ff->sws_scale(s.Scaler, planes, strides, 0, image.height(), s.Frame->data, s.Frame->linesize);
    // Counts from 0 in units of the time base: at 25 frames a second, frame 50 is shown at 2
    // seconds.
    s.Frame->pts = s.Next++;
    const int sent = Ff->avcodec_send_frame(s.Codec, s.Frame);
    if (sent < 0) {
        *error = QStringLiteral("le codage vidéo a échoué (%1)").arg(AvError(sent));
        return false;
    }
    // Emptying the encoder after each frame leaves it ready to accept the next. No packet may come
    // out for the first frames, as encoders look ahead.
    return s.Drain(error);
}

bool TVideoEncoder::Finish(QString* error)
{
    TState& s = *F;
    const TFFmpegCalls* Ff = Calls();
    // A null frame tells the encoder that no more will come, so that Drain gets the packets it
    // held back. EOF means it had already been told.
    const int sent = Ff->avcodec_send_frame(s.Codec, nullptr);
    if (sent < 0 && sent != AVERROR_EOF) {
        *error = QStringLiteral("le codage vidéo a échoué (%1)").arg(AvError(sent));
        return false;
    }
    if (!s.Drain(error))
        return false;
    int result = Ff->av_write_trailer(s.Format);
    // Cleared even if the trailer failed, so that the destructor does not write a second one.
    s.HeaderWritten = false;
    // Closing writes out what is still buffered, so a full disk may show up only here; its result
    // counts as much as the trailer's.
    if (result >= 0)
        result = Ff->avio_closep(&s.Format->pb);
    if (result < 0) {
        *error = QStringLiteral("impossible d'écrire la vidéo %1 (%2)").arg(s.Output, AvError(result));
        return false;
    }
    // Done after the close, when the file is whole. The rename replaces an existing output in one
    // step, and until then the old file stays as it was.
    if (std::rename(QFile::encodeName(s.Temporary).constData(), QFile::encodeName(s.Output).constData()) !=
        0) {
        *error = QStringLiteral("impossible de mettre la vidéo %1 en place (%2)")
                     .arg(s.Output, FileAccess::SystemReason(errno));
        return false;
    }
    s.Finished = true;
    // Forgotten after the rename: a signal in between finds nothing under the temporary name, and
    // the finished video stays.
    RemoveOnRenderSignal(QByteArray());
    return true;
}

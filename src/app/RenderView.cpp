#include "app/RenderView.h"

#include "app/BmpEncoder.h"
#include "app/KernelWarning.h"
#include "app/PngEncoder.h"
#include "app/RenderDocument.h"
#include "app/RenderImage.h"
#include "app/RenderNames.h"
#include "app/RenderReport.h"
#include "base/DateTime.h"
#include "base/FileAccess.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "base/SafeWrite.h"
#include "document/BlockAverage.h"
#include "document/Computation.h"
#include "document/ComputationReport.h"
#include "document/DeepView.h"
#include "document/EscapeHistogram.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "engine/ArithmeticChoice.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PlaneMapping.h"
#include "engine/WorkerPool.h"
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
namespace {

const QString ProgramPrefix = QStringLiteral("quorbit: ");

void WriteText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// One message on standard error; the texts' "\r" line breaks become real ones.
void Complain(std::FILE* err, const QString& message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    WriteText(err, ProgramPrefix + text + QLatin1Char('\n'));
}

const char* WriterFormat(TRenderFormat format)
{
    switch (format) {
    case rfBmp:
        return "bmp";
    case rfJpeg:
        return "jpeg";
    case rfPng:
        break;
    }
    return "png";
}

QString UnreadableInput(const QString& path, const QString& reason)
{
    return QStringLiteral("fichier illisible : %1 (%2)").arg(path, reason);
}

// An input file must exist and be one the command reads: a regular file of a sane size that
// this user may read. Nothing is opened here (a FIFO would hold the command up).
bool CheckInputFile(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("fichier introuvable : %1").arg(path);
        return false;
    }
    // An image carrying a view is read by Qt's image reader, which limits what it decodes; a
    // text file is held to the size of the program's own files.
    const QString reason = FileAccess::RefusalReason(
        path, IsParamImageName(path) ? std::numeric_limits<qint64>::max() : FileAccess::MaxTextFileBytes);
    if (!reason.isEmpty()) {
        *error = UnreadableInput(path, reason);
        return false;
    }
    return true;
}

// What is at the output's name already must be a regular file (or a link to one): a device,
// a FIFO or a socket there is never replaced by an image.
bool CheckOutputKind(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("la sortie est un dossier : %1").arg(path);
        return false;
    }
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("la sortie n'est pas un fichier ordinaire : %1").arg(path);
        return false;
    }
    return true;
}

// Before computing, so that an unwritable place is known before a long computation: can the
// output be created there? The probe leaves nothing behind.
bool CheckOutputPlace(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        *error =
            QStringLiteral("dossier de sortie introuvable : %1").arg(QDir::toNativeSeparators(info.path()));
        return false;
    }
    if (!CheckOutputKind(path, error))
        return false;
    if (!QFileInfo(dir.absolutePath()).isWritable()) {
        *error = QStringLiteral("dossier de sortie protégé en écriture : %1")
                     .arg(QDir::toNativeSeparators(info.path()));
        return false;
    }
    if (info.exists() && !info.isWritable()) {
        *error = QStringLiteral("fichier de sortie protégé en écriture : %1").arg(path);
        return false;
    }
    // The write's own steps: the folder, the name's length, a temporary file beside the name.
    if (const QString reason = FileAccess::ProbeWrite(path); !reason.isEmpty()) {
        *error = QStringLiteral("impossible d'écrire %1 (%2)").arg(path, reason);
        return false;
    }
    return true;
}

// A writer of the output's format other than PNG (app/PngEncoder.h): the JPEG quality.
void SetUpWriter(QImageWriter& writer, const TRenderOptions& options)
{
    if (options.Format == rfJpeg)
        writer.setQuality(options.Quality);
}

QString EncodeFailure(const TRenderOptions& options, bool outOfMemory)
{
    return QStringLiteral("impossible de coder l'image %1 au format %2%3")
        .arg(options.OutputFile, QString::fromLatin1(WriterFormat(options.Format)).toUpper(),
             outOfMemory ? QStringLiteral(" : ") + FileAccess::NoMemoryReason() : QString());
}

// The time since the last call (or the timer's start), and the timer restarted.
double ElapsedMs(QElapsedTimer& timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

// Writes the image to the output and times it: encodeMs gets the encoding, the rest is the
// writing. A file gets the image encoded straight into a temporary file beside the name, put in
// place only once written whole, so a failure leaves no partial file and no copy of the
// encoded bytes is held; what is at the output's name is checked again first, since a long
// computation gives time for it to change. "-" gets the encoded bytes on out.
// encoding: the PNG encoding begun during the computation, when there is one.
bool WriteImage(const QImage& image, const TRenderOptions& options, std::FILE* out, QString* error,
                double* encodeMs = nullptr, TPngEncoding* encoding = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The encoders report a failed allocation only through errno.
    bool outOfMemory = false;
    auto encode = [&](QIODevice& device) {
        errno = 0;
        bool encoded = false;
        if (options.Format == rfPng && encoding) {
            encoded = encoding->Write(image, device);
        } else if (options.Format == rfPng) {
            encoded = WritePngImage(image, device, options.PngCompression, options.Threads);
        } else if (options.Format == rfBmp && BmpWriterTakes(image)) {
            encoded = WriteBmpImage(image, device, options.Threads);
        } else {
            QImageWriter writer(&device, WriterFormat(options.Format));
            SetUpWriter(writer, options);
            encoded = writer.write(image);
        }
        outOfMemory = !encoded && errno == ENOMEM;
        if (encodeMs)
            *encodeMs = ElapsedMs(timer);
        return encoded;
    };
    if (options.OutputFile == StandardOutputName) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!encode(buffer)) {
            *error = EncodeFailure(options, outOfMemory);
            return false;
        }
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) == std::size_t(bytes.size()) &&
            std::fflush(out) == 0)
            return true;
        *error = QStringLiteral("impossible d'écrire l'image sur la sortie standard");
        return false;
    }
    if (!CheckOutputKind(options.OutputFile, error))
        return false;
    QString reason;
    if (FileAccess::WriteWholeFile(options.OutputFile, encode, &reason))
        return true;
    if (reason.isEmpty())
        *error = EncodeFailure(options, outOfMemory);
    else
        *error = QStringLiteral("impossible d'écrire l'image %1 : %2").arg(options.OutputFile, reason);
    return false;
}

// What the write needs beside the computed picture: the averaged picture when supersampling,
// and the encoder's rows and compression state.
std::int64_t RenderWriteBytes(int width, int height, int n)
{
    const std::int64_t averaged = n > 1 ? std::int64_t(width) * height * 4 : 0;
    return averaged + std::int64_t(width) * 4 * 4 + (std::int64_t(1) << 20);
}

// The largest side each format can hold: JPEG's 65500 pixels, and the PNG library's limit of
// a million pixels it would otherwise report, in English, after the computation.
bool CheckFormatSize(const TRenderOptions& options, QString* error)
{
    const int limit = options.Format == rfJpeg ? 65500 : options.Format == rfPng ? 1000000 : INT_MAX;
    if (options.Width <= limit && options.Height <= limit)
        return true;
    *error =
        QStringLiteral("image trop grande pour le format %1 : %2 x %3 pixels (%4 pixels au plus de côté)")
            .arg(QString::fromLatin1(WriterFormat(options.Format)).toUpper())
            .arg(options.Width)
            .arg(options.Height)
            .arg(limit);
    return false;
}

bool JpegAvailable()
{
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    return formats.contains("jpeg") || formats.contains("jpg");
}

bool IsFinite(Extended v)
{
    return std::isfinite(v);
}

bool UsableMapping(const TPlaneMapping& m)
{
    return IsFinite(m.FXScale) && IsFinite(m.FYScale) && IsFinite(m.FXOffset) && IsFinite(m.FYOffset) &&
           m.FXScale != 0 && m.FYScale != 0;
}

} // namespace

int RenderOneImage(const TRenderOptions& options, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    QString error;
    QElapsedTimer phase;
    phase.start();
    TRenderTimes times;
    // Everything that can be refused is refused before the computation. With supersampling the
    // computed image is n times larger on each axis. A tile is computed alone: its own size
    // counts.
    const int n = options.Supersample;
    const bool fitsInt = options.Width <= INT_MAX / n && options.Height <= INT_MAX / n;
    const TTileRect tile = options.Tile.Active() ? TileRect(options.Tile, options.Width, options.Height)
                                                 : TTileRect{0, 0, options.Width, options.Height};
    if (!CheckInputFile(options.ParamFile, &error) ||
        (!options.PaletteFile.isEmpty() && !CheckInputFile(options.PaletteFile, &error)) ||
        !CheckImageSize(tile.Width, tile.Height, &error) ||
        !CheckImageSize(fitsInt ? tile.Width * n : INT_MAX, fitsInt ? tile.Height * n : INT_MAX, &error,
                        RenderWriteBytes(tile.Width, tile.Height, n)) ||
        !CheckFormatSize(options, &error)) {
        Complain(err, error);
        return RenderFailed;
    }
    if (options.Format == rfJpeg && !options.ImageSink && !JpegAvailable()) {
        Complain(err,
                 QStringLiteral("le format JPEG n'est pas disponible (module d'images JPEG de Qt absent)"));
        return RenderFailed;
    }
    // An image is no text for a terminal: its bytes would garble the session.
    if (!options.ImageSink && options.OutputFile == StandardOutputName && isatty(fileno(out))) {
        Complain(err,
                 QStringLiteral("la sortie standard est un terminal : dirigez --output - vers un fichier ou "
                                "un programme (quorbit ... --output - > image.png)"));
        return RenderFailed;
    }
    if (!options.ImageSink && options.OutputFile != StandardOutputName &&
        !CheckOutputPlace(options.OutputFile, &error)) {
        Complain(err, error);
        return RenderFailed;
    }

    TParamFileData params;
    bool read = true;
    if (IsParamImageName(options.ParamFile)) {
        read = ReadImageParams(options.ParamFile, &params, &error);
    } else {
        QString reason;
        params = ReadParamFile(options.ParamFile, &reason);
        read = reason.isEmpty();
        if (!read)
            error = UnreadableInput(options.ParamFile, reason);
    }
    if (!read) {
        Complain(err, error);
        return RenderFailed;
    }
    if (options.Window) {
        // A frame of a sequence: its own window, with every digit when it is deep.
        params.Window = *options.Window;
        params.Precise = options.PreciseWindow;
    }
    if (params.Precise && BeyondDepthLimit(*params.Precise)) {
        Complain(err, QStringLiteral("%1 : %2").arg(options.ParamFile, DepthLimitMessage()));
        return RenderFailed;
    }
    if (!IsUsableWindow(params.Window) && !params.Precise) {
        Complain(err, QStringLiteral("fenêtre du plan invalide dans %1 : les bords opposés doivent être "
                                     "des nombres différents")
                          .arg(options.ParamFile));
        return RenderFailed;
    }

    const int width = options.Width * n;
    const int height = options.Height * n;
    const int maxIter = options.MaxIter > 0 ? options.MaxIter : int(params.MaxIter);

    // The computation of the view, as a document prepares its own: the palette fitted to the
    // limit, the plane window equalised to the image. A document opened from a file starts in
    // 80-bit floating point; the automatic choice then picks the arithmetic from the
    // magnification.
    TComputationRequest request;
    request.Window = params.Window;
    request.Precise = params.Precise;
    request.Width = width;
    request.Height = height;
    request.MaxIter = maxIter;
    request.Palette = params.Palette;
    if (!options.PaletteFile.isEmpty()) {
        QString reason;
        request.Palette = ReadPaletteFile(options.PaletteFile, &reason).Data;
        if (!reason.isEmpty()) {
            Complain(err, UnreadableInput(options.PaletteFile, reason));
            return RenderFailed;
        }
    }
    const bool automatic = options.Arithmetic == arAutomatic;
    request.Arithmetic = automatic ? arFloat80 : options.Arithmetic;
    request.AutomaticArithmetic = automatic;
    request.ScanMode = options.ScanMode;
    const TColouring colouring = options.Colouring.value_or(params.Colouring);
    request.Colouring = colouring;
    request.Threads = options.Threads;
    TComputation computation = BuildComputation(request);
    if ((!IsUsableWindow(computation.Window) && !computation.Precise) ||
        !UsableMapping(computation.Mapping)) {
        Complain(err, QStringLiteral("fenêtre du plan inutilisable dans %1 pour une image de %2 x %3 pixels")
                          .arg(options.ParamFile)
                          .arg(width)
                          .arg(height));
        return RenderFailed;
    }
    if (automatic && computation.Check.Advice == aaWarning)
        Complain(err, computation.Check.Message);
    if (const QString warning = KernelRequestWarning(); !warning.isEmpty())
        Complain(err, warning);
    const TArithmetic arithmetic = SilentArithmetic(computation.Check, request.Arithmetic, automatic);
    // An arithmetic chosen past its precision is computed, with the warning a document gives.
    if (!computation.Check.OnNo.isEmpty() && arithmetic != arPerturbation)
        Complain(err, computation.Check.OnNo);
    computation.SetArithmetic(arithmetic);
    // A tile: its part of the whole image's grid, mapped as the whole image maps it.
    if (options.Tile.Active()) {
        computation.Job->WholeWidth = computation.Job->Width;
        computation.Job->WholeHeight = computation.Job->Height;
        computation.Job->Width = tile.Width * n;
        computation.Job->Height = tile.Height * n;
        computation.Job->XOrigin = tile.X * n;
        computation.Job->YOrigin = tile.Y * n;
    }
    computation.Job->ReferenceCache = options.ReferenceCache;
    const TCalcJob& job = *computation.Job;

    // The work runs on this thread: the document's synchronised calls run at once, and the
    // progress is written between two of them. A short refresh interval hands the uniform
    // squares of the recursive fill over often, so that its progress moves steadily.
    const double refreshInterval = PrefRefreshInterval;
    PrefRefreshInterval = 250.0 / MillisecondsPerDay;
    TRenderProgress progress(err, errIsTerminal, options.Quiet);
    TRenderDocument document(job.Width, job.Height, &progress, options.Threads);
    // The memory the check found may be gone since (another program, the threads' own).
    if (document.Image().isNull()) {
        PrefRefreshInterval = refreshInterval;
        Complain(err, ImageTooLargeMessage(job.Width, job.Height));
        return RenderFailed;
    }
    // A PNG file of the picture as computed: the bands of its rows are encoded on the computing
    // threads as soon as the rows are done, beside the rows still computed (what is left of the
    // encoding after the computation is its phase).
    std::unique_ptr<TPngEncoding> encodingAhead;
    if (options.Format == rfPng && n == 1 && !options.ImageSink && options.Threads != 1) {
        try {
            encodingAhead =
                std::make_unique<TPngEncoding>(document.Image(), options.PngCompression, options.Threads);
            document.FollowRows([encoding = encodingAhead.get()](int rows) { encoding->RowsDone(rows); });
        } catch (const std::bad_alloc&) {
            encodingAhead.reset(); // encoded after the computation instead
        }
    }
    auto worker = std::make_unique<TCalculatorThread>(&document, job);
    progress.Update(0);
    times.SetupMs = ElapsedMs(phase);
    worker->Execute();
    times.ComputeMs = ElapsedMs(phase);
    PrefRefreshInterval = refreshInterval;
    if (worker->Failed()) {
        progress.Finish(QStringLiteral("Interrompu."));
        Complain(err, QStringLiteral("le calcul a échoué : %1").arg(worker->ErrorMessage()));
        return RenderFailed;
    }
    progress.Finish(QStringLiteral("Terminé."));

    // The output: the average of each n x n block, with the view's parameters as text.
    // The picture is taken from the document, not shared with it, so that setting its text
    // copies nothing; what the document holds besides (but the indices of the report) is freed
    // before the write.
    // The report's histogram is made from the indices before they go, on a thread of its own
    // while the image is written.
    std::optional<TEscapeHistogram> histogram;
    bool histogramMade = false;
    std::jthread histogramMaking;
    if (options.Report) {
        try {
            histogramMaking = std::jthread([&] {
                try {
                    histogram = MakeEscapeHistogram(document.Indices(), maxIter);
                    histogramMade = true;
                } catch (const std::bad_alloc&) {
                    // (made again on this thread, which reports the shortage as ever)
                }
            });
        } catch (const std::system_error&) {
        }
    }
    // After the write, the report's histogram.
    auto awaitHistogram = [&] {
        if (histogramMaking.joinable())
            histogramMaking.join();
        if (options.Report && !histogramMade)
            histogram = MakeEscapeHistogram(document.Indices(), maxIter);
    };
    QImage image = n > 1 ? AverageImageBlocks(document.Image(), n) : std::move(document.Image());
    // The bands begun read the picture: they end before it goes. Rows drawn again after they were
    // handed over: all of it is encoded anew.
    const std::unique_ptr<TPngEncoding> encoding =
        document.RowsInOrder() ? std::move(encodingAhead) : std::unique_ptr<TPngEncoding>();
    encodingAhead.reset();
    // The indices stay for the report's histogram.
    if (options.Report)
        document.Image() = QImage();
    else
        document.ReleaseBuffers();
    if (image.isNull()) {
        Complain(err, QStringLiteral("mémoire insuffisante pour réduire l'image %1").arg(options.OutputFile));
        return RenderFailed;
    }
    if (options.Format != rfBmp) {
        const QString text = ParamFileText(std::uint16_t(maxIter), params.Window, computation.Palette,
                                           params.Precise.get(), colouring);
        image.setText(ImageParamKey, text);
        if (text.isEmpty() || image.text(ImageParamKey) != text) {
            Complain(err, QStringLiteral("impossible de joindre les paramètres de la vue à l'image %1")
                              .arg(options.OutputFile));
            return RenderFailed;
        }
    }
    if (options.Tile.Active()) {
        const QString computed = QStringLiteral("%1 x%2").arg(ArithmeticName(arithmetic)).arg(n);
        image.setText(TileTextKey,
                      TilePlaceText({options.Tile, options.Width, options.Height, tile, computed}));
    }
    if (options.ImageSink) {
        // A frame of a sequence: the sequence encodes or writes it.
        if (!options.ImageSink(image))
            return RenderFailed;
        times.EncodeMs = ElapsedMs(phase);
    } else {
        // The encoder writes straight into the file: what is not encoding is writing.
        const bool written = WriteImage(image, options, out, &error, &times.EncodeMs, encoding.get());
        times.WriteMs = std::max(0.0, ElapsedMs(phase) - times.EncodeMs);
        if (!written) {
            Complain(err, error);
            return RenderFailed;
        }
    }
    image = QImage();
    if (options.Report) {
        awaitHistogram();
        document.ReleaseBuffers();
        const QString caption = QFileInfo(options.ParamFile).fileName();
        if (options.JsonReport) {
            const QByteArray json =
                RenderReportJson(caption, arithmetic, maxIter, document.Statistics(), times, options.Width,
                                 options.Height, histogram->SuggestedLimit());
            std::fwrite(json.constData(), 1, std::size_t(json.size()), out);
            std::fflush(out);
        } else {
            QStringList lines =
                RenderReportLines(options.ReportCaption.isEmpty() ? caption : options.ReportCaption,
                                  arithmetic, maxIter, document.Statistics(), times);
            // One line more after the report's own: the limit the image's escape counts suggest.
            lines << RenderSuggestedLimitLine(*histogram);
            WriteText(out, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        }
    }
    return RenderOk;
}

void RenderComplain(std::FILE* err, const QString& message)
{
    Complain(err, message);
}

bool ReadRenderParams(const QString& path, TParamFileData* params, QString* error)
{
    if (!CheckInputFile(path, error))
        return false;
    if (IsParamImageName(path))
        return ReadImageParams(path, params, error);
    QString reason;
    *params = ReadParamFile(path, &reason);
    if (reason.isEmpty())
        return true;
    *error = UnreadableInput(path, reason);
    return false;
}

bool CheckRenderOutput(const QString& path, QString* error)
{
    return CheckOutputPlace(path, error);
}

bool WriteRenderImage(const QImage& image, const TRenderOptions& options, QString* error)
{
    return WriteImage(image, options, stdout, error);
}

void RenderWriteText(std::FILE* stream, const QString& text)
{
    WriteText(stream, text);
}

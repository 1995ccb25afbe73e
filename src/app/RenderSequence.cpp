/*
 * Turns the sequence options of the render command into a run over many images, either computed
 * one by one or read back from disk for a video. ParseSequenceOption fills a TZoomOptions one
 * option at a time, and a field left at 0 or empty means the option was not given. Checks that
 * need several options wait for CheckSequenceOptions or CheckEncodeOptions, which must pass before
 * RunRenderSequence or RunFrameEncode, since neither run tests those combinations again.
 * RunRenderSequence settles the two end views and iteration limits, then hands a modified copy of
 * the options to RenderOneImage for each frame. Both runs share the frame naming, the progress
 * display and the video encoder.
 */
#include "app/RenderSequence.h"

#include "app/RenderView.h"
#include "app/Signals.h"
#include "app/VideoEncoder.h"
#include "app/ZoomPath.h"
#include "base/NumberText.h"
#include "document/ParamFile.h"
#include "engine/Perturbation.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <deque>

namespace {
// Each name needs its branch in ParseSequenceOption: one listed here without a branch there ends
// in the "option inconnue" refusal.
const QStringList SequenceOptions = {QStringLiteral("--zoom-to"), QStringLiteral("--frames"),
                                     QStringLiteral("--fps"), QStringLiteral("--maxiter-to"),
                                     QStringLiteral("--encode")};

// Bounds N as well as A and B of a range; it stays within the nine digits ParseCount accepts.
constexpr int MaxFrames = 1000000;

// Reads a whole number between low and high, both included. On failure *value keeps what it held,
// so callers can pass an option's field directly.
bool ParseCount(const QString& text, int low, int high, int* value)
{
    // Nine digits at most keep toInt within an int (999999999 is below 2147483647), so its result
    // needs no overflow test. A sign does not match; leading zeros do, and "007" gives 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int v = text.toInt();
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Reads one real number, blanks around it allowed. An error position of 0 counts as success, so
// the empty text is tested separately, and infinities and NaN are refused before they can reach a
// window's bounds.
std::optional<Extended> ParseReal(const QString& text)
{
    int errorPos = 0;
    const Extended v = NumberText::ParseStrictReal(text.trimmed(), &errorPos);
    if (errorPos != 0 || text.trimmed().isEmpty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The conversions of a frame pattern: "%%" or "%d" / "%0Nd".
const QRegularExpression& PatternPart()
{
    // Capture 1 is what follows the "%", capture 2 the width digit. For "%05d" they are "05d" and
    // "5", for "%d" they are "d" and empty, and for "%%" capture 1 is "%". The "0" is optional, so
    // "%5d" matches too and is filled with zeros like "%05d".
    static const QRegularExpression part(QStringLiteral("%(%|0?([1-9])?d)"));
    return part;
}
} // namespace

bool IsSequenceOption(const QString& name)
{
    return SequenceOptions.contains(name);
}

bool ParseSequenceOption(const QString& name, const QString& value, TZoomOptions& zoom, QString* error)
{
    // Stores the message and yields false, so a refusal is a single return statement.
    auto refuse = [&](const QString& message) {
        *error = message;
        return false;
    };
    if (name == QLatin1String("--zoom-to")) {
        // The extension decides between the two forms, before commas are looked at: a file name
        // containing commas is still a file. Whether it exists is found out when RunRenderSequence
        // reads it. Each form resets the other, so the last --zoom-to given holds.
        if (HasParamFileExtension(value) || FileExtension(value) == QLatin1String(".png") ||
            FileExtension(value) == QLatin1String(".jpg") || FileExtension(value) == QLatin1String(".jpeg")) {
            zoom.ToFile = value;
            zoom.ToCentre = false;
            return true;
        }
        // The comma separates the three values, so decimals need a point. Short lists are padded
        // with empty texts to make parts[0] to parts[2] exist, and ParseReal then refuses the
        // padding: "1,2" fails on its third value. Longer lists, such as "1,2,3,4", fail on the
        // size.
        QStringList parts = value.split(QLatin1Char(','));
        while (parts.size() < 3)
            parts << QString();
        const std::optional<Extended> x = ParseReal(parts[0]), y = ParseReal(parts[1]),
                                      g = ParseReal(parts[2]);
        if (parts.size() != 3 || !x || !y || !g || *g <= 0)
            return refuse(
                QStringLiteral("vue d'arrivée invalide : %1 (attendu un fichier .qbx, ou X,Y,G : le centre "
                               "et le grossissement par rapport à la vue de départ, G > 0)")
                    .arg(value));
        zoom.ToFile.clear();
        zoom.ToCentre = true;
        zoom.CentreX = *x;
        zoom.CentreY = *y;
        zoom.Zoom = *g;
        return true;
    }
    if (name == QLatin1String("--frames")) {
        static const QRegularExpression range(QStringLiteral("^([0-9]+)-([0-9]+)$"));
        const QRegularExpressionMatch m = range.match(value);
        // --frames may appear twice on a command line, once as N and once as A-B, and the two go
        // to different fields. A second use of the same form is refused. As counts start at 1, a 0
        // in First or Frames shows that the form was not yet given.
        if (m.hasMatch()) {
            int a = 0, b = 0;
            // Only A <= B can be judged here, because N may come later on the command line;
            // CheckSequenceOptions compares B with N.
            if (!ParseCount(m.captured(1), 1, MaxFrames, &a) ||
                !ParseCount(m.captured(2), 1, MaxFrames, &b) || a > b)
                return refuse(QStringLiteral("plage d'images invalide : %1 (attendu A-B, de 1 à N, A <= B)")
                                  .arg(value));
            if (zoom.First != 0)
                return refuse(QStringLiteral("une seule plage d'images (--frames A-B) par commande"));
            zoom.First = a;
            zoom.Last = b;
            return true;
        }
        int n = 0;
        if (!ParseCount(value, 1, MaxFrames, &n))
            return refuse(
                QStringLiteral("nombre d'images invalide : %1 (attendu un entier de 1 à %2, ou une plage "
                               "A-B)")
                    .arg(value)
                    .arg(MaxFrames));
        if (zoom.Frames != 0)
            return refuse(QStringLiteral("un seul nombre d'images (--frames N) par commande"));
        zoom.Frames = n;
        return true;
    }
    if (name == QLatin1String("--fps")) {
        // A decimal comma is accepted here: "29,97" is read as 29.97.
        const std::optional<Extended> fps =
            ParseReal(value.trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
        if (!fps || *fps < 1 || *fps > 240)
            return refuse(
                QStringLiteral("fréquence d'images invalide : %1 (attendu de 1 à 240 images par seconde)")
                    .arg(value));
        zoom.Fps = double(*fps);
        // Fps has a default of 25, so its value cannot tell whether --fps was given; this flag
        // lets CheckSequenceOptions refuse the option when there is no sequence.
        zoom.FpsGiven = true;
        return true;
    }
    if (name == QLatin1String("--maxiter-to")) {
        // Written straight into the field, which a refused value leaves unchanged. The lower bound
        // of 1 keeps 0 free to mean that no final limit was given.
        if (!ParseCount(value, 1, 65535, &zoom.MaxIterTo))
            return refuse(
                QStringLiteral("nombre d'itérations d'arrivée invalide : %1 (attendu un entier de 1 à 65535)")
                    .arg(value));
        return true;
    }
    if (name == QLatin1String("--encode")) {
        if (!IsFramePattern(value))
            return refuse(QStringLiteral("--encode attend le nom numéroté des images (par exemple "
                                         "images/zoom-%05d.png) : %1")
                              .arg(value));
        zoom.EncodeFrames = value;
        return true;
    }
    return refuse(QStringLiteral("option inconnue : %1").arg(name));
}

// Refuses whatever describes a view to compute, a part of a sequence or a resumption, then
// requires a frame count and a video name. RunFrameEncode relies on the count being at least 1,
// since it opens the encoder on its first image.
bool CheckEncodeOptions(const TRenderOptions& options, QString* error)
{
    const TZoomOptions& zoom = options.Zoom;
    if (!options.ParamFile.isEmpty() || zoom.Active() || zoom.First != 0 || zoom.Resume ||
        options.Tile.Active()) {
        *error = QStringLiteral(
            "--encode code des images déjà calculées : il ne se combine ni avec --render, ni avec "
            "--zoom-to, --tile, --resume ou une plage --frames A-B");
        return false;
    }
    if (zoom.Frames == 0) {
        *error = QStringLiteral("nombre d'images à coder manquant (--frames N)");
        return false;
    }
    if (!IsVideoName(options.OutputFile)) {
        *error = QStringLiteral("--encode écrit une vidéo .mp4, .webm ou .mkv : %1").arg(options.OutputFile);
        return false;
    }
    return true;
}

// Counts the conversions that stand for a number, then removes all recognised ones to see whether
// a "%" is left. "a%%-%05d.png" has one number and leaves "a-.png", so it is accepted;
// "50%-%d.png" leaves "50%-.png" and is refused.
bool IsFramePattern(const QString& name)
{
    int numbers = 0;
    QRegularExpressionMatchIterator it = PatternPart().globalMatch(name);
    while (it.hasNext())
        if (it.next().captured(1) != QLatin1String("%"))
            ++numbers;
    // Every other "%" is a mistake.
    QString rest = name;
    rest.remove(PatternPart());
    return numbers == 1 && !rest.contains(QLatin1Char('%'));
}

// Copies the text between conversions and replaces each conversion in turn. With "zoom-%05d.png"
// and k = 7 it copies "zoom-", writes "00007", then adds ".png". The result is a distinct name for
// each k only if the pattern passed IsFramePattern.
QString FrameFileName(const QString& pattern, int k)
{
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = PatternPart().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += pattern.mid(from, m.capturedStart() - from);
        // A width of 0, for a plain "%d", adds no zeros. A number longer than its width is written
        // whole: 12345 under "%03d" stays 12345.
        if (m.captured(1) == QLatin1String("%"))
            result += QLatin1Char('%');
        else
            result += QStringLiteral("%1").arg(k, m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(), 10,
                                               QLatin1Char('0'));
        from = m.capturedEnd();
    }
    return result + pattern.mid(from);
}

// Also accepts a plain single image: without an arrival view it returns true, provided no sequence
// option was given and the output is not a video.
bool CheckSequenceOptions(const TRenderOptions& options, QString* error)
{
    const TZoomOptions& zoom = options.Zoom;
    const bool video = IsVideoName(options.OutputFile);
    auto refuse = [&](const QString& message) {
        *error = message;
        return false;
    };
    if (!zoom.Active()) {
        if (video)
            return refuse(QStringLiteral(
                "une vidéo est une séquence : donnez la vue d'arrivée (--zoom-to) et le nombre "
                "d'images (--frames N)"));
        if (zoom.Frames != 0 || zoom.First != 0 || zoom.FpsGiven || zoom.MaxIterTo != 0 || zoom.Resume)
            return refuse(
                QStringLiteral("les options de séquence (--frames, --fps, --maxiter-to, --resume) demandent "
                               "une vue d'arrivée (--zoom-to)"));
        return true;
    }
    if (zoom.Frames == 0)
        return refuse(QStringLiteral("nombre d'images de la séquence manquant (--frames N)"));
    // An open range has First at 0. Otherwise A <= B already holds from the parsing, so comparing
    // B with N is enough to keep the whole range inside the sequence.
    if (zoom.First != 0 && zoom.Last > zoom.Frames)
        return refuse(QStringLiteral("la plage d'images %1-%2 dépasse les %3 images de la séquence")
                          .arg(zoom.First)
                          .arg(zoom.Last)
                          .arg(zoom.Frames));
    if (video) {
        if (zoom.First != 0 || zoom.Resume)
            return refuse(
                QStringLiteral("une vidéo se calcule d'un seul tenant : pour une plage d'images (--frames "
                               "A-B) ou une reprise (--resume), écrivez des images numérotées "
                               "(par exemple images/zoom-%05d.png)"));
        return true;
    }
    // With no number in the name, every frame would go to the same file.
    if (!IsFramePattern(options.OutputFile))
        return refuse(
            QStringLiteral("une séquence d'images demande un nom numéroté avec un seul %d ou %05d (par "
                           "exemple images/zoom-%05d.png), ou une vidéo .mp4, .webm ou .mkv : %1")
                .arg(options.OutputFile));
    return true;
}

// Rounds to whole seconds before choosing the form, so 59.6 gives "1 min 00 s" and not "60 s".
// Negative values become 0. From one hour on the seconds are dropped: 3725 gives "1 h 02 min".
QString DurationText(double seconds)
{
    const long long s = std::max(0LL, (long long)std::llround(seconds));
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

namespace {
// "Image k sur N" with the time left, on standard error: in place on a terminal, a line per
// frame otherwise.
class TSequenceProgress {
public:
    // The stream is borrowed: it is written to and flushed, but not closed here. The total is the
    // length of the whole sequence, even when a range of it is computed.
    TSequenceProgress(std::FILE* stream, bool inPlace, bool quiet, int total)
        : FStream(stream), FInPlace(inPlace), FQuiet(quiet), FTotal(total)
    {
    }

    // Frame `number` of the sequence is being computed; `left` frames remain after it.
    void Starting(int number, int left)
    {
        if (FQuiet)
            return;
        QString text = QStringLiteral("Image %1 sur %2").arg(number).arg(FTotal);
        // There is no estimate until one frame has been timed.
        if (!FPaces.empty()) {
            // The pace of the last frames: frames grow slower as the zoom deepens.
            double sum = 0;
            for (double p : FPaces)
                sum += p;
            // The mean pace is multiplied by left + 1 because the frame now starting is still to
            // be done. With paces of 2 s and 4 s and 9 frames after this one, it announces 3 x 10
            // = 30 s.
            text += QStringLiteral(", reste environ %1")
                        .arg(DurationText(sum / double(FPaces.size()) * (left + 1)));
        }
        // The carriage return goes back to the start of the line and the escape sequence erases to
        // its end, so a shorter text leaves no remains of a longer one. The cursor stays on that
        // line, which is why Finish starts with a line feed in this mode.
        Write(FInPlace ? QLatin1Char('\r') + text + QStringLiteral("\x1b[K") : text + QLatin1Char('\n'));
        // Started after the text is written; Done reads the time elapsed since this point.
        FClock.start();
    }
    void Done()
    {
        FPaces.push_back(double(FClock.nsecsElapsed()) / 1e9);
        // Keeps the last eight durations, so the estimate follows the current depth of the zoom
        // rather than the whole run.
        if (FPaces.size() > 8)
            FPaces.pop_front();
    }
    void Finish(const QString& text)
    {
        if (!FQuiet)
            Write((FInPlace ? QStringLiteral("\n") : QString()) + text + QLatin1Char('\n'));
    }

private:
    void Write(const QString& text)
    {
        std::fputs(text.toUtf8().constData(), FStream);
        // In-place text has no line feed, so a buffered stream could hold it back without this
        // flush.
        std::fflush(FStream);
    }
    std::FILE* FStream;
    bool FInPlace, FQuiet;
    int FTotal;
    QElapsedTimer FClock;
    std::deque<double> FPaces;
};
} // namespace

// Reads the images in the order of their numbers and passes each to the encoder, stopping at the
// first one that is absent, unreadable or refused.
int RunFrameEncode(const TRenderOptions& options, std::FILE* err, bool errIsTerminal)
{
    const TZoomOptions& zoom = options.Zoom;
    QString error;
    // Checked before any image is read, so an unusable output is reported at once.
    if (!CheckRenderOutput(options.OutputFile, &error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    TVideoEncoder encoder;
    TSequenceProgress progress(err, errIsTerminal, options.Quiet, zoom.Frames);
    for (int k = 1; k <= zoom.Frames; ++k) {
        const QString name = FrameFileName(zoom.EncodeFrames, k);
        progress.Starting(k, zoom.Frames - k);
        // Tested apart from the loading so that a missing frame and a damaged one get different
        // messages.
        if (!QFileInfo(name).isFile()) {
            RenderComplain(err, QStringLiteral("image %1 de la séquence introuvable : %2").arg(k).arg(name));
            return RenderFailed;
        }
        const QImage image(name);
        if (image.isNull()) {
            RenderComplain(err, QStringLiteral("image illisible : %1").arg(name));
            return RenderFailed;
        }
        // The first image gives the video its size, so Open has to wait until it is loaded. The
        // short circuit keeps Add from running when Open failed; from the second image on, only
        // Add is called.
        if ((k == 1 && !encoder.Open(options.OutputFile, image.width(), image.height(), zoom.Fps,
                                     options.Quality, &error)) ||
            !encoder.Add(image, &error)) {
            RenderComplain(err, error);
            return RenderFailed;
        }
        progress.Done();
    }
    // Encoding is complete only once Finish has succeeded, so its failure fails the command even
    // though every image was accepted.
    if (!encoder.Finish(&error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    progress.Finish(QStringLiteral("Terminé : %1 images codées en %2 à %3 images par seconde.")
                        .arg(zoom.Frames)
                        .arg(encoder.CodecName(), NumberText::FormatGeneral15(zoom.Fps)));
    return RenderOk;
}

// Prepares both end views once, then computes the frames from first to last. It needs options that
// passed CheckSequenceOptions: a frame count of at least 1, a range within it, and a numbered or
// video output name.
int RunRenderSequence(const TRenderOptions& options, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    const TZoomOptions& zoom = options.Zoom;
    QString error;
    TParamFileData from, to;
    // With a centre and a factor there is no second file: `to` keeps its defaults until the
    // computed window is put into it below.
    if (!ReadRenderParams(options.ParamFile, &from, &error) ||
        (!zoom.ToFile.isEmpty() && !ReadRenderParams(zoom.ToFile, &to, &error))) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    // A deep view's 80-bit bounds may coincide: its precise window holds it.
    const bool fromUsable = IsUsableWindow(from.Window) || from.Precise;
    // When both views are unusable, the message names the starting file.
    if (!fromUsable || (!zoom.ToFile.isEmpty() && !IsUsableWindow(to.Window) && !to.Precise)) {
        RenderComplain(err,
                       QStringLiteral("fenêtre du plan invalide dans %1 : les bords opposés doivent être "
                                      "des nombres différents")
                           .arg(fromUsable ? zoom.ToFile : options.ParamFile));
        return RenderFailed;
    }

    // Both ends as a render equalises them, on the computed grid.
    const int n = std::max(options.Supersample, 1);
    // With supersampling the grid is larger than the image: 480 x 360 at 2 gives 960 x 720.
    const int gridWidth = options.Width * n, gridHeight = options.Height * n;
    TPlaneWindow start = from.Window;
    TPlaneMapping::EqualizeScales(start, gridWidth, gridHeight);
    TPlaneWindow end = to.Window;
    if (zoom.ToCentre) {
        // The end window is the equalised start window shrunk by the factor and moved to the new
        // centre, so it keeps the start's proportions and needs no equalising of its own. A start
        // 4 wide with a factor of 8 gives halfW = 4 / 8 / 2 = 0.25, a window 0.5 wide.
        const Extended halfW = (start.Right - start.Left) / zoom.Zoom / 2;
        const Extended halfH = (start.Top - start.Bottom) / zoom.Zoom / 2;
        end = {zoom.CentreX - halfW, zoom.CentreY + halfH, zoom.CentreX + halfW, zoom.CentreY - halfH};
        // When the half width becomes too small beside the centre's coordinates, adding and
        // subtracting it round to the same number and the window collapses. This test catches that
        // before any frame is computed.
        if (!IsUsableWindow(end) || end.Right - end.Left <= 0 || end.Top - end.Bottom <= 0) {
            // A centre and a factor are 80-bit numbers, taken against the first view's 80-bit
            // window: a first view finer than that needs its last view as a file.
            if (from.Precise) {
                RenderComplain(err, QStringLiteral("%1 est une vue profonde (plus fine que l'arithmétique 80 "
                                                   "bits) : donnez la vue d'arrivée en fichier (--zoom-to "
                                                   "ARRIVEE.qbx), pas en centre et grossissement")
                                        .arg(options.ParamFile));
                return RenderFailed;
            }
            RenderComplain(
                err, QStringLiteral("vue d'arrivée inutilisable : le grossissement %1 est trop grand pour "
                                    "l'arithmétique")
                         .arg(NumberText::FormatGeneral15(zoom.Zoom)));
            return RenderFailed;
        }
        // Gives the centre form the same shape as the file form, so the loop can take to.Window
        // for the last frame in both cases.
        to.Window = end;
    } else {
        TPlaneMapping::EqualizeScales(end, gridWidth, gridHeight);
    }
    // A dive to or from a deep view: the frames' windows are interpolated with every digit, and
    // each deep frame carries its precise window to the computation.
    const bool deep = !zoom.ToCentre && (from.Precise || to.Precise);
    TPreciseWindow preciseStart, preciseEnd;
    if (deep) {
        // An end without a precise window gets one built from its 80-bit bounds, so that a dive
        // from an ordinary view to a deep one interpolates between two windows of the same type.
        preciseStart = from.Precise ? *from.Precise : TPreciseWindow(from.Window);
        preciseEnd = to.Precise ? *to.Precise : TPreciseWindow(to.Window);
        preciseStart.Equalize(gridWidth, gridHeight);
        preciseEnd.Equalize(gridWidth, gridHeight);
    }
    const int maxIterFrom = options.MaxIter > 0 ? options.MaxIter : int(from.MaxIter);
    // --maxiter replaces the starting limit and does not touch the limit of an arrival file: with
    // --maxiter 500 and a file set to 2000, the sequence goes from 500 to 2000. With a centre, the
    // starting limit holds throughout unless --maxiter-to is given.
    const int maxIterTo = zoom.MaxIterTo > 0 ? zoom.MaxIterTo : zoom.ToCentre ? maxIterFrom : int(to.MaxIter);

    // A range restricts the loop but k keeps its place in the whole sequence, so frame 40 has the
    // same name, window and limit whether it is computed in a range or in a full run.
    const int first = zoom.First > 0 ? zoom.First : 1;
    const int last = zoom.First > 0 ? zoom.Last : zoom.Frames;
    const bool video = IsVideoName(options.OutputFile);

    TVideoEncoder encoder;
    // Kept apart from `error` because the sink below fills it from inside RenderOneImage; text in
    // it after a failed frame means that the encoder refused the image.
    QString encodeError;
    // One copy serves all frames: settings common to the sequence are made once here, and the loop
    // overwrites those that vary. Clearing Zoom makes it describe a single image.
    TRenderOptions frame = options;
    frame.Zoom = TZoomOptions{};
    frame.Quiet = true;
    // The frames of a dive about one point (both views share their centre, which is then the
    // still point and every frame's reference point) reuse one reference orbit for each
    // precision the frames take (a 64-bit step of precision holds about 19 decades of zoom),
    // computed to the sequence's largest limit. QUORBIT_REFERENCE_REUSE=0 turns it off (for
    // measuring): the counts are the same either way.
    if (deep && qEnvironmentVariable("QUORBIT_REFERENCE_REUSE") != QLatin1String("0")) {
        frame.ReferenceCache = std::make_shared<TReferenceCache>();
        // This hint stands until an interpolated frame sets its own in the loop.
        frame.ReferenceCache->LimitHint = std::max(maxIterFrom, maxIterTo);
    }
    if (video) {
        // Opened before the first frame so that a bad output costs no computing. The size is the
        // output's, not that of the supersampled grid.
        if (!CheckRenderOutput(options.OutputFile, &error) ||
            !encoder.Open(options.OutputFile, options.Width, options.Height, zoom.Fps, options.Quality,
                          &error)) {
            RenderComplain(err, error);
            return RenderFailed;
        }
        // The sink holds references to two locals of this function, so it must not be called after
        // the function returns.
        frame.ImageSink = [&encoder, &encodeError](const QImage& image) {
            return encoder.Add(image, &encodeError);
        };
    }

    TSequenceProgress progress(err, errIsTerminal, options.Quiet, zoom.Frames);
    KeepFramesOnRenderSignal(!video);
    int rendered = 0, kept = 0;
    for (int k = first; k <= last; ++k) {
        if (!video) {
            frame.OutputFile = FrameFileName(options.OutputFile, k);
            // Only the presence of the file is tested, not its size or the view it shows. Skipping
            // here, before the progress calls, keeps retained frames out of the pace.
            if (zoom.Resume && QFileInfo(frame.OutputFile).isFile()) {
                ++kept;
                continue;
            }
        }
        // The two ends are the views as given; the frames between are their interpolation.
        frame.Window = k == 1             ? from.Window
                       : k == zoom.Frames ? to.Window
                                          : ZoomFrameWindow(start, end, k, zoom.Frames);
        // Assigned on every turn, so no frame inherits the precise window of the one before. A
        // sequence of one frame shows the starting view, because k == 1 is tested first.
        frame.PreciseWindow = k == 1 ? from.Precise : k == zoom.Frames ? to.Precise : nullptr;
        if (deep && k > 1 && k < zoom.Frames) {
            TPreciseWindow w = ZoomFramePreciseWindow(preciseStart, preciseEnd, k, zoom.Frames);
            w.FitBits(std::max(gridWidth, gridHeight));
            if (frame.ReferenceCache) {
                // An orbit computed now goes as far as the last limit of the frames that follow
                // at this precision.
                int limit = ZoomFrameMaxIter(maxIterFrom, maxIterTo, k, zoom.Frames);
                // Looks ahead while the fitted precision stays that of this frame, and stops
                // before the last frame, whose window is not interpolated. The maximum is taken
                // because limits may also fall along the sequence, when the final limit is lower
                // than the first. For limits of 1000, 1200 and 1500 at one precision, the hint is
                // 1500 from the first of them.
                for (int j = k + 1; j < zoom.Frames; ++j) {
                    TPreciseWindow next = ZoomFramePreciseWindow(preciseStart, preciseEnd, j, zoom.Frames);
                    // Fitted to the same grid side as w, without which comparing the two bit
                    // counts would mean nothing.
                    next.FitBits(std::max(gridWidth, gridHeight));
                    if (next.Bits() != w.Bits())
                        break;
                    limit = std::max(limit, ZoomFrameMaxIter(maxIterFrom, maxIterTo, j, zoom.Frames));
                }
                frame.ReferenceCache->LimitHint = limit;
            }
            // Replaces the window interpolated from the 80-bit ends with the rounding of the
            // precise one. It has to come before the move below, which empties w.
            frame.Window = w.Nearest();
            // Frames of the dive that are not deep keep the null pointer set above and go by
            // Window alone.
            if (w.IsDeep())
                frame.PreciseWindow = std::make_shared<const TPreciseWindow>(std::move(w));
        }
        frame.MaxIter = ZoomFrameMaxIter(maxIterFrom, maxIterTo, k, zoom.Frames);
        // Each frame's report says which frame it is.
        frame.ReportCaption = QStringLiteral("%1 (image %2 sur %3)")
                                  .arg(QFileInfo(options.ParamFile).fileName())
                                  .arg(k)
                                  .arg(zoom.Frames);
        // The remaining frames are counted up to the end of the range, not of the sequence, so the
        // estimate covers what this run will do.
        progress.Starting(k, last - k);
        const int status = RenderOneImage(frame, out, err, false);
        if (status != RenderOk) {
            // Empty unless the encoder refused the image, so other failures add no second message
            // here.
            if (!encodeError.isEmpty())
                RenderComplain(err, encodeError);
            progress.Finish(QStringLiteral("Interrompu à l'image %1.").arg(k));
            return status;
        }
        progress.Done();
        ++rendered;
    }
    // Reached only when every frame succeeded; a failed frame returns from inside the loop.
    if (video && !encoder.Finish(&error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    QString text = QStringLiteral("Terminé : %1 image(s) calculée(s)").arg(rendered);
    if (kept > 0)
        text += QStringLiteral(", %1 déjà présente(s) gardée(s)").arg(kept);
    // Both counts stay at 0 when no frame called on the cache, and the orbits are then left out of
    // the summary.
    if (frame.ReferenceCache && frame.ReferenceCache->Computed + frame.ReferenceCache->Reused > 0)
        text += QStringLiteral(", %1 orbite(s) de référence calculée(s), %2 reprise(s)")
                    .arg(frame.ReferenceCache->Computed)
                    .arg(frame.ReferenceCache->Reused);
    if (video)
        text += QStringLiteral(", vidéo %1 à %2 images par seconde")
                    .arg(encoder.CodecName(), NumberText::FormatGeneral15(zoom.Fps));
    progress.Finish(text + QLatin1Char('.'));
    return RenderOk;
}

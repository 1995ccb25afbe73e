#include "app/RenderCommand.h"

#include "app/RenderDocument.h"
#include "app/RenderImage.h"
#include "app/Signals.h"
#include "base/DateTime.h"
#include "base/FileAccess.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "base/SafeWrite.h"
#include "document/Computation.h"
#include "document/ComputationReport.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "engine/ArithmeticChoice.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PlaneMapping.h"
#include "engine/WorkerPool.h"
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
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

// The options that take a value, and those that stand alone ("--help" aside).
const QStringList ValuedOptions = {
    QStringLiteral("--render"),  QStringLiteral("--output"),     QStringLiteral("--palette"),
    QStringLiteral("--size"),    QStringLiteral("--arithmetic"), QStringLiteral("--scan"),
    QStringLiteral("--maxiter"), QStringLiteral("--quality"),    QStringLiteral("--supersample"),
    QStringLiteral("--threads"),
};
const QStringList FlagOptions = {QStringLiteral("--report"), QStringLiteral("--quiet")};

// The most threads one computation takes.
constexpr int MaxRenderThreads = 256;

struct TNamedValue {
    const char* Name;
    int Value;
};

constexpr TNamedValue ArithmeticNames[] = {
    {"float80", arFloat80}, {"float64", arFloat64}, {"float32", arFloat32},
    {"fixed32", arFixed32}, {"fixed16", arFixed16}, {"auto", arAutomatic},
};
constexpr TNamedValue ScanNames[] = {
    {"default", smDefault},
    {"skiplines", smSkipLines},
    {"recursive", smRecursive},
    {"progressive", smProgressive},
};

template <std::size_t N> bool LookUp(const TNamedValue (&table)[N], const QString& name, int* value)
{
    for (const TNamedValue& entry : table) {
        if (name == QLatin1String(entry.Name)) {
            *value = entry.Value;
            return true;
        }
    }
    return false;
}

bool ParseIntInRange(const QString& text, int low, int high, int* value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool FormatFromExtension(const QString& fileName, TRenderFormat* format)
{
    const QString ext = FileExtension(fileName);
    if (ext == QLatin1String(".bmp"))
        *format = rfBmp;
    else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        *format = rfJpeg;
    else if (ext == QLatin1String(".png"))
        *format = rfPng;
    else
        return false;
    return true;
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

// Writes the image through a temporary file in the output's directory, put in place only
// once the whole image is written: a failure leaves no partial file. What is at the output's
// name is checked again first: a long computation gives time for it to change.
bool WriteImage(const QImage& image, const TRenderOptions& options, QString* error)
{
    if (!CheckOutputKind(options.OutputFile, error))
        return false;
    QString reason;
    bool outOfMemory = false;
    const bool written = FileAccess::WriteWholeFile(
        options.OutputFile,
        [&](QIODevice& device) {
            // The encoders report a failed allocation only through errno.
            errno = 0;
            QImageWriter writer(&device, WriterFormat(options.Format));
            if (options.Format == rfJpeg)
                writer.setQuality(options.Quality);
            const bool encoded = writer.write(image);
            outOfMemory = !encoded && errno == ENOMEM;
            return encoded;
        },
        &reason);
    if (written)
        return true;
    if (reason.isEmpty())
        *error = QStringLiteral("impossible de coder l'image %1 au format %2%3")
                     .arg(options.OutputFile, QString::fromLatin1(WriterFormat(options.Format)).toUpper(),
                          outOfMemory ? QStringLiteral(" : ") + FileAccess::NoMemoryReason() : QString());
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

bool IsRenderInvocation(const QStringList& args)
{
    // Any of the command's own options: "quorbit --output x.png" is a render command that lacks
    // its parameter file, not a file to open in a window.
    for (const QString& arg : args) {
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QLatin1String("--")) &&
            (ValuedOptions.contains(name) || FlagOptions.contains(name) || name == QLatin1String("--help")))
            return true;
    }
    return false;
}

int ParseRenderArguments(const QStringList& args, TRenderOptions& options, QString* error)
{
    options = TRenderOptions{};
    if (args.contains(QStringLiteral("--help"))) {
        options.Help = true;
        return RenderOk;
    }
    auto usage = [&](const QString& message) {
        *error = message;
        return RenderUsageError;
    };

    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        if (!name.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("argument inattendu : %1").arg(name));
        // --name=value or --name value
        QString value;
        bool inlineValue = false;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }

        if (FlagOptions.contains(name)) {
            if (inlineValue)
                return usage(QStringLiteral("l'option %1 ne prend pas de valeur").arg(name));
            (name == QLatin1String("--report") ? options.Report : options.Quiet) = true;
            continue;
        }

        if (!ValuedOptions.contains(name))
            return usage(QStringLiteral("option inconnue : %1").arg(name));
        if (!inlineValue) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                return usage(QStringLiteral("l'option %1 attend une valeur").arg(name));
            value = args[++i];
        }
        if (value.isEmpty())
            return usage(QStringLiteral("l'option %1 attend une valeur").arg(name));

        if (name == QLatin1String("--render")) {
            if (!HasParamFileExtension(value) && !IsParamImageName(value))
                return usage(QStringLiteral("format de fichier non reconnu : %1 (attendu un fichier .qbx, ou "
                                            "une image .png ou .jpg écrite par quorbit)")
                                 .arg(value));
            options.ParamFile = value;
        } else if (name == QLatin1String("--output")) {
            if (!FormatFromExtension(value, &options.Format))
                return usage(
                    QStringLiteral("format d'image non reconnu : %1 (attendu .bmp, .jpg, .jpeg ou .png)")
                        .arg(value));
            options.OutputFile = value;
        } else if (name == QLatin1String("--palette")) {
            if (FileExtension(value) != PaletteFile::Extension)
                return usage(QStringLiteral("format de palette non reconnu : %1 (attendu un fichier .pal)")
                                 .arg(value));
            options.PaletteFile = value;
        } else if (name == QLatin1String("--size")) {
            static const QRegularExpression form(QStringLiteral("^([0-9]+)[xX]([0-9]+)$"));
            const QRegularExpressionMatch m = form.match(value);
            int w = 0, h = 0;
            // One pixel on an axis leaves the plane window without a scale: two at least.
            if (!m.hasMatch() || !ParseIntInRange(m.captured(1), 2, INT_MAX, &w) ||
                !ParseIntInRange(m.captured(2), 2, INT_MAX, &h))
                return usage(QStringLiteral("taille invalide : %1 (attendu LARGEURxHAUTEUR)").arg(value));
            options.Width = w;
            options.Height = h;
        } else if (name == QLatin1String("--arithmetic")) {
            int a = 0;
            if (!LookUp(ArithmeticNames, value, &a))
                return usage(QStringLiteral("arithmétique inconnue : %1 (attendu float80, float64, float32, "
                                            "fixed32, fixed16 ou auto)")
                                 .arg(value));
            options.Arithmetic = TArithmetic(a);
        } else if (name == QLatin1String("--scan")) {
            int s = 0;
            if (!LookUp(ScanNames, value, &s))
                return usage(QStringLiteral("mode de balayage inconnu : %1 (attendu default, skiplines, "
                                            "recursive ou progressive)")
                                 .arg(value));
            options.ScanMode = TScanMode(s);
        } else if (name == QLatin1String("--maxiter")) {
            if (!ParseIntInRange(value, 1, 65535, &options.MaxIter))
                return usage(
                    QStringLiteral("nombre d'itérations invalide : %1 (attendu un entier de 1 à 65535)")
                        .arg(value));
        } else if (name == QLatin1String("--quality")) {
            if (!ParseIntInRange(value, 1, 100, &options.Quality))
                return usage(
                    QStringLiteral("qualité invalide : %1 (attendu un entier de 1 à 100)").arg(value));
        } else if (name == QLatin1String("--supersample")) {
            if (!ParseIntInRange(value, 2, 4, &options.Supersample))
                return usage(QStringLiteral("suréchantillonnage invalide : %1 (attendu 2, 3 ou 4)").arg(value));
        } else if (name == QLatin1String("--threads")) {
            if (!ParseIntInRange(value, 1, MaxRenderThreads, &options.Threads))
                return usage(QStringLiteral("nombre de threads invalide : %1 (attendu un entier de 1 à %2)")
                                 .arg(value)
                                 .arg(MaxRenderThreads));
        }
    }

    if (options.ParamFile.isEmpty())
        return usage(QStringLiteral("fichier paramètre manquant (--render FICHIER.qbx)"));
    if (options.OutputFile.isEmpty())
        return usage(QStringLiteral("fichier de sortie manquant (--output IMAGE)"));
    return RenderOk;
}

QString RenderHelpText()
{
    return QStringLiteral(
               "Utilisation : quorbit --render FICHIER.qbx --output IMAGE [options]\n"
               "              quorbit [FICHIER.qbx]    ouvre l'explorateur (sur ce fichier)\n"
               "\n"
               "Calcule l'image d'un fichier paramètre sans ouvrir de fenêtre (aucun écran n'est\n"
               "nécessaire) et l'enregistre dans un fichier image. La vue, le nombre d'itérations et la\n"
               "palette sont ceux du fichier paramètre ; la fenêtre du plan est égalisée à la taille de\n"
               "l'image (mêmes échelles sur les deux axes, centre conservé), comme le fait un document\n"
               "avant de calculer. Le décalage des couleurs est nul, comme pour un nouveau document.\n"
               "\n"
               "Options :\n"
               "  --render FICHIER.qbx   le fichier paramètre à calculer (obligatoire) ; une image .png\n"
               "                         ou .jpg écrite par cette commande en tient lieu : elle porte\n"
               "                         les paramètres de sa vue\n"
               "  --output IMAGE         l'image à écrire (obligatoire) ; le format suit l'extension :\n"
               "                         .bmp, .jpg (ou .jpeg) ou .png\n"
               "  --size LxH             taille de l'image en pixels (défaut : 480x360 ; 2x2 au moins)\n"
               "  --palette FICHIER.pal  remplace la palette du fichier paramètre ; elle est adaptée\n"
               "                         (étirée) au nombre d'itérations\n"
               "  --maxiter N            remplace le nombre d'itérations du fichier (1 à 65535) ; la\n"
               "                         palette est adaptée à ce nombre, comme dans les options d'un\n"
               "                         document\n"
               "  --arithmetic MODE      float80, float64, float32, fixed32, fixed16 ou auto\n"
               "                         (défaut : auto, le choix automatique selon le grossissement ;\n"
               "                         au-delà de la précision de l'arithmétique 80 bits, un\n"
               "                         avertissement est affiché et le calcul a lieu)\n"
               "  --scan MODE            ordre du calcul : default, skiplines, recursive ou progressive\n"
               "                         (défaut : default) ; l'image obtenue est la même\n"
               "  --quality N            qualité d'une image JPEG, de 1 à 100 (défaut : 80)\n"
               "  --supersample N        calcule N x N points par pixel (N de 2 à 4) et en moyenne les\n"
               "                         couleurs : des bords sans escalier, pour les affiches\n"
               "  --threads N            nombre de threads du calcul, de 1 à 256 (défaut : un par cœur\n"
               "                         du processeur, ici %1) ; l'image obtenue est la même\n"
               "  --report               affiche le compte rendu du calcul sur la sortie standard\n"
               "  --quiet                n'affiche pas la progression du calcul\n"
               "  --help                 affiche cette aide\n"
               "\n"
               "Une image .png ou .jpg porte les paramètres de sa vue (le contenu du fichier .qbx, avec\n"
               "le nombre d'itérations et la palette utilisés) sous la clé de texte \"Quorbit\".\n"
               "\n"
               "Les options s'écrivent aussi --option=valeur. La progression s'affiche sur la sortie\n"
               "d'erreur : une ligne mise à jour sur place dans un terminal, des lignes successives\n"
               "sinon.\n"
               "\n"
               "Codes de sortie : 0 en cas de succès ; 2 pour une erreur d'utilisation (option inconnue,\n"
               "valeur manquante ou invalide, extension non reconnue) ; 1 pour tout autre échec (fichier\n"
               "introuvable ou illisible, image trop grande, écriture impossible) ; 128 + le numéro du\n"
               "signal pour une interruption (143 pour SIGTERM, 130 pour SIGINT). En cas d'échec, un\n"
               "message est affiché sur la sortie d'erreur et aucun fichier image n'est laissé. Seuls des\n"
               "fichiers ordinaires de 16 Mo au plus sont lus (d'une image, seul son texte est lu, de\n"
               "16 Mo au plus), et l'image ne remplace qu'un fichier ordinaire (jamais un périphérique\n"
               "ni un tube nommé) ; un lien symbolique au nom de la sortie est remplacé, jamais suivi,\n"
               "sauf un lien de l'utilisateur vers son propre fichier.\n"
               "\n"
               "Exemple :\n"
               "  quorbit --render examples/Quorbit.qbx --output quorbit.png --size 1920x1280 --report\n"
               "  quorbit --render quorbit.png --output affiche.png --size 7680x5120 --supersample 3\n")
        .arg(DefaultThreadCount());
}

QStringList RenderReportLines(const QString& caption, TArithmetic arithmetic, int maxIter,
                              const TCalcStatistics& statistics)
{
    const TComputationReport report =
        MakeComputationReport(caption, arithmetic, maxIter, statistics, statistics.StartTime, statistics.EndTime);
    constexpr int CaptionWidth = 34;
    QStringList lines = {report.Title};
    for (const TReportLine& line : report.Lines())
        lines << line.Caption.leftJustified(CaptionWidth) + line.Value;
    return lines;
}

namespace {
int ExecuteRenderCommandUnguarded(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    TRenderOptions options;
    QString error;
    const int parsed = ParseRenderArguments(args, options, &error);
    if (parsed != RenderOk) {
        Complain(err, error);
        return parsed;
    }
    if (options.Help) {
        WriteText(out, RenderHelpText());
        return RenderOk;
    }

    // Everything that can be refused is refused before the computation. With supersampling the
    // computed image is n times larger on each axis.
    const int n = options.Supersample;
    const bool fitsInt = options.Width <= INT_MAX / n && options.Height <= INT_MAX / n;
    if (!CheckInputFile(options.ParamFile, &error) ||
        (!options.PaletteFile.isEmpty() && !CheckInputFile(options.PaletteFile, &error)) ||
        !CheckImageSize(options.Width, options.Height, &error) ||
        !CheckImageSize(fitsInt ? options.Width * n : INT_MAX, fitsInt ? options.Height * n : INT_MAX, &error,
                        RenderWriteBytes(options.Width, options.Height, n)) ||
        !CheckFormatSize(options, &error)) {
        Complain(err, error);
        return RenderFailed;
    }
    if (options.Format == rfJpeg && !JpegAvailable()) {
        Complain(err,
                 QStringLiteral("le format JPEG n'est pas disponible (module d'images JPEG de Qt absent)"));
        return RenderFailed;
    }
    if (!CheckOutputPlace(options.OutputFile, &error)) {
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
    if (!IsUsableWindow(params.Window)) {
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
    request.Threads = options.Threads;
    TComputation computation = BuildComputation(request);
    if (!IsUsableWindow(computation.Window) || !UsableMapping(computation.Mapping)) {
        Complain(err, QStringLiteral("fenêtre du plan inutilisable dans %1 pour une image de %2 x %3 pixels")
                          .arg(options.ParamFile)
                          .arg(width)
                          .arg(height));
        return RenderFailed;
    }
    if (automatic && computation.Check.Advice == aaWarning)
        Complain(err, computation.Check.Message);
    const TArithmetic arithmetic = SilentArithmetic(computation.Check, request.Arithmetic, automatic);
    computation.SetArithmetic(arithmetic);
    const TCalcJob& job = *computation.Job;

    // The work runs on this thread: the document's synchronised calls run at once, and the
    // progress is written between two of them. A short refresh interval hands the uniform
    // squares of the recursive fill over often, so that its progress moves steadily.
    const double refreshInterval = PrefRefreshInterval;
    PrefRefreshInterval = 250.0 / MillisecondsPerDay;
    TRenderProgress progress(err, errIsTerminal, options.Quiet);
    TRenderDocument document(width, height, &progress);
    // The memory the check found may be gone since (another program, the threads' own).
    if (document.Image().isNull()) {
        PrefRefreshInterval = refreshInterval;
        Complain(err, ImageTooLargeMessage(width, height));
        return RenderFailed;
    }
    auto worker = std::make_unique<TCalculatorThread>(&document, job);
    progress.Update(0);
    worker->Execute();
    PrefRefreshInterval = refreshInterval;
    if (worker->Failed()) {
        progress.Finish(QStringLiteral("Interrompu."));
        Complain(err, QStringLiteral("le calcul a échoué : %1").arg(worker->ErrorMessage()));
        return RenderFailed;
    }
    progress.Finish(QStringLiteral("Terminé."));

    // The output: the average of each n x n block, with the view's parameters as text.
    // The picture is taken from the document, not shared with it, so that setting its text
    // copies nothing; what the document holds besides is freed before the write.
    QImage image = n > 1 ? AverageBlocks(document.Image(), n) : std::move(document.Image());
    document.ReleaseBuffers();
    if (image.isNull()) {
        Complain(err, QStringLiteral("mémoire insuffisante pour réduire l'image %1").arg(options.OutputFile));
        return RenderFailed;
    }
    if (options.Format != rfBmp) {
        const QString text = ParamFileText(std::uint16_t(maxIter), params.Window, computation.Palette);
        image.setText(ImageParamKey, text);
        if (text.isEmpty() || image.text(ImageParamKey) != text) {
            Complain(err, QStringLiteral("impossible de joindre les paramètres de la vue à l'image %1")
                              .arg(options.OutputFile));
            return RenderFailed;
        }
    }
    if (!WriteImage(image, options, &error)) {
        Complain(err, error);
        return RenderFailed;
    }
    if (options.Report) {
        const QString caption = QFileInfo(options.ParamFile).fileName();
        WriteText(
            out,
            RenderReportLines(caption, arithmetic, maxIter, document.Statistics()).join(QLatin1Char('\n')) +
                QLatin1Char('\n'));
    }
    return RenderOk;
}

} // namespace

int ExecuteRenderCommand(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    // The image, the worker's buffers and the files are allocated along the way: a machine
    // short of memory ends the command with a message, never with an abort. The image file
    // is put in place only once written whole, so nothing is left behind.
    try {
        return ExecuteRenderCommandUnguarded(args, out, err, errIsTerminal);
    } catch (const std::bad_alloc&) {
        Complain(err, QStringLiteral("mémoire insuffisante pour terminer le rendu"));
        return RenderFailed;
    }
}

int RunRenderCommand(int argc, char** argv)
{
    // A closed progress pipe, an interruption: see app/Signals.h.
    InstallRenderSignals();
    // No display: the offscreen platform, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the command's own messages only.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            WriteText(stderr, ProgramPrefix + message + QLatin1Char('\n'));
    });
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return ExecuteRenderCommand(args, stdout, stderr, isatty(fileno(stderr)) != 0);
}

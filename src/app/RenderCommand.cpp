#include "app/RenderCommand.h"

#include "app/CommandLine.h"
#include "app/KernelWarning.h"
#include "app/RenderDocument.h"
#include "app/RenderImage.h"
#include "app/Signals.h"
#include "app/VideoEncoder.h"
#include "base/DateTime.h"
#include "base/FileAccess.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "base/SafeWrite.h"
#include "document/Computation.h"
#include "document/ComputationReport.h"
#include "document/DeepView.h"
#include "document/EscapeHistogram.h"
#include "document/ParamFile.h"
#include "document/ParamText.h"
#include "document/SupersampledImage.h"
#include "engine/ArithmeticChoice.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/PlaneMapping.h"
#include "engine/WorkerPool.h"
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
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
    QStringLiteral("--render"),        QStringLiteral("--output"),     QStringLiteral("--palette"),
    QStringLiteral("--size"),          QStringLiteral("--arithmetic"), QStringLiteral("--scan"),
    QStringLiteral("--maxiter"),       QStringLiteral("--quality"),    QStringLiteral("--supersample"),
    QStringLiteral("--threads"),       QStringLiteral("--format"),     QStringLiteral("--png-compression"),
    QStringLiteral("--report-format"), QStringLiteral("--tile"),       QStringLiteral("--colouring"),
};
const QStringList FlagOptions = {QStringLiteral("--report"), QStringLiteral("--quiet"),
                                 QStringLiteral("--resume")};
// --merge takes every argument up to the next option.
const QString MergeOption = QStringLiteral("--merge");

// The most threads one computation takes.
constexpr int MaxRenderThreads = 256;

struct TNamedValue {
    const char* Name;
    int Value;
};

constexpr TNamedValue ArithmeticNames[] = {
    {"float80", arFloat80}, {"float64", arFloat64}, {"float32", arFloat32},           {"fixed32", arFixed32},
    {"fixed16", arFixed16}, {"auto", arAutomatic},  {"perturbation", arPerturbation},
};
constexpr TNamedValue ScanNames[] = {
    {"default", smDefault},
    {"skiplines", smSkipLines},
    {"recursive", smRecursive},
    {"progressive", smProgressive},
};
constexpr TNamedValue ColouringNames[] = {
    {"bands", coBands},
    {"continuous", coContinuous},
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

// The output name that stands for the standard output.
const QString StandardOutputName = QStringLiteral("-");

bool FormatFromName(const QString& name, TRenderFormat* format)
{
    if (name == QLatin1String("bmp"))
        *format = rfBmp;
    else if (name == QLatin1String("jpeg") || name == QLatin1String("jpg"))
        *format = rfJpeg;
    else if (name == QLatin1String("png"))
        *format = rfPng;
    else
        return false;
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

// A writer of the output's format: the JPEG quality, and the PNG compression levels 0..9 given
// on Qt's 0..100 scale (level = value * 9 / 91).
void SetUpWriter(QImageWriter& writer, const TRenderOptions& options)
{
    if (options.Format == rfJpeg)
        writer.setQuality(options.Quality);
    if (options.Format == rfPng)
        writer.setCompression((91 * options.PngCompression + 8) / 9);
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
bool WriteImage(const QImage& image, const TRenderOptions& options, std::FILE* out, QString* error,
                double* encodeMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The encoders report a failed allocation only through errno.
    bool outOfMemory = false;
    auto encode = [&](QIODevice& device) {
        errno = 0;
        QImageWriter writer(&device, WriterFormat(options.Format));
        SetUpWriter(writer, options);
        const bool encoded = writer.write(image);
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

bool IsRenderInvocation(const QStringList& args)
{
    // Any of the command's own options: "quorbit --output x.png" is a render command that lacks
    // its parameter file, not a file to open in a window.
    for (const QString& arg : args) {
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QLatin1String("--")) &&
            (ValuedOptions.contains(name) || FlagOptions.contains(name) || name == QLatin1String("--help") ||
             IsSequenceOption(name) || name == MergeOption))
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
    bool formatGiven = false;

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
            if (name == QLatin1String("--resume"))
                options.Zoom.Resume = true;
            else
                (name == QLatin1String("--report") ? options.Report : options.Quiet) = true;
            continue;
        }
        if (name == MergeOption) {
            if (inlineValue && !value.isEmpty())
                options.MergeTiles << value;
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                options.MergeTiles << args[++i];
            if (options.MergeTiles.isEmpty())
                return usage(QStringLiteral("l'option --merge attend les tuiles à assembler"));
            continue;
        }

        if (!ValuedOptions.contains(name) && !IsSequenceOption(name))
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
        } else if (IsSequenceOption(name)) {
            if (!ParseSequenceOption(name, value, options.Zoom, error))
                return RenderUsageError;
        } else if (name == QLatin1String("--tile")) {
            const std::optional<TTilePart> tile = ParseTilePart(value);
            if (!tile)
                return usage(
                    QStringLiteral("tuile invalide : %1 (attendu I/N, la bande I de N, ou I/LxC, la tuile I "
                                   "d'une grille de L lignes et C colonnes ; I de 1 au nombre de tuiles)")
                        .arg(value));
            options.Tile = *tile;
        } else if (name == QLatin1String("--output")) {
            options.OutputFile = value;
        } else if (name == QLatin1String("--format")) {
            if (!FormatFromName(value, &options.Format))
                return usage(
                    QStringLiteral("format d'image inconnu : %1 (attendu png, jpeg ou bmp)").arg(value));
            formatGiven = true;
        } else if (name == QLatin1String("--png-compression")) {
            if (!ParseIntInRange(value, 0, 9, &options.PngCompression))
                return usage(
                    QStringLiteral("compression PNG invalide : %1 (attendu un entier de 0 à 9)").arg(value));
        } else if (name == QLatin1String("--report-format")) {
            if (value != QLatin1String("text") && value != QLatin1String("json"))
                return usage(
                    QStringLiteral("format de compte rendu inconnu : %1 (attendu text ou json)").arg(value));
            options.JsonReport = value == QLatin1String("json");
            options.Report = true;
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
                                            "fixed32, fixed16, perturbation ou auto)")
                                 .arg(value));
            options.Arithmetic = TArithmetic(a);
        } else if (name == QLatin1String("--scan")) {
            int s = 0;
            if (!LookUp(ScanNames, value, &s))
                return usage(QStringLiteral("mode de balayage inconnu : %1 (attendu default, skiplines, "
                                            "recursive ou progressive)")
                                 .arg(value));
            options.ScanMode = TScanMode(s);
        } else if (name == QLatin1String("--colouring")) {
            int c = 0;
            if (!LookUp(ColouringNames, value, &c))
                return usage(
                    QStringLiteral("coloration inconnue : %1 (attendu continuous ou bands)").arg(value));
            options.Colouring = TColouring(c);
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
                return usage(
                    QStringLiteral("suréchantillonnage invalide : %1 (attendu 2, 3 ou 4)").arg(value));
        } else if (name == QLatin1String("--threads")) {
            if (!ParseIntInRange(value, 1, MaxRenderThreads, &options.Threads))
                return usage(QStringLiteral("nombre de threads invalide : %1 (attendu un entier de 1 à %2)")
                                 .arg(value)
                                 .arg(MaxRenderThreads));
        }
    }

    if (!options.MergeTiles.isEmpty()) {
        if (!options.ParamFile.isEmpty() || options.Zoom.Active() || options.Tile.Active())
            return usage(
                QStringLiteral("--merge assemble des tuiles déjà calculées : il ne se combine ni avec "
                               "--render, ni avec --zoom-to, ni avec --tile"));
        if (options.OutputFile.isEmpty() || IsVideoName(options.OutputFile))
            return usage(QStringLiteral("fichier de sortie manquant (--output AFFICHE.png)"));
        return RenderOk;
    }
    if (!options.Zoom.EncodeFrames.isEmpty())
        return CheckEncodeOptions(options, error) ? RenderOk : RenderUsageError;
    if (options.ParamFile.isEmpty())
        return usage(QStringLiteral("fichier paramètre manquant (--render FICHIER.qbx)"));
    if (options.OutputFile.isEmpty())
        return usage(QStringLiteral("fichier de sortie manquant (--output IMAGE)"));
    if (options.OutputFile == StandardOutputName) {
        // The standard output carries the image: the report would be mixed into it.
        if (options.Report)
            return usage(QStringLiteral("le compte rendu (--report) ne peut pas accompagner --output - : la "
                                        "sortie standard reçoit l'image"));
    } else if (!formatGiven && !FormatFromExtension(options.OutputFile, &options.Format) &&
               !IsVideoName(options.OutputFile)) {
        return usage(QStringLiteral("format d'image non reconnu : %1 (attendu .bmp, .jpg, .jpeg ou .png, ou "
                                    ".mp4, .webm ou .mkv pour une vidéo, ou l'option --format)")
                         .arg(options.OutputFile));
    }
    if (!CheckSequenceOptions(options, error))
        return RenderUsageError;
    if (options.Tile.Active()) {
        // A tile carries its place as image text: a PNG, whose pixels are kept exactly.
        if (options.Zoom.Active() || options.Format != rfPng)
            return usage(QStringLiteral("une tuile (--tile) s'écrit en image .png, hors séquence : %1")
                             .arg(options.OutputFile));
        // The square fill guesses the inside of a square from its border: a tile would cut its
        // squares elsewhere than the whole image does.
        if (options.ScanMode == smRecursive)
            return usage(
                QStringLiteral("le balayage recursive ne se découpe pas en tuiles (ses carrés dépendent de "
                               "l'image entière) : choisissez default, skiplines ou progressive"));
        if (options.Tile.Rows > options.Height || options.Tile.Cols > options.Width)
            return usage(QStringLiteral("découpage %1 trop fin pour une image de %2 x %3 pixels")
                             .arg(TilePartText(options.Tile).section(QLatin1Char('/'), 1))
                             .arg(options.Width)
                             .arg(options.Height));
    }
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
               "                         .bmp, .jpg (ou .jpeg) ou .png ; --output - écrit l'image sur\n"
               "                         la sortie standard (en PNG sauf --format)\n"
               "  --format FORMAT        png, jpeg (ou jpg) ou bmp : le format de l'image, quelle que\n"
               "                         soit l'extension de la sortie\n"
               "  --size LxH             taille de l'image en pixels (défaut : 480x360 ; 2x2 au moins)\n"
               "  --palette FICHIER.pal  remplace la palette du fichier paramètre ; elle est adaptée\n"
               "                         (étirée) au nombre d'itérations\n"
               "  --maxiter N            remplace le nombre d'itérations du fichier (1 à 65535) ; la\n"
               "                         palette est adaptée à ce nombre, comme dans les options d'un\n"
               "                         document\n"
               "  --arithmetic MODE      float80, float64, float32, fixed32, fixed16, perturbation ou\n"
               "                         auto (défaut : auto, le choix automatique selon le\n"
               "                         grossissement ; au-delà de la précision de l'arithmétique\n"
               "                         80 bits, perturbation : une orbite de référence en précision\n"
               "                         arbitraire, jusqu'à des fenêtres de 1e-4000)\n"
               "  --scan MODE            ordre du calcul : default, skiplines, recursive ou progressive\n"
               "                         (défaut : default) ; l'image obtenue est la même\n"
               "  --colouring MODE       continuous (coloration continue, sans bandes) ou bands\n"
               "                         (défaut : celle du fichier de paramètres, sinon bands)\n"
               "  --quality N            qualité d'une image JPEG, de 1 à 100 (défaut : 80)\n"
               "  --png-compression N    niveau de compression zlib d'une image PNG, de 0 (aucune) à 9\n"
               "                         (la plus forte, la plus lente) ; défaut : 1 (rapide)\n"
               "  --supersample N        calcule N x N points par pixel (N de 2 à 4) et en moyenne les\n"
               "                         couleurs : des bords sans escalier, pour les affiches\n"
               "  --threads N            nombre de threads du calcul, de 1 à 256 (défaut : un par cœur\n"
               "                         du processeur, ici %1) ; l'image obtenue est la même\n"
               "  --report               affiche le compte rendu du calcul sur la sortie standard,\n"
               "                         avec la durée de chaque étape en millisecondes\n"
               "  --report-format F      text (défaut) ou json : le compte rendu en un objet JSON\n"
               "                         (implique --report), de clés file, arithmetic,\n"
               "                         arithmetic_name, width, height, iterations, pixels,\n"
               "                         iterations_per_pixel, max_iterations, pixels_in_set,\n"
               "                         percent_in_set, total_ms, pixels_per_second,\n"
               "                         iterations_per_second, uniform_squares, percent_uniform,\n"
               "                         iterations_saved, time_saved_ms, suggested_limit (la\n"
               "                         limite suggérée) et phases (setup_ms,\n"
               "                         computation_ms, encoding_ms, writing_ms : préparation,\n"
               "                         calcul, codage et écriture de l'image)\n"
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
               "La variable d'environnement QUORBIT_KERNEL=scalar, avx2 ou avx512 impose les noyaux\n"
               "du calcul en virgule fixe (pour les essais et les mesures ; défaut : les plus rapides\n"
               "du processeur) ; l'image obtenue est la même.\n"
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
               "Séquences de zoom :\n"
               "  quorbit --render DEPART.qbx --zoom-to ARRIVEE.qbx --frames N --output SORTIE [options]\n"
               "  --zoom-to FICHIER.qbx  la vue d'arrivée (un fichier paramètre ou une image qui en porte "
               "un)\n"
               "  --zoom-to X,Y,G        ou son centre (X, Y) et son grossissement G par rapport à la vue\n"
               "                         de départ (G = 1e6 : un million de fois plus étroite)\n"
               "  --frames N             le nombre d'images de la séquence, numérotées de 1 à N\n"
               "  --frames A-B           en plus de --frames N : seulement les images A à B, nommées comme\n"
               "                         dans la séquence entière (pour partager le travail)\n"
               "  --fps F                images par seconde d'une vidéo, de 1 à 240 (défaut : 25)\n"
               "  --maxiter-to M         nombre d'itérations de la dernière image (défaut : celui de la vue\n"
               "                         d'arrivée) ; la première a celui de la vue de départ (ou "
               "--maxiter)\n"
               "  --resume               garde les images de la séquence déjà écrites\n"
               "  SORTIE est un nom numéroté (images/zoom-%05d.png : un seul %d ou %05d, au format .png,\n"
               "  .bmp ou .jpg), chaque image écrite sous un nom provisoire puis renommée, ou une vidéo :\n"
               "  .mp4 (H.264), .mkv (H.264) ou .webm (VP9) ; --quality Q (1 à 100, défaut 80) y devient\n"
               "  le facteur de qualité constante du codeur : CRF 51 - 0,42 Q en H.264, 63 - 0,52 Q en VP9.\n"
               "  L'image k (t = (k - 1) / (N - 1)) montre, sur chaque axe, la largeur et le centre\n"
               "    l(k) = l1 × r^t   et   c(k) = c1 + (c2 - c1) × (1 - r^t) / (1 - r)   (r = l2 / l1)\n"
               "  où l1, c1 sont ceux de la vue de départ et l2, c2 ceux de l'arrivée, égalisées à la "
               "taille\n"
               "  de l'image ; le point p = c1 + (c2 - c1) / (1 - r) reste immobile à l'écran (c'est le\n"
               "  centre d'arrivée quand les deux vues le partagent, et il en est à la distance\n"
               "  r × |c2 - c1| / (1 - r) sinon). Les itérations suivent M(k) = M1 × (M2 / M1)^t, arrondi.\n"
               "  La première et la dernière image sont exactement les vues de départ et d'arrivée ; toutes\n"
               "  prennent la palette de la vue de départ (ou --palette), adaptée à leur nombre "
               "d'itérations.\n"
               "  Quand l'une des vues est profonde (plus fine que l'arithmétique 80 bits), les fenêtres\n"
               "  sont calculées avec tous leurs chiffres (MPFR), et le choix automatique prend\n"
               "  Perturbation pour les images profondes ; une plongée autour d'un seul point reprend\n"
               "  l'orbite de référence d'une image à la suivante quand le centre calculé est le même\n"
               "  (mêmes comptes qu'un calcul de l'image seule).\n"
               "  La progression donne l'image en cours sur N et le temps restant estimé.\n"
               "  quorbit --encode IMAGES --frames N [--fps F] [--quality Q] --output VIDEO\n"
               "                         code en vidéo les images 1 à N déjà calculées sous le nom\n"
               "                         numéroté IMAGES (par exemple après un calcul réparti)\n"
               "\n"
               "Affiches en morceaux :\n"
               "  --tile I/N             calcule la bande I (de 1 à N, de haut en bas) de N bandes de "
               "lignes\n"
               "                         entières de l'image de --size, en image .png\n"
               "  --tile I/LxC           ou la tuile I d'une grille de L lignes et C colonnes (numérotées\n"
               "                         ligne par ligne depuis le coin supérieur gauche)\n"
               "  quorbit --merge TUILE... --output AFFICHE.png\n"
               "                         assemble les tuiles (dans n'importe quel ordre) après avoir "
               "vérifié\n"
               "                         qu'elles forment une seule affiche : même vue, taille, palette et\n"
               "                         découpage, aucune manquante ni en double\n"
               "  Chaque tuile porte sa place (texte \"QuorbitTuile\") ; chacun de ses pixels est calculé\n"
               "  comme dans l'image entière, si bien que l'affiche assemblée est l'image entière, pixel\n"
               "  pour pixel. Le balayage recursive ne se découpe pas (ses carrés dépendent de l'image).\n"
               "\n"
               "Exemple :\n"
               "  quorbit --render examples/Quorbit.qbx --output quorbit.png --size 1920x1280 --report\n"
               "  quorbit --render quorbit.png --output affiche.png --size 7680x5120 --supersample 3\n"
               "  quorbit --render examples/Quorbit.qbx --output - --quiet | display -\n"
               "  quorbit --render examples/Ensemble.qbx --zoom-to examples/Spirale.qbx --frames 250 \\\n"
               "          --size 1280x720 --output zoom.mp4\n"
               "  quorbit --render examples/Quorbit.qbx --size 20000x20000 --tile 3/8 --output bande3.png\n")
        .arg(DefaultThreadCount());
}

namespace {
QString Milliseconds(double ms)
{
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

const char* ArithmeticKey(TArithmetic arithmetic)
{
    for (const TNamedValue& entry : ArithmeticNames) {
        if (entry.Value == arithmetic)
            return entry.Name;
    }
    return "float80";
}
} // namespace

QStringList RenderReportLines(const QString& caption, TArithmetic arithmetic, int maxIter,
                              const TCalcStatistics& statistics, const TRenderTimes& times)
{
    const TComputationReport report = MakeComputationReport(caption, arithmetic, maxIter, statistics,
                                                            statistics.StartTime, statistics.EndTime);
    const TComputationFigures figures =
        MakeComputationFigures(statistics, statistics.StartTime, statistics.EndTime);
    constexpr int CaptionWidth = 34;
    QStringList lines = {report.Title};
    for (const TReportLine& line : report.Lines()) {
        QString value = line.Value;
        // The total time with its milliseconds: "00:00:01.234".
        if (line.Caption == ReportCaption::TotalTime)
            value += QStringLiteral(".%1").arg(qint64(std::llround(figures.Seconds * 1000)) % 1000, 3, 10,
                                               QLatin1Char('0'));
        lines << line.Caption.leftJustified(CaptionWidth) + value;
    }
    const std::pair<QString, double> phases[] = {
        {QStringLiteral("Préparation:"), times.SetupMs},
        {QStringLiteral("Calcul:"), times.ComputeMs},
        {QStringLiteral("Codage de l'image:"), times.EncodeMs},
        {QStringLiteral("Écriture de l'image:"), times.WriteMs},
    };
    for (const auto& [caption, ms] : phases)
        lines << caption.leftJustified(CaptionWidth) + Milliseconds(ms);
    return lines;
}

QByteArray RenderReportJson(const QString& caption, TArithmetic arithmetic, int maxIter,
                            const TCalcStatistics& statistics, const TRenderTimes& times, int width,
                            int height, int suggestedLimit)
{
    const TComputationFigures f =
        MakeComputationFigures(statistics, statistics.StartTime, statistics.EndTime);
    const QJsonObject phases{
        {QStringLiteral("setup_ms"), times.SetupMs},
        {QStringLiteral("computation_ms"), times.ComputeMs},
        {QStringLiteral("encoding_ms"), times.EncodeMs},
        {QStringLiteral("writing_ms"), times.WriteMs},
    };
    const QJsonObject report{
        {QStringLiteral("file"), caption},
        {QStringLiteral("arithmetic"), QLatin1String(ArithmeticKey(arithmetic))},
        {QStringLiteral("arithmetic_name"), ArithmeticName(arithmetic)},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("iterations"), double(statistics.TotalIterations)},
        {QStringLiteral("pixels"), double(statistics.PixelCount)},
        {QStringLiteral("iterations_per_pixel"), f.IterationsPerPixel},
        {QStringLiteral("max_iterations"), maxIter},
        {QStringLiteral("pixels_in_set"), double(statistics.InsideCount)},
        {QStringLiteral("percent_in_set"), f.PercentInM},
        {QStringLiteral("total_ms"), f.Seconds * 1000},
        {QStringLiteral("pixels_per_second"), f.PixelsPerSecond},
        {QStringLiteral("iterations_per_second"), f.IterationsPerSecond},
        {QStringLiteral("uniform_squares"), double(statistics.UniformSquares)},
        {QStringLiteral("percent_uniform"), f.PercentUniform},
        {QStringLiteral("iterations_saved"), double(statistics.SquareIterations)},
        {QStringLiteral("time_saved_ms"), f.UniformSecondsSaved * 1000},
        {QStringLiteral("suggested_limit"), suggestedLimit},
        {QStringLiteral("phases"), phases},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString RenderSuggestedLimitLine(const TEscapeHistogram& histogram)
{
    return ReportCaption::SuggestedLimit.leftJustified(34) + QString::number(histogram.SuggestedLimit());
}

namespace {
int ExecuteRenderCommandUnguarded(const QStringList& args, std::FILE* out, std::FILE* err, bool errIsTerminal)
{
    TRenderOptions options;
    QString error;
    const int parsed = ParseRenderArguments(args, options, &error);
    if (parsed != RenderOk) {
        Complain(err, error);
        WriteText(err, UsageText());
        return parsed;
    }
    if (options.Help) {
        WriteText(out, RenderHelpText());
        return RenderOk;
    }
    if (!options.MergeTiles.isEmpty())
        return RunTileMerge(options, err);
    if (!options.Zoom.EncodeFrames.isEmpty())
        return RunFrameEncode(options, err, errIsTerminal);
    if (options.Zoom.Active())
        return RunRenderSequence(options, out, err, errIsTerminal);
    return RenderOneImage(options, out, err, errIsTerminal);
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
    TRenderDocument document(job.Width, job.Height, &progress);
    // The memory the check found may be gone since (another program, the threads' own).
    if (document.Image().isNull()) {
        PrefRefreshInterval = refreshInterval;
        Complain(err, ImageTooLargeMessage(job.Width, job.Height));
        return RenderFailed;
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
    // The report's histogram is made from the indices before they go.
    std::optional<TEscapeHistogram> histogram;
    if (options.Report)
        histogram = MakeEscapeHistogram(document.Indices(), maxIter);
    QImage image = n > 1 ? AverageImageBlocks(document.Image(), n) : std::move(document.Image());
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
        const bool written = WriteImage(image, options, out, &error, &times.EncodeMs);
        times.WriteMs = std::max(0.0, ElapsedMs(phase) - times.EncodeMs);
        if (!written) {
            Complain(err, error);
            return RenderFailed;
        }
    }
    image = QImage();
    if (options.Report) {
        const QString caption = QFileInfo(options.ParamFile).fileName();
        if (options.JsonReport) {
            const QByteArray json =
                RenderReportJson(caption, arithmetic, maxIter, document.Statistics(), times, options.Width,
                                 options.Height, histogram->SuggestedLimit());
            std::fwrite(json.constData(), 1, std::size_t(json.size()), out);
            std::fflush(out);
        } else {
            QStringList lines = RenderReportLines(caption, arithmetic, maxIter, document.Statistics(), times);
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
    // Images are computed, encoded and written without a window system: a core application
    // object, no platform plugin, no display, no fonts (chosen before any other application
    // object exists). Should a part ever need the GUI's services, the offscreen platform is
    // the one to use. A closed progress pipe, an interruption: see app/Signals.h.
    InstallRenderSignals();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the command's own messages only.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            WriteText(stderr, ProgramPrefix + message + QLatin1Char('\n'));
    });
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return ExecuteRenderCommand(args, stdout, stderr, isatty(fileno(stderr)) != 0);
}

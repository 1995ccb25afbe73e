/*
 * Turns the command line of the render command into a TRenderOptions, or into a French message and
 * a usage error code. IsRenderInvocation decides from the option names whether the arguments
 * belong to this command. ParseRenderArguments then works in two stages: a loop that checks and
 * stores the value of one option at a time, then the checks that involve several options, which
 * therefore do not depend on the order they were typed in. Zoom sequences are delegated to
 * ParseSequenceOption, CheckSequenceOptions and CheckEncodeOptions. The help text is written by
 * hand and has to follow changes made to the parser.
 */
#include "app/RenderCommand.h"
#include "app/RenderImage.h"
#include "app/RenderNames.h"
#include "app/RenderSequence.h"
#include "app/VideoEncoder.h"
#include "document/ParamFile.h"
#include "engine/WorkerPool.h"
#include "palette/PaletteFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <climits>

namespace {

// The options that take a value, and those that stand alone ("--help" aside).
const QStringList ValuedOptions = {
    QStringLiteral("--render"),        QStringLiteral("--output"),     QStringLiteral("--palette"),
    QStringLiteral("--size"),          QStringLiteral("--arithmetic"), QStringLiteral("--scan"),
    QStringLiteral("--maxiter"),       QStringLiteral("--quality"),    QStringLiteral("--supersample"),
    QStringLiteral("--threads"),       QStringLiteral("--format"),     QStringLiteral("--png-compression"),
    QStringLiteral("--report-format"), QStringLiteral("--tile"),       QStringLiteral("--colouring"),
};
// A name added here also needs its own branch in ParseRenderArguments: the flag code there takes
// whatever is neither --resume nor --report for --quiet.
const QStringList FlagOptions = {QStringLiteral("--report"), QStringLiteral("--quiet"),
                                 QStringLiteral("--resume")};
// --merge takes every argument up to the next option.
const QString MergeOption = QStringLiteral("--merge");

// The most threads one computation takes.
constexpr int MaxRenderThreads = 256;

// Searches one of the name tables of RenderNames.h, whose length N is deduced from the array, so a
// row added to a table is found without touching this code. The comparison is exact, letter case
// included: "fixed32" is found, "Fixed32" is not. The enumerator comes back as a plain int, which
// lets one function serve three enumerations; the caller casts it back. On failure value is left
// as it was.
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

// Accepts a decimal integer between low and high, both included, and writes value only on success,
// so a refused option leaves the default in its field. With the range 0 to 9, "9" is stored, while
// "10", "-1" and "abc" are refused.
bool ParseIntInRange(const QString& text, int low, int high, int* value)
{
    // toInt alone would also take a sign or surrounding spaces, as in "+5" or " 5"; the pattern
    // refuses them first. It is static so that it is built only once.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    // A string of digits can still be too big for an int: for "99999999999" toInt clears ok and
    // returns 0, a value that would pass a range starting at 0 if ok were not tested.
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Serves the --format option, with exact lower-case names and no dot. On an unknown name format
// keeps its value.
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

// Derives the format from the output's name when --format is not given. Returning false without
// touching format matters to the caller: a video name fails here too, yet is accepted afterwards,
// with options.Format still at its default.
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

} // namespace

bool IsRenderInvocation(const QStringList& args)
{
    // Any of the command's own options: "quorbit --output x.png" is a render command that lacks
    // its parameter file, not a file to open in a window.
    for (const QString& arg : args) {
        // Keeps what precedes the first "=", so that "--size=640x480" is recognised as "--size".
        // An argument without "=" is kept whole.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QLatin1String("--")) &&
            (ValuedOptions.contains(name) || FlagOptions.contains(name) || name == QLatin1String("--help") ||
             IsSequenceOption(name) || name == MergeOption))
            return true;
    }
    // Reached when no argument is a known option. An unknown one such as "--foo" does not count by
    // itself, so ParseRenderArguments reports it only when the arguments are handed to it for
    // another reason.
    return false;
}

// Returns RenderOk with options filled, or RenderUsageError with the reason in error. On an error,
// options still holds what was stored before the faulty argument, so the return code must be
// tested before options is used. When a single-valued option is repeated, the last value wins,
// whereas the tiles of --merge accumulate.
int ParseRenderArguments(const QStringList& args, TRenderOptions& options, QString* error)
{
    // Starting from a fresh object drops the result of an earlier parse and gives the options that
    // are not typed their defaults.
    options = TRenderOptions{};
    // Help is looked for before anything is validated, so "--size abc --help" succeeds. Nothing
    // else is parsed in that case: ParamFile and OutputFile are not filled in, and the caller has
    // to test Help before it relies on them.
    if (args.contains(QStringLiteral("--help"))) {
        options.Help = true;
        return RenderOk;
    }
    // Sets the message and yields the code in one expression, which lets a refusal be a single
    // return statement. The helpers that fill error themselves are followed by a plain return of
    // RenderUsageError instead.
    auto usage = [&](const QString& message) {
        *error = message;
        return RenderUsageError;
    };
    // Remembers that --format was typed, since options.Format alone cannot tell a chosen format
    // from the default one. The extension is consulted after the loop only if this is still false.
    bool formatGiven = false;

    // The index also moves inside the body, each time an option consumes the argument that follows
    // it. At the top of the loop, args[i] is therefore expected to be an option, and a stray word
    // such as a second file name is refused.
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        if (!name.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("argument inattendu : %1").arg(name));
        // --name=value or --name value
        QString value;
        bool inlineValue = false;
        // Only the first "=" separates, so "--output=a=b.png" gives the value "a=b.png". The name
        // already starts with "--", hence eq is at least 2 when there is a sign and -1 when there
        // is none.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }

        if (FlagOptions.contains(name)) {
            if (inlineValue)
                return usage(QStringLiteral("l'option %1 ne prend pas de valeur").arg(name));
            // The conditional expression below designates the field itself, not a copy of it, so
            // the assignment lands in options.
            if (name == QLatin1String("--resume"))
                options.Zoom.Resume = true;
            else
                (name == QLatin1String("--report") ? options.Report : options.Quiet) = true;
            continue;
        }
        // Handled before the check of known names because MergeOption is in neither of the two
        // lists, and because it takes a variable number of arguments.
        if (name == MergeOption) {
            if (inlineValue && !value.isEmpty())
                options.MergeTiles << value;
            // Stops in front of the next option, leaving i on the last tile so that the loop's own
            // increment moves on to that option. With "--merge a.png b.png --output p.png", two
            // tiles are added and --output is read next. With "--merge=a.png b.png", the inline
            // tile comes first and b.png follows it.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                options.MergeTiles << args[++i];
            if (options.MergeTiles.isEmpty())
                return usage(QStringLiteral("l'option --merge attend les tuiles à assembler"));
            continue;
        }

        if (!ValuedOptions.contains(name) && !IsSequenceOption(name))
            return usage(QStringLiteral("option inconnue : %1").arg(name));
        // A following argument that starts with "--" is read as the next option, so "--output
        // --quiet" reports a missing value rather than writing to a file called "--quiet". A
        // single dash passes, which "--output -" depends on. A value that really starts with two
        // dashes has to be written inline, after "=".
        if (!inlineValue) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                return usage(QStringLiteral("l'option %1 attend une valeur").arg(name));
            value = args[++i];
        }
        // Covers both "--output=" and an empty argument given after the option. The branches below
        // can thus assume a value that is not empty, and the checks after the loop can use
        // isEmpty() to mean that an option was not given.
        if (value.isEmpty())
            return usage(QStringLiteral("l'option %1 attend une valeur").arg(name));

        // One branch per name of ValuedOptions, plus one for the sequence options. The chain has
        // no final else: a name added to the list without a branch here would be accepted and its
        // value dropped without a message.
        if (name == QLatin1String("--render")) {
            if (!HasParamFileExtension(value) && !IsParamImageName(value))
                return usage(QStringLiteral("format de fichier non reconnu : %1 (attendu un fichier .qbx, ou "
                                            "une image .png ou .jpg écrite par quorbit)")
                                 .arg(value));
            options.ParamFile = value;
        } else if (IsSequenceOption(name)) {
            // ParseSequenceOption receives error and writes its own message, so the code is
            // returned directly, without going through usage, which would overwrite it.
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
            // Assigned in both cases, so that a later "text" cancels an earlier "json". Asking for
            // a report format also asks for the report, which makes --report unnecessary and
            // brings the option under the standard output check below.
            options.JsonReport = value == QLatin1String("json");
            options.Report = true;
        } else if (name == QLatin1String("--palette")) {
            if (FileExtension(value) != PaletteFile::Extension)
                return usage(QStringLiteral("format de palette non reconnu : %1 (attendu un fichier .pal)")
                                 .arg(value));
            options.PaletteFile = value;
        } else if (name == QLatin1String("--size")) {
            // The two groups capture width and height: "1920x1280" gives 1920 and 1280, and a
            // capital X works as well. The pattern does not limit the number of digits;
            // ParseIntInRange then refuses a side below 2 or too large for an int. Both go through
            // local variables, so options.Width and options.Height change together or not at all.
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
            // LookUp writes an int, which an enumeration field cannot receive through a pointer;
            // hence the local variable and the cast once the name is known. The scan and colouring
            // branches do the same. The names listed in the message are typed by hand and have to
            // follow the table.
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
            // A factor of 1 is refused rather than taken as "no supersampling": leaving the option
            // out is the way to ask for that. The factor applies to each axis, so 3 means 9
            // computed points per output pixel.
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

    // Merging is settled first because it needs no parameter file: the tests further down would
    // refuse it for lacking --render. It returns from here in every case, so a rule that must also
    // hold for --merge has to be added inside this block.
    if (!options.MergeTiles.isEmpty()) {
        if (!options.ParamFile.isEmpty() || options.Zoom.Active() || options.Tile.Active())
            return usage(
                QStringLiteral("--merge assemble des tuiles déjà calculées : il ne se combine ni avec "
                               "--render, ni avec --zoom-to, ni avec --tile"));
        if (options.OutputFile.isEmpty() || IsVideoName(options.OutputFile))
            return usage(QStringLiteral("fichier de sortie manquant (--output AFFICHE.png)"));
        return RenderOk;
    }
    // Encoding existing frames does not compute a view either, so it too leaves before --render is
    // required. CheckEncodeOptions has the last word on it and supplies the message.
    if (!options.Zoom.EncodeFrames.isEmpty())
        return CheckEncodeOptions(options, error) ? RenderOk : RenderUsageError;
    if (options.ParamFile.isEmpty())
        return usage(QStringLiteral("fichier paramètre manquant (--render FICHIER.qbx)"));
    if (options.OutputFile.isEmpty())
        return usage(QStringLiteral("fichier de sortie manquant (--output IMAGE)"));
    // A dash has no extension to derive a format from, so options.Format stays at its default
    // unless --format was given. This test has to come before the extension test, which would
    // refuse the name.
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
    // Called for single images as well as for sequences, once the parameter file, the output and
    // the image format have been settled. It writes its own message.
    if (!CheckSequenceOptions(options, error))
        return RenderUsageError;
    // These checks compare the tile with the format, the scan mode and the image size, so they
    // have to wait for the final values: the format may come from the extension, and --size may be
    // typed after --tile.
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
        // With more rows than lines, or more columns than pixels across, some tiles would have
        // nothing to compute. For example, 500 bands do not fit an image 360 pixels high, while
        // 360 bands of one line each do. The message keeps only what follows the slash, the
        // division itself, since the number of the tile is not at fault.
        if (options.Tile.Rows > options.Height || options.Tile.Cols > options.Width)
            return usage(QStringLiteral("découpage %1 trop fin pour une image de %2 x %3 pixels")
                             .arg(TilePartText(options.Tile).section(QLatin1Char('/'), 1))
                             .arg(options.Width)
                             .arg(options.Height));
    }
    return RenderOk;
}

// The ranges and defaults quoted in this text are literals: the 256 threads, for instance, repeat
// MaxRenderThreads, and both must change together. The single arg() call fills %1 with the default
// thread count of the machine it runs on. It replaces only the lowest-numbered marker, so the "%d"
// and "%05d" that illustrate numbered file names come out as written.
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
               "                         calcul, codage et écriture de l'image ; sur plusieurs\n"
               "                         threads, un PNG est codé en partie pendant le calcul,\n"
               "                         qui compte ce codage)\n"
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

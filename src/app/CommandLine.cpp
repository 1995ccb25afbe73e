/*
 * Turns the program's arguments into a TCommandLine and carries out the kinds that need no window.
 * ReadCommandLine decodes the arguments for ParseCommandLine, which first looks for a version,
 * help or render request among the options and only then walks the arguments one by one for the
 * explorer. RunWindowlessCommand takes the result and tries the text commands before the render
 * command. A status of -1 means that nothing was run here and the explorer is to start.
 */
#include "app/CommandLine.h"

#include "app/RenderCommand.h"
#include "base/AppInfo.h"

#include <cstdio>

namespace {
const QString NewWindowOption = QStringLiteral("--new-window");

// Qt's own options, which the application object takes out of the command line: they are
// neither files nor unknown. The first ones take a value.
const QStringList QtValuedOptions = {
    QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
    QStringLiteral("-display"),         QStringLiteral("-geometry"),
    QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
    QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
};
const QStringList QtFlagOptions = {QStringLiteral("-reverse")};

bool IsHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

void Write(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}
} // namespace

// The first match wins, in the order version, help, render: "--help --version" gives the version,
// and an unknown option beside either of them goes unreported.
TCommandLine ParseCommandLine(const QStringList& args)
{
    TCommandLine line;
    // The options before "--"; what follows it is files whatever their names.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    // Cutting at "--" keeps file names from being read as requests: for "-- --help" the options
    // are empty and "--help" ends up in Files.
    const QStringList options = end < 0 ? args : args.mid(0, end);
    if (options.contains(QStringLiteral("--version"))) {
        line.Kind = ckVersion;
        return line;
    }
    if (std::any_of(options.begin(), options.end(), IsHelp)) {
        line.Kind = ckHelp;
        return line;
    }
    if (IsRenderInvocation(options)) {
        line.Kind = ckRender;
        return line;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Without a "--" end is -1, which i never equals, so the loop runs through all the
        // arguments.
        if (i == end) {
            line.Files << args.mid(i + 1);
            break;
        }
        if (arg == NewWindowOption) {
            line.NewWindow = true;
        } else if (QtValuedOptions.contains(arg)) {
            // The value has to come before "--": in "-style -- a.qbx" end is 1, so at i = 0 the
            // option counts as having none.
            if (i + 1 >= args.size() || i + 1 == end) {
                line.Kind = ckUsageError;
                line.Error = QStringLiteral("l'option %1 attend une valeur").arg(arg);
                return line;
            }
            // Steps over the value, which would otherwise be taken for a file: "-style fusion
            // a.qbx" leaves only a.qbx.
            ++i;
        } else if (QtFlagOptions.contains(arg)) {
            continue;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            line.Kind = ckUsageError;
            line.Error = QStringLiteral("option inconnue : %1").arg(arg);
            return line;
        } else {
            // A lone "-" lands here as well, since the option test asks for more than one
            // character.
            line.Files << arg;
        }
    }
    return line;
}

QString FullHelpText()
{
    return QStringLiteral(
               "Utilisation : quorbit [--new-window] [FICHIER.qbx...]\n"
               "\n"
               "Ouvre l'explorateur de l'ensemble de Mandelbrot, sur chaque fichier paramètre donné.\n"
               "Un seul explorateur tourne par utilisateur et par écran : si un explorateur est déjà\n"
               "ouvert, les fichiers lui sont confiés (sa fenêtre passe au premier plan) et la commande\n"
               "se termine aussitôt.\n"
               "\n"
               "Options de l'explorateur :\n"
               "  --new-window           ouvre un explorateur distinct, même si un autre est ouvert\n"
               "  --                     la suite de la ligne ne contient que des noms de fichiers\n"
               "  --version              affiche le nom, la version et la licence du programme\n"
               "  -h, --help             affiche cette aide\n"
               "\n"
               "Les préférences (quorbit.ini) sont dans $XDG_CONFIG_HOME/quorbit (par défaut\n"
               "~/.config/quorbit), les palettes enregistrées dans $XDG_DATA_HOME/quorbit/palettes (par\n"
               "défaut ~/.local/share/quorbit/palettes) ; la variable QUORBIT_HOME désigne un autre\n"
               "dossier pour tous les deux.\n"
               "\n"
               "Commande de rendu\n"
               "-----------------\n"
               "\n") +
           RenderHelpText();
}

int RunTextCommand(const TCommandLine& line)
{
    switch (line.Kind) {
    case ckVersion:
        Write(stdout, VersionText());
        return 0;
    case ckHelp:
        Write(stdout, FullHelpText());
        return 0;
    case ckUsageError:
        // line.Error carries neither prefix nor line end, so both are added here. Standard error
        // keeps the message out of piped output.
        Write(stderr, QStringLiteral("quorbit: ") + line.Error + QLatin1Char('\n') + UsageText());
        return CommandUsageStatus;
    case ckExplorer:
    case ckRender:
        break;
    }
    // Negative, so it cannot be mistaken for the exit statuses returned above, 0 and
    // CommandUsageStatus.
    return -1;
}

TCommandLine ReadCommandLine(int argc, char** argv)
{
    QStringList rawArguments;
    // Starts at 1 to leave out the program name; with no arguments the list is empty and parsing
    // gives ckExplorer.
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    return ParseCommandLine(rawArguments);
}

int RunWindowlessCommand(const TCommandLine& line, int argc, char** argv)
{
    if (const int status = RunTextCommand(line); status >= 0)
        return status;
    // The render command gets the raw arguments because ParseCommandLine returns at ckRender
    // without having read any option or file into line.
    return line.Kind == ckRender ? RunRenderCommand(argc, argv) : -1;
}

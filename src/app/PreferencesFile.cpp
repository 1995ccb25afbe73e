/*
 * Moves the user's settings between an ini file and the program's Pref variables, plus two values
 * that the caller holds in a TFramePreferences. Loading passes the current variable as the default
 * of most keys, so that a missing key changes nothing, and checks numbers that become enumeration
 * values before casting them. Saving sets the keys on a TIniFile opened on the same path and ends
 * with UpdateFile, whose result is handed to the caller. The last folder has its own writer, so
 * that it can be stored without the other settings.
 */
#include "app/PreferencesFile.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/Prefs.h"

#include <QFileInfo>
#include <cmath>

namespace {
// These names, and the key literals repeated in LoadPreferences and SavePreferences, are the
// file's format. A changed spelling, accents included, makes the values in users' existing files
// go unread.
const QString Calcul = QStringLiteral("Calcul");
const QString Couleurs = QStringLiteral("Images/Couleurs");
const QString Application = QStringLiteral("Application");

// Read by LoadPreferences but written by WriteLastFolder, not by SavePreferences.
const QString LastFolderKey = QStringLiteral("Dernier dossier");
const QString Exploring = QStringLiteral("Exploration");
const QString KeyZoomWithoutConfirm = QStringLiteral("Zoomer sans confirmation");
const QString KeyRecomputeOnResize = QStringLiteral("Recalculer à chaque changement de taille");
const QString KeyWheelNotches = QStringLiteral("Crans de molette par zoom 2x");

// Three keys hold one setting. The time-left key is written but not read, since loading takes time
// left when neither of the other two is set.
const QString KeyShowSteps = QStringLiteral("Montrer Passages");
const QString KeyShowTimeLeft = QStringLiteral("Montrer temps restant");
const QString KeyShowPercent = QStringLiteral("Montrer pourcentage");

// The refresh interval as the file holds it: a real number of days. Text that is not a real,
// or a value a double cannot hold, keeps the current interval.
double ReadRefreshInterval(const TIniFile& ini, double current)
{
    // The default is handed over as text, so a missing key goes through the same parsing as a
    // stored value.
    const QString text =
        ini.ReadString(Calcul, QStringLiteral("Rafraichissement"), NumberText::FormatGeneral15(current));
    const std::optional<long double> value = NumberText::ParseGeneral(text);
    if (!value)
        return current;
    // The check comes after the narrowing because a long double may be finite and still too large:
    // where it is the wider type, 1e400 fits it but becomes infinite as a double.
    const double days = static_cast<double>(*value);
    return std::isfinite(days) ? days : current;
}
} // namespace

// The name is joined with no separator between, so AppDir() must end with one.
QString PreferencesFileName()
{
    return AppDir() + QStringLiteral("quorbit.ini");
}

// The variables are set one after the other as their keys are read, with no rollback. The frame's
// two fields change only on an acceptable value, so the caller must have given them valid values
// beforehand.
void LoadPreferences(const QString& iniPath, TFramePreferences& frame, QString* readError)
{
    const TIniFile ini(iniPath);
    if (readError)
        *readError = ini.ReadError();

    PrefAutoCompute = ini.ReadBool(Calcul, QStringLiteral("Calcul Auto"), PrefAutoCompute);
    PrefNormalize = true;
    if (ini.ReadBool(Calcul, KeyShowPercent, false))
        PrefProgressDisplay = pdPercent;
    else if (ini.ReadBool(Calcul, KeyShowSteps, false))
        PrefProgressDisplay = pdSteps;
    else
        PrefProgressDisplay = pdTimeLeft;

    // A missing key counts as 0 here, not as the frame's current mode. The range is checked first
    // because the cast would turn a stray number into a TScanMode that has no name.
    const std::int32_t scan = ini.ReadInteger(Calcul, QStringLiteral("Balayage"), 0);
    if (scan >= smDefault && scan <= smProgressive)
        frame.DefaultScanMode = static_cast<TScanMode>(scan);

    // Must be read before the mode below, which is looked up only when the choice is manual; with
    // the automatic choice on, the frame's arithmetic stays as it was.
    PrefAutoArithmetic =
        ini.ReadBool(Calcul, QStringLiteral("Choix automatique du mode de calcul"), PrefAutoArithmetic);
    if (!PrefAutoArithmetic) {
        const std::int32_t mode = ini.ReadInteger(Calcul, QStringLiteral("Mode de calcul"), 0);
        // Perturbation is tested by itself because it is not part of the run arFloat80..arFixed16;
        // other numbers are ignored.
        if ((mode >= arFloat80 && mode <= arFixed16) || mode == arPerturbation)
            frame.DefaultArithmetic = static_cast<TArithmetic>(mode);
    }

    PrefRefreshInterval = ReadRefreshInterval(ini, PrefRefreshInterval.load());

    PrefProcessMessages = ini.ReadBool(Calcul, QStringLiteral("ProcessMessages"), PrefProcessMessages);
    PrefProgressiveLimit = ini.ReadBool(Calcul, QStringLiteral("Limite progressive"), PrefProgressiveLimit);
    PrefLimitSteps = ini.ReadInteger(Calcul, QStringLiteral("Etapes limite"), PrefLimitSteps);
    PrefBeep = ini.ReadBool(Calcul, QStringLiteral("Beep"), PrefBeep);
    PrefShowStatistics = ini.ReadBool(Calcul, QStringLiteral("Montrer statistiques"), PrefShowStatistics);
    // Kept absolute, so that a start from another folder finds the same file.
    PrefDefaultsFile =
        AppPaths::ResolveStoredFile(ini.ReadString(Calcul, QStringLiteral("Defaut"), PrefDefaultsFile));

    // Only the low 8 bits are kept, so the value fits its byte: 300 becomes 44 and -1 becomes 255.
    PrefColorBarWidth = static_cast<std::uint8_t>(
        ini.ReadInteger(Couleurs, QStringLiteral("Largeur barres-couleur"), PrefColorBarWidth) & 0xFF);
    PrefShowRGB = ini.ReadBool(Couleurs, QStringLiteral("Montrer RGB"), PrefShowRGB);
    PrefShowColorIndex = ini.ReadBool(Couleurs, QStringLiteral("Montrer index couleur"), PrefShowColorIndex);
    PrefShowNothing = ini.ReadBool(Couleurs, QStringLiteral("Ne rien montrer"), PrefShowNothing);
    PrefHistorySize = ini.ReadInteger(Couleurs, QStringLiteral("Taille Historique"), PrefHistorySize);
    PrefRefreshPalette = ini.ReadBool(Couleurs, QStringLiteral("Rafraîchir palette"), PrefRefreshPalette);

    PrefWindowWidth = ini.ReadInteger(Application, QStringLiteral("Largeur"), PrefWindowWidth);
    PrefWindowHeight = ini.ReadInteger(Application, QStringLiteral("Hauteur"), PrefWindowHeight);
    PrefShowHints = ini.ReadBool(Application, QStringLiteral("Montrer infobulles"), PrefShowHints);
    PrefLastFolder = ini.ReadString(Application, LastFolderKey, PrefLastFolder);

    PrefZoomWithoutConfirm = ini.ReadBool(Exploring, KeyZoomWithoutConfirm, PrefZoomWithoutConfirm);
    // A file from before this key keeps the old behaviour (the picture is stretched); without
    // any file (a new user) the default stands.
    const bool fileThere = QFileInfo(iniPath).isFile() && ini.ReadError().isEmpty();
    PrefRecomputeOnResize =
        ini.ReadBool(Exploring, KeyRecomputeOnResize, fileThere ? false : PrefRecomputeOnResize);
    // The same bounds as the dialog's WheelNotchesSpin, so an accepted value can be shown there
    // unchanged.
    const std::int32_t notches = ini.ReadInteger(Exploring, KeyWheelNotches, PrefWheelNotchesPerDoubling);
    if (notches >= 1 && notches <= 20)
        PrefWheelNotchesPerDoubling = notches;
}

// Opens the file afresh and sets this single key, so preferences changed during the session but
// not saved stay out of the file.
bool WriteLastFolder(const QString& iniPath)
{
    TIniFile ini(iniPath);
    // A file that cannot be read is not written over.
    if (!ini.ReadError().isEmpty())
        return false;
    ini.WriteString(Application, LastFolderKey, PrefLastFolder);
    return ini.UpdateFile();
}

bool SavePreferences(const QString& iniPath, const TFramePreferences& frame)
{
    TIniFile ini(iniPath);

    ini.WriteBool(Calcul, QStringLiteral("Calcul Auto"), PrefAutoCompute);
    ini.WriteBool(Calcul, QStringLiteral("Normaliser"), PrefNormalize);
    switch (PrefProgressDisplay.load()) {
    case pdSteps:
        ini.WriteBool(Calcul, KeyShowSteps, true);
        break;
    case pdTimeLeft:
        ini.WriteBool(Calcul, KeyShowTimeLeft, true);
        break;
    case pdPercent:
        ini.WriteBool(Calcul, KeyShowPercent, true);
        break;
    }
    ini.WriteInteger(Calcul, QStringLiteral("Balayage"), frame.DefaultScanMode);
    // The number stored is the TArithmetic value, not the position in the dialog's list. It is
    // written even when the automatic choice is on, although LoadPreferences then ignores it.
    ini.WriteInteger(Calcul, QStringLiteral("Mode de calcul"), frame.DefaultArithmetic);
    ini.WriteBool(Calcul, QStringLiteral("Choix automatique du mode de calcul"), PrefAutoArithmetic);
    // Stored in days, as ReadRefreshInterval expects: an interval of 500 ms is about 5.787E-6.
    ini.WriteString(Calcul, QStringLiteral("Rafraichissement"),
                    NumberText::FormatGeneral15(PrefRefreshInterval.load()));
    ini.WriteInteger(Calcul, QStringLiteral("Passages"), PrefPasses);
    ini.WriteBool(Calcul, QStringLiteral("ProcessMessages"), PrefProcessMessages);
    ini.WriteBool(Calcul, QStringLiteral("Limite progressive"), PrefProgressiveLimit);
    ini.WriteInteger(Calcul, QStringLiteral("Etapes limite"), PrefLimitSteps);
    ini.WriteBool(Calcul, QStringLiteral("Beep"), PrefBeep);
    ini.WriteBool(Calcul, QStringLiteral("Montrer statistiques"), PrefShowStatistics);
    ini.WriteString(Calcul, QStringLiteral("Defaut"), PrefDefaultsFile);

    ini.WriteInteger(Couleurs, QStringLiteral("Largeur barres-couleur"), PrefColorBarWidth);
    ini.WriteBool(Couleurs, QStringLiteral("Montrer RGB"), PrefShowRGB);
    ini.WriteBool(Couleurs, QStringLiteral("Montrer index couleur"), PrefShowColorIndex);
    ini.WriteBool(Couleurs, QStringLiteral("Ne rien montrer"), PrefShowNothing);
    ini.WriteInteger(Couleurs, QStringLiteral("Taille Historique"), PrefHistorySize);
    ini.WriteBool(Couleurs, QStringLiteral("Rafraîchir palette"), PrefRefreshPalette);

    ini.WriteInteger(Application, QStringLiteral("Largeur"), PrefWindowWidth);
    ini.WriteInteger(Application, QStringLiteral("Hauteur"), PrefWindowHeight);
    ini.WriteBool(Application, QStringLiteral("Montrer infobulles"), PrefShowHints);

    ini.WriteBool(Exploring, KeyZoomWithoutConfirm, PrefZoomWithoutConfirm);
    ini.WriteBool(Exploring, KeyRecomputeOnResize, PrefRecomputeOnResize);
    ini.WriteInteger(Exploring, KeyWheelNotches, PrefWheelNotchesPerDoubling);

    // The results of the writes above are not looked at; this is the one place where a failure
    // shows.
    return ini.UpdateFile();
}

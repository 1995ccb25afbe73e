#pragma once
// The preferences file quorbit.ini: sections "Calcul", "Images/Couleurs" and "Application"
// (the recent-files list keeps its own section "Recent" in the same file).
//
// Reading takes each variable's current value as its default, with these exceptions:
//  - the progress display is pdPercent when "Montrer pourcentage" is 1, else pdSteps when
//    "Montrer Passages" is 1, else pdTimeLeft (so a file without these keys gives pdTimeLeft);
//  - "Normaliser" and "Passages" are written but never read; PrefNormalize becomes true;
//  - "Balayage" (default 0) and "Mode de calcul" (default 0, read only when the automatic
//    arithmetic choice is off) change the frame's values only when they are in range;
//  - a "Rafraichissement" that is not a real number keeps the current refresh interval;
//  - the default view "Defaut" is made absolute (AppPaths::ResolveStoredFile);
//  - section "Exploration": "Zoomer sans confirmation", "Recalculer à chaque changement de
//    taille" (read as 0 from a file that lacks it: a user's file from before keeps the stretched
//    picture; without a file the default, on, stands) and "Crans de molette par zoom 2x" (1..20,
//    another value keeps the current one).
// Writing replaces the keys already in the file in place, appends new ones, keeps every other
// line, and writes one progress-display key only, with 1 (the two others keep what they held).
#include "engine/EngineTypes.h"

#include <QString>

// The two preferences the frame holds as its own fields.
struct TFramePreferences {
    TScanMode DefaultScanMode = smDefault;
    TArithmetic DefaultArithmetic = arFloat80;
};

// AppDir() + "quorbit.ini".
QString PreferencesFileName();

// Reads the file into the preference variables and the frame's values. A missing file leaves
// the defaults (except the progress display, as above), and so does a file that is there but
// cannot be read, whose reason goes into *readError (French; empty otherwise).
void LoadPreferences(const QString& iniPath, TFramePreferences& frame, QString* readError = nullptr);

// The folder the file dialogs last used ("Application", "Dernier dossier"), written whenever the
// program closes (read with the rest). False when the file cannot be read or written.
bool WriteLastFolder(const QString& iniPath);

// Writes the preference variables and the frame's values into the file. False when the file
// cannot be written; it is then unchanged on disk.
bool SavePreferences(const QString& iniPath, const TFramePreferences& frame);

#pragma once
// Where the program keeps its settings and finds its data, as a Linux desktop program does:
//  - settings (quorbit.ini: preferences, recent files, window place): $QUORBIT_HOME when set;
//    else the program's folder when a quorbit.ini is there already (a portable copy); else
//    $XDG_CONFIG_HOME/quorbit (~/.config/quorbit by default);
//  - palettes stored from the palette editor: $QUORBIT_HOME, or the program's folder of a
//    portable copy; else $XDG_DATA_HOME/quorbit/palettes (~/.local/share/quorbit/palettes);
//  - the installed data (default view Quorbit.qbx, palettes/, examples/): share/quorbit
//    beside the program's bin folder, wherever the prefix is.
// Every folder is given with a trailing separator.
#include <QString>
#include <QStringList>

namespace AppPaths {

// The folder of the executable ("" without an application object).
QString ProgramDir();
// Makes ProgramDir() answer dir instead ("" goes back to the executable's): lets the tests lay
// out a program's folder and its installed tree where they like.
void SetProgramDirOverride(const QString& dir);

// The settings folder by the rules above, created when missing.
QString SettingsDir();
// The folder palettes are stored into (not created here).
QString PaletteStoreDir();

// <prefix>/share/quorbit/ of the installed program, "" when the program does not run from an
// installed tree.
QString InstalledDataDir();

// A file name as the preferences hold it (the default view, a recent file), made absolute:
// an absolute name as it is; a relative one is looked for in the program's folder, then in the
// installed data folder, then in the current folder, and the first that holds it is taken.
// When none does, the name is taken in the installed data folder (or the program's folder
// when the program is not installed), so that a message names a real place. "" stays "".
QString ResolveStoredFile(const QString& name);

} // namespace AppPaths

/*
 * Works out the program's folders afresh on each call from QUORBIT_HOME, the presence of
 * quorbit.ini beside the executable and the XDG locations. Folders pass through WithSeparator, so
 * callers append a file name by plain concatenation and test for an empty string to learn that
 * there is no folder. The one piece of state is gProgramDirOverride, which ProgramDir consults
 * first and which therefore also moves the portable check and the installed data folder.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString IniName = QStringLiteral("quorbit.ini");

QString WithSeparator(const QString& dir)
{
    // Empty means "no folder" to the callers, so it must not gain a slash and turn into the root.
    if (dir.isEmpty())
        return dir;
    QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // cleanPath strips a trailing slash except from the root, which is why the slash is added
    // conditionally.
    if (!clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

QString HomeOverride()
{
    return qEnvironmentVariable("QUORBIT_HOME");
}

bool IsPortable()
{
    const QString program = AppPaths::ProgramDir();
    return !program.isEmpty() && QFileInfo(program + IniName).isFile();
}

// $XDG_..._HOME/quorbit, or ~/<fallback>/quorbit when the variable is unset or not absolute.
QString XdgFolder(QStandardPaths::StandardLocation location, const char* fallback)
{
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    return WithSeparator(base + QStringLiteral("/quorbit"));
}
} // namespace

namespace AppPaths {

namespace {
QString gProgramDirOverride;
} // namespace

void SetProgramDirOverride(const QString& dir)
{
    // An empty dir stays empty here, which is what removes the override.
    gProgramDirOverride = WithSeparator(dir);
}

QString ProgramDir()
{
    if (!gProgramDirOverride.isEmpty())
        return gProgramDirOverride;
    return QCoreApplication::instance() ? WithSeparator(QCoreApplication::applicationDirPath()) : QString();
}

QString SettingsDir()
{
    QString dir;
    const QString home = HomeOverride();
    if (!home.isEmpty())
        dir = WithSeparator(home);
    else if (IsPortable())
        dir = ProgramDir();
    else
        dir = XdgFolder(QStandardPaths::GenericConfigLocation, ".config");
    QDir().mkpath(dir);
    return dir;
}

QString PaletteStoreDir()
{
    const QString home = HomeOverride();
    if (!home.isEmpty())
        return WithSeparator(home);
    if (IsPortable())
        return ProgramDir();
    return XdgFolder(QStandardPaths::GenericDataLocation, ".local/share") + QStringLiteral("palettes/");
}

QString InstalledDataDir()
{
    const QString program = ProgramDir();
    if (program.isEmpty())
        return {};
    // ProgramDir ends with a slash: "/usr/bin/" gives "/usr/bin/../share/quorbit", cleaned to
    // "/usr/share/quorbit/".
    const QString data = WithSeparator(program + QStringLiteral("../share/quorbit"));
    return QFileInfo(data).isDir() ? data : QString();
}

QString ResolveStoredFile(const QString& name)
{
    if (name.isEmpty())
        return name;
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    QStringList places;
    for (const QString& dir : {ProgramDir(), InstalledDataDir(), WithSeparator(QDir::currentPath())}) {
        if (!dir.isEmpty())
            places << QDir::cleanPath(dir + name);
    }
    for (const QString& place : std::as_const(places)) {
        if (QFileInfo::exists(place))
            return place;
    }
    const QString data = InstalledDataDir();
    if (!data.isEmpty())
        return QDir::cleanPath(data + name);
    // The first place is the program's folder when it is known, else the current folder; the
    // default covers an empty list.
    return places.value(0, QFileInfo(name).absoluteFilePath());
}

} // namespace AppPaths

/*
 * Stores a window's normal rectangle and maximised flag in an ini section, reads them back, and
 * fits a rectangle into an area. The reader returns a geometry only once its checks pass, so a
 * caller can fall back on its own placement.
 */
#include "app/FrameGeometry.h"

#include "base/IniFile.h"

#include <QSize>
#include <algorithm>

using namespace FrameGeometryKeys;

std::optional<TFrameGeometry> ReadFrameGeometry(const QString& iniPath)
{
    const TIniFile ini(iniPath);
    for (const QString& key : {Left, Top, Width, Height}) {
        if (!ini.ValueExists(Section, key))
            return std::nullopt;
    }
    TFrameGeometry geometry;
    geometry.Normal = QRect(ini.ReadInteger(Section, Left, 0), ini.ReadInteger(Section, Top, 0),
                            ini.ReadInteger(Section, Width, 0), ini.ReadInteger(Section, Height, 0));
    if (geometry.Normal.width() <= 0 || geometry.Normal.height() <= 0)
        return std::nullopt;
    geometry.Maximized = ini.ReadBool(Section, Maximized, false);
    return geometry;
}

bool WriteFrameGeometry(const QString& iniPath, const TFrameGeometry& geometry)
{
    TIniFile ini(iniPath);
    ini.WriteInteger(Section, Left, geometry.Normal.x());
    ini.WriteInteger(Section, Top, geometry.Normal.y());
    ini.WriteInteger(Section, Width, geometry.Normal.width());
    ini.WriteInteger(Section, Height, geometry.Normal.height());
    ini.WriteBool(Section, Maximized, geometry.Maximized);
    return ini.UpdateFile();
}

QRect FitInside(const QRect& wanted, const QRect& area)
{
    // Shrinking first keeps each clamp's upper bound at or above its lower one, as std::clamp
    // requires. In an area 1000 wide starting at 0, a rectangle 400 wide at 800 moves to 600.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
    return r;
}

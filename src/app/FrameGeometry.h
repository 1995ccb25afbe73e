#pragma once
// The frame's place on the screen, kept between runs in the preferences file quorbit.ini, in
// its own section "Fenêtre principale": "Gauche", "Haut", "Largeur", "Hauteur" (the frame's
// normal geometry, without the window manager's decorations) and "Agrandie" (1 when the frame
// was maximised). The frame writes them when it closes, whatever "Sauver en quittant" says, as
// it does for the recent files.
#include <QRect>
#include <QString>
#include <optional>

struct TFrameGeometry {
    QRect Normal; // where the frame is when it is neither maximised nor minimised
    bool Maximized = false;
    bool operator==(const TFrameGeometry&) const = default;
};

namespace FrameGeometryKeys {
inline const QString Section = QStringLiteral("Fenêtre principale");
inline const QString Left = QStringLiteral("Gauche");
inline const QString Top = QStringLiteral("Haut");
inline const QString Width = QStringLiteral("Largeur");
inline const QString Height = QStringLiteral("Hauteur");
inline const QString Maximized = QStringLiteral("Agrandie");
} // namespace FrameGeometryKeys

// The geometry the file holds; nullopt when it holds none, or no usable size (the four numbers
// must all be there and the size positive).
std::optional<TFrameGeometry> ReadFrameGeometry(const QString& iniPath);

// Writes the geometry into its section, keeping every other line of the file. False when the
// file cannot be written.
bool WriteFrameGeometry(const QString& iniPath, const TFrameGeometry& geometry);

// The rectangle moved, and shrunk when it is larger, so that it lies inside the area.
QRect FitInside(const QRect& wanted, const QRect& area);

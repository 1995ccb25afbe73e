#pragma once
// The program's own icon: the silhouette of the Mandelbrot set (main cardioid, the period-2
// disc, the two period-3 bulbs, the small disc and the antenna on the real axis), black with
// an orange glow, on a rounded square of deep blue. One geometry serves the pictures drawn at
// run time (window icon) and the icon files installed for the desktop (PNG at the usual sizes
// and a scalable SVG).
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// The sizes installed for the desktop (hicolor theme), in pixels.
QList<int> AppIconSizes();

// The icon drawn at size x size pixels, transparent around the rounded square.
QImage RenderAppIcon(int size);

// The icon at every installed size.
QIcon AppIcon();

// The same picture as SVG text (viewBox 0 0 256 256).
QString AppIconSvg();

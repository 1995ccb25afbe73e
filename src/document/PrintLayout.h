#pragma once
// The arithmetic of the page setup and of printing, without any window: the page in
// miniature, the miniature image, the "Maximum" scale, centring, and where the image lands on
// the printed page. Page sizes are in printer pixels (the printable area), positions on the
// miniature page in miniature pixels.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

struct TPagePreview {
    double RatioX = 0, RatioY = 0; // miniature pixels per printer pixel across and down
    double PreviewRatio = 0;       // the smaller of the two
    QRect PagePanel;               // the miniature page inside the bounding panel
};

// The miniature page fitted into a bounding panel (less 5 pixels on each side) and centred in it.
TPagePreview LayoutPage(QSize boundPanel, QSize page);

// Miniature pixels per image pixel at a scale in percent.
double PreviewScale(int scalePercent, double previewRatio);

// The size of the miniature image (one pixel less than the scaled size, at least 1 x 1).
QSize PreviewImageSize(QSize image, double previewScale);

// The scale in percent at which the image fills 95 % of the page in its limiting direction.
int MaximumScale(QSize page, QSize image);

// The offset that centres inner in outer (integer division, toward zero).
int CenteredOffset(int outer, int inner);

// The place on the page, in printer pixels, of the miniature image's top-left corner.
QPoint PrintOffset(QPoint miniaturePosition, double previewRatio);

// Where the image is stretched on the printed page: its own size times the scale (printer
// pixels per image pixel), at the offset.
QRect PrintTargetRect(QSize image, double printScale, QPoint offset);

// The print job's title: "Quorbit: Bitmap " + width + "*" + height + ".".
QString PrintJobTitle(QSize image);

// Rounding to the nearest integer, halves to even.
int RoundHalfEven(double value);

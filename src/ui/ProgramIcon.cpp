#include "ui/ProgramIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int IconIterations = 64;

// Escape count of c = (x, y), IconIterations when the orbit stays bounded.
int EscapeCount(double x, double y)
{
    double zx = 0, zy = 0;
    for (int n = 0; n < IconIterations; ++n) {
        const double xx = zx * zx, yy = zy * zy;
        if (xx + yy > 4.0)
            return n;
        zy = 2 * zx * zy + y;
        zx = xx - yy + x;
    }
    return IconIterations;
}

// Deep blue far from the set, light cyan near its edge, black inside.
QColor CountColor(int count)
{
    if (count >= IconIterations)
        return QColor(0, 0, 0);
    const double t = std::sqrt(double(count) / IconIterations);
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(10, 200), mix(25, 235), mix(110, 255));
}
} // namespace

QImage ProgramIconImage(int size)
{
    size = std::max(size, 1);
    // The set from -2.1 to 0.7 on the real axis, centred on the imaginary one; the small sizes
    // take 3 x 3 samples a pixel so that they still show its outline.
    const int samples = size >= 128 ? 1 : size >= 48 ? 2 : 3;
    const double left = -2.1, width = 2.8;
    const double step = width / (size * samples);
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = left + (px * samples + sx + 0.5) * step;
                    const double y = width / 2 - (py * samples + sy + 0.5) * step;
                    const QColor c = CountColor(EscapeCount(x, y));
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                }
            }
            const int n = samples * samples;
            picture.setPixel(px, py, qRgb(r / n, g / n, b / n));
        }
    }

    // The rounded square: the picture clipped to it, with a thin dark rim.
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = size * 0.18;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), radius, radius);
    p.setClipPath(shape);
    p.drawImage(0, 0, picture);
    p.setClipping(false);
    p.setPen(QPen(QColor(5, 10, 50), std::max(1.0, size / 32.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.end();
    return icon;
}

QIcon ProgramIcon()
{
    // The pictures are drawn once; the icon is made afresh (pixmaps need the application).
    static const std::vector<QImage> pictures = [] {
        std::vector<QImage> all;
        for (int size : ProgramIconSizes)
            all.push_back(ProgramIconImage(size));
        return all;
    }();
    QIcon icon;
    for (const QImage& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
}

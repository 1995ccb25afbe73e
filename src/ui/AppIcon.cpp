/*
 * Builds one picture in two forms: pixels painted with QPainter and SVG text. Both take their
 * shapes from Cardioid, Discs and Antenna, mapped by ToIcon to a square of 256 units, and their
 * colours from the same constants. Both also paint in the same order: background, glow strokes,
 * antenna, filled set. The order and the line widths are written out in RenderAppIcon and again in
 * AppIconSvg, so a change to one needs the same change in the other.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <vector>

namespace {
// The icon is laid out on a 256-unit square. Plane point (x, y) -> icon (X, Y).
constexpr double Units = 256.0;
// With this scale and centre the set spans from x = 24.8 (plane -2, the tip of the antenna) to
// about 229 (plane 0.375, the right side of the cardioid), which leaves room for the glow inside
// the square.
constexpr double PlaneScale = 86.0;   // icon units per plane unit
constexpr double PlaneCenterX = -0.80; // plane x at the middle of the icon
constexpr double Corner = 46.0;        // radius of the rounded square
constexpr double Margin = 8.0;

// Y is flipped because icon coordinates grow downwards. Plane (-1, 0) becomes (128 - 0.2 * 86,
// 128) = (110.8, 128).
QPointF ToIcon(double x, double y)
{
    return QPointF(Units / 2 + (x - PlaneCenterX) * PlaneScale, Units / 2 - y * PlaneScale);
}

struct TDisc {
    double X, Y, R; // plane centre and radius
};

// The bulbs of the set, as discs of the plane.
const TDisc Discs[] = {
    {-1.0, 0.0, 0.25},          // period 2
    {-0.1226, 0.7449, 0.0950},  // period 3, above
    {-0.1226, -0.7449, 0.0950}, // period 3, below
    {-1.3107, 0.0, 0.0590},     // period 4 on the axis
    {0.2820, 0.5300, 0.0440},   // period 4, upper right
    {0.2820, -0.5300, 0.0440},  // period 4, lower right
};

// The main cardioid: c(t) = e^{it}/2 - e^{2it}/4.
std::vector<QPointF> Cardioid()
{
    std::vector<QPointF> points;
    constexpr int n = 120;
    // Starts at the cusp, plane (0.25, 0) or icon (218.3, 128). Point n would repeat point 0, so
    // the loop stops before it and the users close the outline themselves.
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        points.push_back(ToIcon(std::cos(t) / 2 - std::cos(2 * t) / 4, std::sin(t) / 2 - std::sin(2 * t) / 4));
    }
    return points;
}

QPainterPath SetPath(bool withSmallParts)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const std::vector<QPointF> c = Cardioid();
    path.addPolygon(QPolygonF(QList<QPointF>(c.begin(), c.end())));
    path.closeSubpath();
    for (const TDisc& d : Discs) {
        // The limit keeps the discs of radius 0.25 and 0.0950 and drops those of 0.0590 and
        // 0.0440. At 16 pixels, where a pixel covers 16 units, a radius of 0.0440 is 3.8 units,
        // about a quarter of a pixel.
        if (!withSmallParts && d.R < 0.09)
            continue;
        const QPointF centre = ToIcon(d.X, d.Y);
        const double r = d.R * PlaneScale;
        path.addEllipse(centre, r, r);
    }
    return path;
}

// The antenna: the real axis from the small disc to -2.
QLineF Antenna()
{
    return QLineF(ToIcon(-2.0, 0.0), ToIcon(-1.3107, 0.0));
}

struct TGlow {
    double Width; // icon units
    QColor Color;
};
// The array order is the painting order in both outputs: the narrow, bright stroke must stay last
// or the wider ones would cover it.
const TGlow Glows[] = {
    {22.0, QColor(255, 110, 20, 70)},
    {12.0, QColor(255, 160, 40, 150)},
    {5.0, QColor(255, 225, 120, 230)},
};
const QColor SetColor(6, 8, 16);
const QColor BackInner(52, 104, 196);
const QColor BackOuter(10, 22, 60);
} // namespace

QList<int> AppIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QImage RenderAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone has undefined pixels, and the corners outside the rounded
    // square are never painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on everything is in icon units, whatever the size: at 64 pixels a unit is a
    // quarter of a pixel.
    p.scale(size / Units, size / Units);
    // True for 16, 22 and 24 of the installed sizes. These lose the margin, giving all their
    // pixels to the square, and the smallest discs.
    const bool small = size < 32;
    const double margin = small ? 0.0 : Margin;
    const QRectF square(margin, margin, Units - 2 * margin, Units - 2 * margin);
    QRadialGradient back(QPointF(Units * 0.42, Units * 0.45), Units * 0.62);
    back.setColorAt(0.0, BackInner);
    back.setColorAt(1.0, BackOuter);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(square, Corner, Corner);

    const QPainterPath set = SetPath(!small);
    // The glow: strokes of the outline, the widest first; the fill then covers their inner half.
    p.setBrush(Qt::NoBrush);
    // At 16 pixels the lower limit is 256 / 16 * 1.2 = 19.2 units, so the strokes become 22, 19.2
    // and 19.2 wide. From 32 pixels up the widths are used as listed.
    for (const TGlow& g : Glows) {
        // At small sizes a stroke keeps at least about a pixel.
        const double width = std::max(g.Width, small ? Units / size * 1.2 : 0.0);
        p.setPen(QPen(g.Color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(set);
        p.drawLine(Antenna());
    }
    // At least one pixel wide: 16 units at size 16 and 4 at size 64, while from 128 up the 3 units
    // hold.
    p.setPen(QPen(SetColor, std::max(3.0, Units / size), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(Antenna());
    p.setPen(Qt::NoPen);
    p.setBrush(SetColor);
    p.drawPath(set);
    p.end();
    return image;
}

// QPixmap needs a running QGuiApplication, so this cannot be called before one exists.
QIcon AppIcon()
{
    QIcon icon;
    for (int size : AppIconSizes())
        icon.addPixmap(QPixmap::fromImage(RenderAppIcon(size)));
    return icon;
}

QString AppIconSvg()
{
    // QString::number writes a decimal point in any locale, as SVG requires.
    auto num = [](double v) { return QString::number(v, 'f', 2); };
    QString shapes;
    {
        const std::vector<QPointF> c = Cardioid();
        QString d = QStringLiteral("M");
        for (size_t i = 0; i < c.size(); ++i)
            d += QStringLiteral(" %1,%2").arg(num(c[i].x()), num(c[i].y()));
        d += QStringLiteral(" Z");
        shapes += QStringLiteral("    <path d=\"%1\"/>\n").arg(d);
    }
    // The SVG takes all the discs, like the pictures of 32 pixels and more.
    for (const TDisc& disc : Discs) {
        const QPointF centre = ToIcon(disc.X, disc.Y);
        shapes += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>\n")
                      .arg(num(centre.x()), num(centre.y()), num(disc.R * PlaneScale));
    }
    const QLineF a = Antenna();
    const QString antenna = QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>")
                                .arg(num(a.x1()), num(a.y1()), num(a.x2()), num(a.y2()));
    // Leaves out the alpha, which the glow strokes pass separately as stroke-opacity: 70 of 255
    // becomes 0.27.
    auto rgb = [](const QColor& c) { return c.name(QColor::HexRgb); };
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
    svg += QStringLiteral("  <title>Quorbit</title>\n  <defs>\n");
    // In fractions of the rounded square (the gradient's default units).
    const double side = Units - 2 * Margin;
    // RenderAppIcon gives the gradient in icon units; here the centre is (107.52 - 8) / 240 = 0.41
    // across and 0.45 down, with a radius of 158.72 / 240 = 0.66.
    svg += QStringLiteral("    <radialGradient id=\"back\" cx=\"%1\" cy=\"%2\" r=\"%3\">\n")
               .arg(num((Units * 0.42 - Margin) / side), num((Units * 0.45 - Margin) / side), num(Units * 0.62 / side));
    svg += QStringLiteral("      <stop offset=\"0\" stop-color=\"%1\"/>\n      <stop offset=\"1\" "
                          "stop-color=\"%2\"/>\n    </radialGradient>\n")
               .arg(rgb(BackInner), rgb(BackOuter));
    // The group sets no fill or stroke of its own, so each use of it below can supply them.
    svg += QStringLiteral("    <g id=\"set\">\n") + shapes + QStringLiteral("    </g>\n  </defs>\n");
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%2\" rx=\"%3\" ry=\"%3\" "
                          "fill=\"url(#back)\"/>\n")
               .arg(num(Margin), num(Units - 2 * Margin), num(Corner));
    for (const TGlow& g : Glows) {
        svg += QStringLiteral("  <g fill=\"none\" stroke=\"%1\" stroke-opacity=\"%2\" stroke-width=\"%3\" "
                              "stroke-linejoin=\"round\" stroke-linecap=\"round\">"
                              "<use xlink:href=\"#set\"/>%4</g>\n")
                   .arg(rgb(g.Color), num(g.Color.alphaF()), num(g.Width), antenna);
    }
    svg += QStringLiteral("  <g stroke=\"%1\" stroke-width=\"3\" stroke-linecap=\"round\">%2</g>\n")
               .arg(rgb(SetColor), antenna);
    svg += QStringLiteral("  <use xlink:href=\"#set\" fill=\"%1\"/>\n").arg(rgb(SetColor));
    svg += QStringLiteral("</svg>\n");
    return svg;
}

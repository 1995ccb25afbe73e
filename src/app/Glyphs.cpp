/*
 * Paints small pictures with QPainter, so that one set of drawing code serves several pixel
 * densities. MakeGlyphIcon asks MakeGlyph for a pixmap at each ratio and gathers them in a QIcon;
 * MakeGlyph prepares a transparent pixmap and an antialiased painter, then passes the painter to
 * the function for that glyph. Those functions work in a 16 x 16 cell, and later shapes cover
 * earlier ones, so the order of drawing matters. The LED glyphs take another path: a strip of two
 * cells, which is cut apart for the icon's normal and disabled states.
 */
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace {

const QColor Outline(40, 40, 60);

// A transparent pixmap of width x height device-independent pixels at the given device pixel
// ratio. A painter on it draws in device-independent coordinates, so the same drawing code gives
// the 16 x 16 picture at ratio 1 and a sharper one with ratio times as many pixels otherwise.
QPixmap Blank(int width, int height, qreal ratio)
{
    // Rounding matters at fractional ratios: 16 units at 1.5 give 24 pixels, and at 1.25 give 20.
    QPixmap pixmap(qRound(width * ratio), qRound(height * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The main cardioid and the period-2 disc of the set, in a box of the painter's coordinates.
void DrawSetSilhouette(QPainter& p, const QRectF& box, const QColor& fill)
{
    // Plane window shown in the box: x in [-2.1, 0.55], y in [-1.33, 1.33].
    const double x0 = -2.1, x1 = 0.55, y1 = 1.33;
    // The plane's y axis points up and the painter's points down, hence y1 - y: the top of the
    // window, y = 1.33, lands on box.top().
    auto map = [&](double x, double y) {
        return QPointF(box.left() + (x - x0) / (x1 - x0) * box.width(),
                       box.top() + (y1 - y) / (2 * y1) * box.height());
    };
    QPainterPath path;
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        // The cardioid's boundary, traced by angle: t = 0 gives the cusp at (0.25, 0), and t = pi
        // gives (-0.75, 0), just where the disc of radius 0.25 around -1 touches it.
        const double x = 0.5 * std::cos(t) - 0.25 * std::cos(2 * t);
        const double y = 0.5 * std::sin(t) - 0.25 * std::sin(2 * t);
        if (i == 0)
            path.moveTo(map(x, y));
        else
            path.lineTo(map(x, y));
    }
    path.closeSubpath();
    const QPointF c = map(-1.0, 0.0);
    // The radius uses the horizontal scale alone, so the disc stays round even when the box
    // stretches x and y differently. In a box 14 wide it is 0.25 / 2.65 * 14, about 1.3 units.
    const double r = 0.25 / (x1 - x0) * box.width();
    path.addEllipse(c, r, r);
    const QPointF tip = map(-1.75, 0.0);
    path.addEllipse(tip, r * 0.3, r * 0.3);
    // With winding fill, overlapping shapes count as filled instead of cancelling out. It has to
    // be set before simplified(), which merges the shapes so that the pen follows the joint
    // outline and not the edges inside it.
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(fill.darker(160), 0.8));
    p.setBrush(fill);
    p.drawPath(path.simplified());
}

void DrawStar(QPainter& p, QPointF centre, double outer, double inner, const QColor& color)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the two radii. The first is at -90
        // degrees, which is straight up because y grows downwards, so the star stands on two
        // points.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        star << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setPen(QPen(color.darker(170), 0.7));
    p.setBrush(color);
    p.drawPolygon(star);
}

void DrawNewFractal(QPainter& p)
{
    DrawSetSilhouette(p, QRectF(0.5, 3.0, 14.0, 12.5), QColor(30, 60, 170));
    DrawStar(p, QPointF(12.0, 4.0), 4.0, 1.7, QColor(255, 215, 40));
}

void DrawOpen(QPainter& p)
{
    p.setPen(QPen(QColor(120, 85, 10), 1.0));
    p.setBrush(QColor(225, 180, 60));
    QPolygonF back;
    back << QPointF(1.5, 3.5) << QPointF(6.0, 3.5) << QPointF(7.5, 5.0) << QPointF(13.5, 5.0)
         << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(back);
    p.setBrush(QColor(250, 215, 100));
    QPolygonF flap;
    flap << QPointF(4.0, 8.0) << QPointF(15.5, 8.0) << QPointF(13.0, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(flap);
}

void DrawDisk(QPainter& p)
{
    QPolygonF body;
    body << QPointF(1.5, 1.5) << QPointF(12.5, 1.5) << QPointF(14.5, 3.5) << QPointF(14.5, 14.5)
         << QPointF(1.5, 14.5);
    p.setPen(QPen(QColor(20, 30, 80), 1.0));
    p.setBrush(QColor(50, 80, 170));
    p.drawPolygon(body);
    // shutter
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(4.5, 1.5, 6.5, 4.0));
    p.setBrush(QColor(50, 80, 170));
    p.drawRect(QRectF(8.5, 2.3, 1.5, 2.5));
}

void DrawSaveImage(QPainter& p)
{
    // The disk's lower half is left plain for a label, which has to be painted after it.
    DrawDisk(p);
    const QRectF label(3.5, 7.5, 9.0, 6.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 200, 250));
    p.drawRect(label);
    p.setBrush(QColor(60, 160, 60));
    QPolygonF hill;
    hill << QPointF(3.5, 13.5) << QPointF(6.5, 10.0) << QPointF(9.0, 12.0) << QPointF(10.5, 10.5)
         << QPointF(12.5, 13.5);
    p.drawPolygon(hill);
    p.setBrush(QColor(255, 220, 40));
    p.drawEllipse(QPointF(10.5, 9.3), 1.2, 1.2);
}

void DrawSaveParams(QPainter& p)
{
    DrawDisk(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 7.5, 9.0, 6.0));
    p.setPen(QPen(QColor(90, 90, 90), 1.0));
    // The middle line is shorter, to look like text. The exact comparison with 11.0 is sound
    // because y is copied from that same literal.
    for (double y : {9.0, 11.0, 13.0})
        p.drawLine(QPointF(4.5, y), QPointF(y == 11.0 ? 9.5 : 11.5, y));
}

void DrawArrow(QPainter& p, bool left)
{
    QPolygonF arrow;
    arrow << QPointF(1.5, 8.0) << QPointF(8.0, 1.5) << QPointF(8.0, 5.0) << QPointF(14.5, 5.0)
          << QPointF(14.5, 11.0) << QPointF(8.0, 11.0) << QPointF(8.0, 14.5);
    if (!left) {
        // Mirrors the arrow about the middle of the 16-unit cell: the tip at 1.5 goes to 14.5, and
        // the tail the other way. The gradient runs vertically, so both directions are shaded
        // alike.
        for (QPointF& pt : arrow)
            pt.setX(16.0 - pt.x());
    }
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, QColor(110, 210, 110));
    g.setColorAt(1, QColor(20, 120, 30));
    p.setPen(QPen(QColor(10, 70, 20), 1.0));
    p.setBrush(g);
    p.drawPolygon(arrow);
}

// One LED in a 16 x 16 cell.
void DrawLed(QPainter& p, QPointF offset, const QColor& lit, bool glowing)
{
    const QPointF c = offset + QPointF(8.0, 8.0);
    // The gradient's centre sits up and to the left of the lens's, which puts the highlight there
    // as if lit from that side.
    QRadialGradient g(c + QPointF(-2.0, -2.0), 7.0);
    if (glowing) {
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.25, lit.lighter(130));
        g.setColorAt(1, lit.darker(130));
    } else {
        g.setColorAt(0, lit.lighter(150));
        g.setColorAt(0.3, lit);
        g.setColorAt(1, lit.darker(220));
    }
    p.setPen(QPen(QColor(30, 30, 30), 1.0));
    p.setBrush(QColor(110, 110, 110));
    // The grey disc goes first; the smaller lens over it leaves a rim 1.5 units wide.
    p.drawEllipse(c, 7.0, 7.0);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 5.5, 5.5);
}

QPixmap LedStrip(bool on, qreal ratio)
{
    QPixmap pixmap = Blank(LedStripWidth, LedStripHeight, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (on)
        DrawLed(p, QPointF(0, 0), QColor(255, 40, 30), true);
    else
        DrawLed(p, QPointF(0, 0), QColor(60, 110, 60), false);
    // The second cell is the same grey lamp whether on is true or false; MakeGlyphIcon uses it for
    // the disabled state.
    DrawLed(p, QPointF(16, 0), QColor(170, 170, 170), false);
    return pixmap;
}

void DrawViewList(QPainter& p)
{
    // Drawn from back to front, so that the sheet at the top left (i = 0), with the darker
    // picture, covers the others. The rearmost starts at 6.5 and ends at 15.5, still inside the
    // cell.
    for (int i = 2; i >= 0; --i) {
        const QRectF r(1.5 + 2.5 * i, 1.5 + 2.5 * i, 9.0, 7.5);
        p.setPen(QPen(Outline, 1.0));
        p.setBrush(Qt::white);
        p.drawRect(r);
        DrawSetSilhouette(p, r.adjusted(1.0, 1.0, -1.0, -1.0),
                          i == 0 ? QColor(30, 60, 170) : QColor(120, 140, 200));
    }
}

void DrawPalette(QPainter& p)
{
    QPainterPath board;
    board.addEllipse(QRectF(0.5, 2.0, 15.0, 12.0));
    QPainterPath hole;
    hole.addEllipse(QRectF(3.0, 9.0, 3.0, 3.0));
    p.setPen(QPen(QColor(110, 75, 30), 1.0));
    p.setBrush(QColor(230, 195, 140));
    // Subtracting the hole leaves it transparent and gives it an outline, which painting a disc
    // over the board would not do.
    p.drawPath(board.subtracted(hole));
    const QColor dots[] = {QColor(220, 30, 30), QColor(250, 200, 20), QColor(30, 160, 50),
                           QColor(30, 80, 220), QColor(160, 40, 180)};
    const QPointF at[] = {{4.5, 6.0}, {8.0, 4.5}, {11.5, 5.5}, {12.5, 9.0}, {9.5, 11.5}};
    p.setPen(Qt::NoPen);
    // The colours and positions are paired by index, so both arrays and this bound must change
    // together.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 1.6, 1.6);
    }
}

void DrawOptions(QPainter& p)
{
    const double ys[] = {3.5, 8.0, 12.5};
    const double knobs[] = {10.5, 4.5, 8.5};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(70, 70, 70), 1.5));
        p.drawLine(QPointF(1.5, ys[i]), QPointF(14.5, ys[i]));
        p.setPen(QPen(QColor(20, 40, 110), 1.0));
        p.setBrush(QColor(90, 140, 230));
        // The knob is centred on its track and drawn after it, hiding the line beneath: the first
        // covers x from 9 to 12.
        p.drawRect(QRectF(knobs[i] - 1.5, ys[i] - 2.5, 3.0, 5.0));
    }
}

void DrawPreferences(QPainter& p)
{
    const QPointF c(8.0, 8.0);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth takes four points, two on the outer radius and then two on the inner. The
        // half step back centres the first tooth on angle 0: with 32 points, its corners lie at
        // -5.625 and +5.625 degrees.
        const double a = 2 * std::numbers::pi * (i - 0.5) / (teeth * 4);
        const double r = (i % 4 < 2) ? 7.3 : 5.3;
        const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 2.2, 2.2);
    p.setPen(QPen(QColor(50, 50, 60), 1.0));
    p.setBrush(QColor(160, 165, 180));
    p.drawPath(gear.subtracted(hole));
}

} // namespace

QPixmap MakeGlyph(TGlyph glyph, qreal ratio)
{
    // These return early because their pixmap is a strip of two cells, not a single square.
    if (glyph == TGlyph::LedOn || glyph == TGlyph::LedOff)
        return LedStrip(glyph == TGlyph::LedOn, ratio);
    QPixmap pixmap = Blank(GlyphSize, GlyphSize, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case TGlyph::NewFractal:
        DrawNewFractal(p);
        break;
    case TGlyph::Open:
        DrawOpen(p);
        break;
    case TGlyph::SaveImage:
        DrawSaveImage(p);
        break;
    case TGlyph::SaveParams:
        DrawSaveParams(p);
        break;
    case TGlyph::Back:
        DrawArrow(p, true);
        break;
    case TGlyph::Forward:
        DrawArrow(p, false);
        break;
    case TGlyph::ViewList:
        DrawViewList(p);
        break;
    case TGlyph::Palette:
        DrawPalette(p);
        break;
    case TGlyph::Options:
        DrawOptions(p);
        break;
    case TGlyph::Preferences:
        DrawPreferences(p);
        break;
    // Both values have already returned above, so nothing is drawn for them here.
    case TGlyph::LedOn:
    case TGlyph::LedOff:
        break;
    }
    return pixmap;
}

QIcon MakeGlyphIcon(TGlyph glyph)
{
    QIcon icon;
    for (const qreal ratio : GlyphRatios) {
        const QPixmap pixmap = MakeGlyph(glyph, ratio);
        if (glyph == TGlyph::LedOn || glyph == TGlyph::LedOff) {
            // copy() counts in device pixels, so the cell's side must be scaled: for a 16-unit
            // cell at ratio 2, the second cell starts at pixel 32.
            const int side = qRound(GlyphSize * ratio);
            QPixmap normal = pixmap.copy(0, 0, side, side);
            QPixmap disabled = pixmap.copy(side, 0, side, side);
            // Sets the ratio on each cut piece, so that it keeps the logical size of one cell and
            // does not count as a larger picture.
            normal.setDevicePixelRatio(ratio);
            disabled.setDevicePixelRatio(ratio);
            icon.addPixmap(normal, QIcon::Normal);
            icon.addPixmap(disabled, QIcon::Disabled);
        } else {
            // Only the normal state is supplied; QIcon derives the disabled look from it.
            icon.addPixmap(pixmap, QIcon::Normal);
        }
    }
    return icon;
}

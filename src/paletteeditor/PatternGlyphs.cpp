/*
 * Draws the icons of the speed buttons in code, so no image files are needed. MakePatternGlyph
 * prepares a transparent pixmap with an antialiased painter and hands it to the drawing function
 * that matches the requested glyph. Each of these sets its own pen and brush and relies on no
 * state left by another. Shapes are painted from back to front, so the order of the calls within a
 * function decides what covers what.
 */
#include "paletteeditor/PatternGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The drawing functions use fixed coordinates on a 16-pixel grid, so changing this alone would
// crop the pictures or leave them in a corner, not scale them.
constexpr int Size = 16;
const QColor Ink(30, 30, 50);

void DrawUndo(QPainter& p)
{
    // A curved arrow turning back to the left.
    QPainterPath arc;
    arc.moveTo(4, 7);
    arc.cubicTo(7, 3, 14, 4, 13, 10);
    arc.cubicTo(12.5, 12.5, 10, 13.5, 8, 13.5);
    p.setPen(QPen(QColor(30, 70, 160), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The head is filled without an outline, so its points stay where given, and it covers the
    // start of the arc.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 70, 160));
    p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(7, 3), QPointF(7.5, 10)}));
}

void DrawEraser(QPainter& p)
{
    // A tilted eraser block, pink end and blue sleeve.
    p.translate(8, 8);
    p.rotate(-35);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(240, 150, 170));
    p.drawRect(QRectF(-7, -3, 6, 6));
    p.setBrush(QColor(90, 120, 210));
    p.drawRect(QRectF(-1, -3, 8, 6));
    // Without the reset the ground line would be shifted and tilted along with the block.
    p.resetTransform();
    p.setPen(QPen(Ink, 1));
    p.drawLine(2, 15, 14, 15);
}

void DrawColorShift(QPainter& p)
{
    // A little gradient with a cursor and a double arrow over it.
    QLinearGradient g(1, 0, 15, 0);
    g.setColorAt(0, QColor(20, 20, 140));
    g.setColorAt(0.5, QColor(240, 200, 40));
    g.setColorAt(1, QColor(200, 30, 30));
    p.setPen(QPen(Ink, 1));
    p.setBrush(g);
    // A one-pixel pen centred on a half coordinate covers whole pixels, 1 to 2 for 1.5, so the
    // edges stay sharp under antialiasing.
    p.drawRect(QRectF(1.5, 8.5, 13, 5));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(7, 7, 2, 8));
    p.setPen(QPen(Ink, 1.4));
    p.drawLine(QPointF(3, 4), QPointF(13, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawPolygon(QPolygonF({QPointF(1, 4), QPointF(4, 1.5), QPointF(4, 6.5)}));
    p.drawPolygon(QPolygonF({QPointF(15, 4), QPointF(12, 1.5), QPointF(12, 6.5)}));
}

void DrawNormal(QPainter& p)
{
    // The arrow pointer.
    QPolygonF arrow({QPointF(4, 1), QPointF(4, 13), QPointF(7, 10), QPointF(9.5, 15), QPointF(11.5, 14),
                     QPointF(9, 9), QPointF(13, 9)});
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

void DrawClearAll(QPainter& p)
{
    // A blank page with a red cross.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(14, 14));
    p.drawLine(QPointF(14, 8), QPointF(8, 14));
}

void DrawSurprise(QPainter& p)
{
    // A die showing five.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(250, 250, 240));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.setPen(Qt::NoPen);
    const QColor dots[] = {QColor(200, 40, 40), QColor(40, 150, 40), QColor(40, 70, 200),
                           QColor(230, 160, 20), QColor(150, 40, 170)};
    const QPointF at[] = {{5, 5}, {11, 5}, {8, 8}, {5, 11}, {11, 11}};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(dots[i]);
        // Each spot has a radius of 1.6. The closest centres lie about 4.2 apart, more than the
        // 3.2 at which the spots would touch.
        p.drawEllipse(at[i], 1.6, 1.6);
    }
}

void DrawStore(QPainter& p)
{
    // A floppy disk.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(60, 90, 170));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 90, 170));
    // Painted last, in the body's colour, so it looks like an opening in the light plate.
    p.drawRect(QRectF(9, 2.5, 1.5, 3));
}

} // namespace

// Needs a running GUI application, as QPixmap cannot be used before one exists. An enumerator
// without a case in the switch would give an empty, fully transparent icon.
QIcon MakePatternGlyph(TPatternGlyph glyph)
{
    QPixmap pixmap(Size, Size);
    // A new pixmap has undefined content, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is passed to the icon; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        switch (glyph) {
        case TPatternGlyph::Undo:
            DrawUndo(p);
            break;
        case TPatternGlyph::Eraser:
            DrawEraser(p);
            break;
        case TPatternGlyph::ColorShift:
            DrawColorShift(p);
            break;
        case TPatternGlyph::Normal:
            DrawNormal(p);
            break;
        case TPatternGlyph::ClearAll:
            DrawClearAll(p);
            break;
        case TPatternGlyph::Surprise:
            DrawSurprise(p);
            break;
        case TPatternGlyph::Store:
            DrawStore(p);
            break;
        }
    }
    return QIcon(pixmap);
}

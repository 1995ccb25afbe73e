#include "paletteeditor/ColorBar.h"

#include "palette/ColorBars.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TColorBar::TColorBar(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorBar::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TColorBar::SetSelected(bool selected)
{
    if (FSelected == selected)
        return;
    FSelected = selected;
    update();
}

void TColorBar::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(ColorToRgb32(FColor)));
    }
    // The lowered inner bevel.
    QFrame::paintEvent(event);
    if (FSelected && width() >= 3 && height() >= 3) {
        // The selected cursor: a small contrasting notch at the top of the bevel.
        QPainter painter(this);
        const TRGB c = SplitColor(FColor);
        const bool dark = 299 * c.R + 587 * c.G + 114 * c.B < 128000;
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? Qt::white : Qt::black);
        const int w = std::max(1, width() - 2);
        painter.drawRect(1, 1, w, std::max(2, height() / 4));
    }
}

void TColorBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FDragging = true;
        FDownX = event->position().toPoint().x();
        FDownY = event->position().toPoint().y();
        // Qt keeps the mouse with the pressed widget until the release.
    }
    // The handler may delete this cursor (eraser mode): it does so with deleteLater.
    emit MouseDown(this, event);
}

void TColorBar::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(this, event);
    if (!FDragging || !parentWidget())
        return;
    const int newLeft = x() + event->position().toPoint().x() - FDownX;
    const int parentWidth = parentWidget()->width();
    if (newLeft < 0)
        move(0, y());
    else if (newLeft > parentWidth - 1 - width())
        move(parentWidth - 1, y()); // the right end, not the last place where it fits whole
    else
        move(newLeft, y());
}

void TColorBar::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(this, event);
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

void TColorBar::contextMenuEvent(QContextMenuEvent* event)
{
    emit PopupRequested(this, event->globalPos());
    event->accept();
}

/*
 * Feeds the widget's current size into a plane mapping and leaves painting and mouse handling to
 * the owner. A resize does not recompute the mapping by itself, so UpdateMapping has to follow it
 * before pixels are converted again.
 */
#include "ui/PaintBoxRanged.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

TPaintBoxRanged::TPaintBoxRanged(QWidget* parent) : QWidget(parent)
{
    // Like a paint box, moves are reported without a button held (the mouse readout needs them).
    setMouseTracking(true);
}

void TPaintBoxRanged::SetWindow(Extended left, Extended top, Extended right, Extended bottom)
{
    FMapping.SetWindow(left, top, right, bottom, width(), height());
}

void TPaintBoxRanged::SetWindow(const TPlaneWindow& window)
{
    SetWindow(window.Left, window.Top, window.Right, window.Bottom);
}

void TPaintBoxRanged::UpdateMapping()
{
    FMapping.UpdateMapping(width(), height());
}

void TPaintBoxRanged::EqualizeScales(TPlaneWindow& window) const
{
    TPlaneMapping::EqualizeScales(window, width(), height());
}

void TPaintBoxRanged::EqualizeWindow()
{
    // This changes only the stored bounds; the factors still belong to the old ones until
    // UpdateMapping runs.
    EqualizeScales(FMapping.FWindow);
    UpdateMapping();
}

void TPaintBoxRanged::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}

void TPaintBoxRanged::mousePressEvent(QMouseEvent* event)
{
    // With nothing connected, QWidget's handler ignores the event, which is what lets it reach the
    // parent. Emitting to no one would leave it accepted and lost here.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPaintBoxRanged::MouseDown)))
        return QWidget::mousePressEvent(event);
    emit MouseDown(event);
}

void TPaintBoxRanged::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPaintBoxRanged::MouseMove)))
        return QWidget::mouseMoveEvent(event);
    emit MouseMove(event);
}

void TPaintBoxRanged::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPaintBoxRanged::MouseUp)))
        return QWidget::mouseReleaseEvent(event);
    emit MouseUp(event);
}

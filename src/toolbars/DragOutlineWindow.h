#pragma once
#include <QBrush>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <algorithm>

// The outline that follows the mouse while a toolbar is dragged or its floating window is
// sized: a window of its own, masked to its frame, so it shows over every other window.
class TDragOutlineWindow : public QWidget {
public:
    TDragOutlineWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint)
    {
        setObjectName(QStringLiteral("ToolBarDragOutline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    void SetOutline(const QRect& screenRect, int thickness)
    {
        FThickness = std::max(1, thickness);
        setGeometry(screenRect);
        const QRect r(QPoint(0, 0), screenRect.size());
        setMask(QRegion(r).subtracted(QRegion(r.adjusted(FThickness, FThickness, -FThickness, -FThickness))));
        if (!isVisible())
            show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }

private:
    int FThickness = 1;
};

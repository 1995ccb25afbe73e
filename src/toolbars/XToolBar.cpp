#include "toolbars/XToolBar.h"

#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace {
int gControlWidth = 22;
int gControlHeight = 22;
int gSpacing = 3;

// A 1-pixel shadow line with a 1-pixel highlight line beside it.
void EtchedHorizontal(QPainter& p, const QPalette& pal, int x0, int x1, int y)
{
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x0, y, x1, y);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x0, y + 1, x1, y + 1);
}

void EtchedVertical(QPainter& p, const QPalette& pal, int x, int y0, int y1)
{
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x, y0, x, y1);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x + 1, y0, x + 1, y1);
}
} // namespace

TDockControl::TDockControl(QWidget* parent) : QFrame(parent) {}

int TDockControl::ControlWidth()
{
    return gControlWidth;
}
int TDockControl::ControlHeight()
{
    return gControlHeight;
}
int TDockControl::Spacing()
{
    return gSpacing;
}
void TDockControl::SetControlWidth(int width)
{
    gControlWidth = width;
}
void TDockControl::SetControlHeight(int height)
{
    gControlHeight = height;
}
void TDockControl::SetSpacing(int spacing)
{
    gSpacing = spacing;
}
int TDockControl::BarWidth()
{
    return 2 * gSpacing + gControlWidth;
}
int TDockControl::BarHeight()
{
    return 2 * gSpacing + gControlHeight;
}

// ---------------------------------------------------------------------------------------------

TXToolBar::TXToolBar(const QString& caption, QWidget* parent) : TDockControl(parent)
{
    SetCaption(caption);
    Recalc();
}

void TXToolBar::SetCaption(const QString& caption)
{
    FCaption = caption;
    setWindowTitle(caption);
    setAccessibleName(caption);
}

QToolButton* TXToolBar::AddButton(const QString& objectName, const QString& hint, const QIcon& icon,
                                  int width, int height)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, height);
    button->setIconSize(QSize(16, 16));
    button->setIcon(icon);
    button->setToolTip(hint);
    FControls.append(button);
    Recalc();
    ArrangeControls();
    return button;
}

void TXToolBar::Recalc()
{
    int sum = 0;
    for (const QToolButton* b : FControls)
        sum += b->width();
    FHorzLength = Spacing() + sum + Spacing();
    setFixedSize(FHorzLength, BarHeight());
}

void TXToolBar::ArrangeControls()
{
    int x = Spacing();
    for (QToolButton* b : FControls) {
        b->move(x, Spacing());
        x += b->width();
    }
}

// ---------------------------------------------------------------------------------------------

TDocks::TDocks(QWidget* parent) : TDockControl(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    UpdateSize();
}

void TDocks::InsertBar(TXToolBar* bar)
{
    int offset = 0;
    if (!FBars.isEmpty())
        offset = FBars.back()->FDockOffset + FBars.back()->HorzLength() + 2;
    InsertBar(bar, offset);
}

void TDocks::InsertBar(TXToolBar* bar, int offset)
{
    if (FBars.contains(bar))
        return;
    bar->setParent(this);
    bar->FDockOffset = offset;
    FBars.append(bar);
    std::stable_sort(FBars.begin(), FBars.end(),
                     [](const TXToolBar* a, const TXToolBar* b) { return a->FDockOffset < b->FDockOffset; });
    bar->show();
    ArrangeBars();
    UpdateSize();
}

void TDocks::RemoveBar(TXToolBar* bar)
{
    if (FBars.removeOne(bar)) {
        ArrangeBars();
        UpdateSize();
    }
}

void TDocks::ArrangeBars()
{
    // Until the dock has its real width, pulling bars inside it would move them for good.
    if (!isVisible())
        return;
    int prev = -2; // left margin - 2
    for (TXToolBar* bar : FBars) {
        const int rightmost = width() - bar->HorzLength() - 2;
        if (bar->FDockOffset > rightmost)
            bar->FDockOffset = rightmost;
        if (bar->FDockOffset < prev)
            bar->FDockOffset = prev;
        bar->setGeometry(bar->FDockOffset + 2, FTopMargin, bar->HorzLength(), BarHeight());
        prev = bar->FDockOffset + bar->HorzLength() + 2;
    }
    update();
}

void TDocks::UpdateSize()
{
    setFixedHeight(FBars.isEmpty() ? 0 : BarHeight() + 2 + FTopMargin - 2);
}

void TDocks::showEvent(QShowEvent* event)
{
    TDockControl::showEvent(event);
    ArrangeBars();
}

void TDocks::resizeEvent(QResizeEvent* event)
{
    TDockControl::resizeEvent(event);
    ArrangeBars();
}

void TDocks::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    EtchedHorizontal(p, pal, 0, width() - 1, 0);
    int x = 2;
    for (const TXToolBar* bar : FBars) {
        const int top = FTopMargin - 2, bottom = FTopMargin + BarHeight() - 1;
        if (x < bar->FDockOffset)
            EtchedVertical(p, pal, bar->FDockOffset, top + 2, bottom);
        if (bar->FDockOffset + bar->width() + 6 < width())
            EtchedVertical(p, pal, bar->FDockOffset + bar->width() + 2, top + 2, bottom);
        x = bar->FDockOffset + bar->width() + 4;
    }
}

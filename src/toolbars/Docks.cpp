/*
 * Joins the row arithmetic of TDockLayout to real widgets. A change to the rows goes to FLayout
 * first, then UpdateSize fixes the dock's depth and ArrangeBars copies each computed Bounds into
 * the bar's geometry. InsertBar hands a bar that has no place here to SetDockedTo; the rows
 * themselves take and give up bars in AddToRows and RemoveFromRows, which TXToolBar can reach as a
 * friend of TDockSite. FMembers holds the widgets whose FPlace the layout points to, so the two
 * must change together.
 */
#include "toolbars/Docks.h"

#include "toolbars/FloatBarParent.h"
#include "toolbars/XToolBar.h"

#include <QPainter>
#include <QPalette>
#include <stdexcept>

TDocks::TDocks(QWidget* form, TDockPos position, QWidget* parent)
    : TDockSite(parent ? parent : form), FForm(form), FFloatParent(nullptr), FLayout(position)
{
    if (!form || !form->isWindow())
        throw std::invalid_argument("TDocks must be owned by a form");
    FFloatParent = TFloatBarParent::Of(form);
    FFloatParent->AddDock(this);
    // FLayout already has the position; this call is for the size policy and for the depth of a
    // dock without rows.
    SetPosition(position);
}

TDocks::~TDocks()
{
    for (TXToolBar* bar : std::as_const(FMembers))
        bar->ForgetDock(this);
    // Hidden bars of this dock are its children too.
    for (TXToolBar* bar : findChildren<TXToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->ForgetDock(this);
    // Null when the float parent went first, since its destructor calls ForgetFloatParent. Its
    // list also reaches bars that are not children of this dock.
    if (FFloatParent) {
        for (TXToolBar* bar : FFloatParent->Bars())
            bar->ForgetDock(this);
        FFloatParent->RemoveDock(this);
    }
}

void TDocks::SetPosition(TDockPos position)
{
    FLayout.SetPosition(position);
    if (Vertical()) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // UpdateSize fixes only the depth, so the limits it left on the other dimension under the
        // former orientation are lifted here; otherwise the dock could not stretch along its new
        // edge.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The bars take their sizes for the new orientation before the rows are measured and placed.
    for (TXToolBar* bar : Bars()) {
        bar->ApplyPlacementSize();
        bar->ArrangeControls();
    }
    UpdateSize();
    ArrangeBars();
}

void TDocks::SetBoundLines(bool top, bool bottom, bool left, bool right)
{
    FLayout.SetBoundLines(top, bottom, left, right);
    UpdateSize();
    ArrangeBars();
}

QList<TXToolBar*> TDocks::Bars() const
{
    QList<TXToolBar*> bars;
    for (const auto& row : FLayout.Rows()) {
        for (const TDockedBar* placed : row) {
            // The layout knows a bar only by the address of its FPlace, so the widget is found by
            // comparing addresses.
            for (TXToolBar* bar : FMembers) {
                if (&bar->FPlace == placed)
                    bars.append(bar);
            }
        }
    }
    return bars;
}

int TDocks::Length() const
{
    return Vertical() ? height() : width();
}

void TDocks::InsertBar(TXToolBar* bar, QPoint p)
{
    // SetDockedTo gets no point, so the position must be stored in the bar beforehand.
    bar->SetDockPos(p);
    if (bar->DockedTo() == this && bar->FPlaced)
        MoveBar(bar, p);
    else
        bar->SetDockedTo(this);
}

void TDocks::MoveBar(TXToolBar* bar, QPoint p)
{
    // This cannot bounce back and forth: InsertBar returns here only for a bar already docked to
    // this dock.
    if (bar->DockedTo() != this) {
        InsertBar(bar, p);
        return;
    }
    bar->SetDockPos(p);
    FLayout.MoveBar(&bar->FPlace, p);
    UpdateSize();
    ArrangeBars();
}

void TDocks::AddToRows(TXToolBar* bar, QPoint p)
{
    FLayout.InsertBar(&bar->FPlace, p);
    // Must precede ArrangeBars, which reaches the widgets through Bars() and would leave out a bar
    // missing from FMembers.
    if (!FMembers.contains(bar))
        FMembers.append(bar);
    UpdateSize();
    ArrangeBars();
    emit BarInserted(bar);
}

void TDocks::RemoveFromRows(TXToolBar* bar)
{
    // A bar without a place in the rows changes nothing and emits no BarRemoved.
    if (!FLayout.Contains(&bar->FPlace))
        return;
    FLayout.RemoveBar(&bar->FPlace);
    FMembers.removeAll(bar);
    UpdateSize();
    ArrangeBars();
    emit BarRemoved(bar);
}

void TDocks::ArrangeBars()
{
    // Until the dock has its real size, pulling bars back inside it would move them for good.
    FLayout.SetDockLength(isVisible() ? Length() : -1);
    FLayout.ArrangeBars();
    for (TXToolBar* bar : Bars()) {
        if (bar->geometry() != bar->FPlace.Bounds)
            bar->setGeometry(bar->FPlace.Bounds);
    }
    // The etched marks follow the bars, so they are repainted even when the dock keeps its size.
    update();
}

void TDocks::UpdateSize()
{
    const int extent = FLayout.Extent();
    if (Vertical())
        setFixedWidth(extent);
    else
        setFixedHeight(extent);
    const bool hasBars = !FLayout.Empty();
    // Signals only the change between empty and filled: a second bar leaves hasBars true and emits
    // nothing.
    if (hasBars != FHasBars) {
        FHasBars = hasBars;
        emit VisibleChanged(hasBars);
    }
}

QRect TDocks::DockRect() const
{
    // mapTo needs the form among the dock's ancestors. The null rectangle returned otherwise
    // contains no point, so DockAt passes over this dock.
    if (!FForm->isAncestorOf(this) && parentWidget() != FForm)
        return QRect();
    return FLayout.DropZone(QRect(mapTo(FForm, QPoint(0, 0)), size()));
}

void TDocks::showEvent(QShowEvent* event)
{
    TDockSite::showEvent(event);
    // The dock counts as visible by now, so its real length is used and bars sticking out can be
    // pulled back.
    ArrangeBars();
}

void TDocks::resizeEvent(QResizeEvent* event)
{
    TDockSite::resizeEvent(event);
    ArrangeBars();
}

void TDocks::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    for (const QLine& line : FLayout.EtchLines(size())) {
        const bool horizontal = line.y1() == line.y2();
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(line);
        p.setPen(pal.color(QPalette::Light));
        // A shadow line at y = 5 gets its highlight at y = 6; a vertical one at x = 5 gets it at x
        // = 6.
        p.drawLine(line.translated(horizontal ? QPoint(0, 1) : QPoint(1, 0)));
    }
}

#pragma once
// TDockSite is a dock area as its toolbars and its window's float parent reach it: the bars
// move themselves in and out of its rows through it, so that a bar needs to know no more of
// a dock than this (TDocks is the dock itself).
#include "toolbars/DockControl.h"

#include <QPoint>
#include <QRect>

class TFloatBarParent;
class TXToolBar;

class TDockSite : public TDockControl {
    Q_OBJECT
public:
    using TDockControl::TDockControl;

    virtual bool Vertical() const = 0;
    virtual const TDockLayout& Layout() const = 0;
    // Moves a bar docked here to p (dock coordinates), or docks it there.
    virtual void MoveBar(TXToolBar* bar, QPoint p) = 0;
    // Places the bars along the rows; sizes the dock for its rows (0 when empty).
    virtual void ArrangeBars() = 0;
    virtual void UpdateSize() = 0;
    // The drop zone, in the window's coordinates.
    virtual QRect DockRect() const = 0;

protected:
    friend class TFloatBarParent;
    friend class TXToolBar;
    // The bar's place in the rows, taken and given back as it docks, hides or leaves.
    virtual void AddToRows(TXToolBar* bar, QPoint p) = 0;
    virtual void RemoveFromRows(TXToolBar* bar) = 0;
    virtual void ForgetFloatParent() = 0;
};

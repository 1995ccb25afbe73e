#pragma once
// TDocks is a dock area: a strip along one edge of its window (top, bottom, left or right)
// that keeps its toolbars in rows (columns for a vertical dock) and grows and shrinks with
// them; empty, it is 0 deep but still takes a toolbar dropped within 20 pixels of it.
#include "toolbars/DockSite.h"

#include <QList>
#include <QPoint>
#include <QRect>

class TFloatBarParent;
class TXToolBar;

class TDocks : public TDockSite {
    Q_OBJECT
public:
    // form: the window along whose edge the dock lies (it must be a window: otherwise
    // std::invalid_argument "TDocks must be owned by a form"). The widget parent may be any
    // widget inside that window (a layout may take the dock).
    explicit TDocks(QWidget* form, TDockPos position = dpTop, QWidget* parent = nullptr);
    ~TDocks() override;

    QWidget* Form() const { return FForm; }
    TDockPos Position() const { return FLayout.Position(); }
    void SetPosition(TDockPos position);
    bool Vertical() const override { return FLayout.Vertical(); }
    // Edges with an etched bound line (each also gets a 2-pixel margin).
    void SetBoundLines(bool top, bool bottom, bool left, bool right);
    const TDockLayout& Layout() const override { return FLayout; }

    // The docked toolbars, row by row in offset order.
    QList<TXToolBar*> Bars() const;
    int RowCount() const { return int(FLayout.Rows().size()); }

    // Docks the bar here with its top-left corner at p (dock coordinates), or moves it to p
    // when it is docked here already.
    void InsertBar(TXToolBar* bar, QPoint p);
    void MoveBar(TXToolBar* bar, QPoint p) override;
    // Places the bars along the rows; sizes the dock for its rows (0 when empty).
    void ArrangeBars() override;
    void UpdateSize() override;
    // The drop zone, in the window's coordinates.
    QRect DockRect() const override;

signals:
    void BarInserted(TXToolBar* bar);
    void BarRemoved(TXToolBar* bar);
    // The dock changed between empty and holding bars.
    void VisibleChanged(bool hasBars);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddToRows(TXToolBar* bar, QPoint p) override;
    void RemoveFromRows(TXToolBar* bar) override;
    void ForgetFloatParent() override { FFloatParent = nullptr; }
    int Length() const;

    QWidget* FForm;
    TFloatBarParent* FFloatParent;
    TDockLayout FLayout;
    QList<TXToolBar*> FMembers; // the bars in the rows
    bool FHasBars = false;
};

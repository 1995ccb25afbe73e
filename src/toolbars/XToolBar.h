#pragma once
// Toolbars that the user drags between dock areas along the edges of a window, or lets float
// in small tool windows of their own.
//
//  - TXToolBar is a toolbar of buttons: in one row docked horizontally, in one column docked
//    vertically, and in a choice of shapes while floating (its window is resized by its edges
//    in steps, from one shape to the next). Pressing on the bar (not on a button) and dragging
//    moves an outline; releasing over a dock docks the bar there, elsewhere it floats. A
//    double-click moves it back to where it was before its last change between docked and
//    floating. The close button of a floating bar hides it; showing it again floats it again.
//
// The arithmetic (rows, offsets, shapes, drop zones) is in DockLayout.h; these widgets move
// and paint. Metrics are shared by every dock and toolbar of the program.
#include "toolbars/BarDrag.h"
#include "toolbars/DockControl.h"
#include "toolbars/DockSite.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QIcon;
class QToolButton;
class TDocks;
class TDragOutlineWindow;
class TFloatBarParent;

class TXToolBar : public TDockControl {
    Q_OBJECT
public:
    // form: the window whose docks the bar uses (it must be a window: otherwise
    // std::invalid_argument " XXToolBar must be owned by a form"). The bar is placed nowhere
    // until it is docked (TDocks::InsertBar or SetDockedTo); that first placement counts as
    // where it was designed, so a double-click does nothing until the bar has changed between
    // docked and floating.
    TXToolBar(const QString& caption, QWidget* form);
    ~TXToolBar() override;

    QWidget* Form() const { return FForm; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // Appends a speed button (flat, 25 x 25 by default) with its hint, touching the previous
    // control (one group); newGroup leaves a gap before it instead. It is named objectName.
    QToolButton* AddButton(const QString& objectName, const QString& hint, const QIcon& icon, int width = 25,
                           int height = 25, bool newGroup = false);
    const QList<QToolButton*>& Buttons() const { return FControls; }

    // The dock the bar sits in; nullptr while it floats. Setting it moves the bar: into the
    // dock at DockPos(), or into its floating window at FloatGeometry(). The bar reaches its
    // docks as TDockSite (every TDocks is one).
    TDockSite* DockedTo() const;
    void SetDockedTo(TDockSite* dock);
    bool Floating() const { return FPlaced && !FDockedTo; }
    // Where a double-click sends the bar (nullptr: floating).
    TDockSite* LastDock() const;
    // Top-left of the bar where it was last dropped, in its dock's coordinates.
    QPoint DockPos() const { return FDockPos; }
    void SetDockPos(QPoint p) { FDockPos = p; }
    int DockRow() const { return FPlace.DockRow; }
    int DockOffset() const { return FPlace.DockOffset; }

    int HorzLength() const { return FShapes.HorzLength; }
    int VertLength() const { return FShapes.VertLength; }
    // The floating shapes (outer window sizes, narrowest first) and the one in use.
    const std::vector<QSize>& FloatSizes() const { return FShapes.Sizes; }
    int SizeIndex() const { return FSizeIndex; }
    // The floating window's place and size on the screen.
    QRect FloatGeometry() const { return FFloatRect; }
    void SetFloatPos(QPoint topLeft);

    // The bar's own visibility: a floating bar may be visible while its window is hidden with
    // its window's (hidden or minimised) frame.
    bool BarVisible() const { return FVisible; }
    void setVisible(bool visible) override;

    // Whether the floating caption is drawn active.
    bool Active() const;
    // Recomputes the groups and shapes from the controls; lays the controls out in the bar.
    void Recalc();
    void ArrangeControls();
    // The close button of the floating caption, in window coordinates.
    QRect CloseButtonRect() const;

signals:
    void DockChanged(TXToolBar* bar);
    // After a change between a vertical placement and any other.
    void VerticalDock(TXToolBar* bar, bool vertical);
    void VisibleChanged(TXToolBar* bar, bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TDocks;
    void ApplyPlacementSize();
    void ShowFloatingWindow(bool show);
    void ForgetDock(TDockSite* dock);
    void ForgetFloatParent() { FFloatParent = nullptr; }
    void EndDrag();
    void DrawOutline(const QRect& screenRect, int thickness);
    QPoint ClientOrigin() const;

    QWidget* FForm;
    TFloatBarParent* FFloatParent;
    QString FCaption;
    QList<QToolButton*> FControls;
    std::vector<QRect> FDesign; // the controls' design rectangles, in FControls order
    std::vector<TControlGroup> FGroups;
    std::vector<int> FOrder; // FControls indices sorted by top, then left
    TBarShapes FShapes;
    int FSizeIndex = 0;
    QRect FFloatRect;
    bool FFloatRectSet = false;
    TDockedBar FPlace;
    QPoint FDockPos;
    QPointer<TDockSite> FDockedTo;
    QPointer<TDockSite> FNewDock;
    QPointer<TDockSite> FLastDock;
    // The bar's place in each dock it has left (its top-left in the dock).
    QHash<const TDockSite*, QPoint> FPlaceInDock;
    bool FPlaced = false;
    bool FVisible = true;
    bool FDocking = false;    // a re-parenting is in progress
    bool FSystemShow = false; // the float parent shows or hides the window
    // Dragging and sizing.
    TBarDrag FDrag;
    std::unique_ptr<TDragOutlineWindow> FOutline;
};

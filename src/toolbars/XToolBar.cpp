/*
 * Runs a bar of buttons that is in one of three states: placed nowhere, docked or floating, told
 * apart by FPlaced and FDockedTo. SetDockedTo carries the bar from one state to another, changing
 * its parent widget and its window flags. The mouse handlers pass positions to FDrag, draw its
 * outline and, once a drop or double-click is over, queue a call that moves the bar. Recalc turns
 * the design rectangles into order, groups and shapes, and ArrangeControls then sets the buttons
 * for the current state. FVisible keeps the wanted visibility apart from what the widget shows at
 * the moment; FDocking and FSystemShow mark internal changes that must not alter it.
 */
#include "toolbars/XToolBar.h"

#include "toolbars/DragOutlineWindow.h"
#include "toolbars/FloatBarParent.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <qdrawutil.h>
#include <stdexcept>

TXToolBar::TXToolBar(const QString& caption, QWidget* form)
    : TDockControl(nullptr), FForm(form), FFloatParent(nullptr)
{
    // Checked before AddBar: a constructor that throws gets no destructor call, so nothing would
    // undo the registration.
    if (!form || !form->isWindow())
        throw std::invalid_argument(
            (objectName() + QStringLiteral(" XXToolBar must be owned by a form")).toStdString());
    FFloatParent = TFloatBarParent::Of(form);
    // Placed nowhere yet: a hidden child of the float parent.
    setParent(FFloatParent);
    FFloatParent->AddBar(this);
    // Only the window follows the float parent here. FVisible stays as it was, so the bars that
    // were visible come back when floating bars are shown again.
    connect(FFloatParent, &TFloatBarParent::ShowsFloatingBarsChanged, this, [this](bool showing) {
        if (Floating() && BarVisible())
            ShowFloatingWindow(showing);
    });
    // The caption colours depend on Active(), so a change of the form's activation needs a
    // repaint.
    connect(FFloatParent, &TFloatBarParent::FormActivationChanged, this, [this] {
        if (Floating())
            update();
    });
    // FFloatParent is a plain pointer that does not clear itself. Once it has been forgotten, the
    // null tests elsewhere apply, the one in the destructor included.
    connect(FFloatParent, &TFloatBarParent::Leaving, this, [this] { ForgetFloatParent(); });
    SetCaption(caption);
    Recalc();
}

TXToolBar::~TXToolBar()
{
    if (FOutline)
        FOutline->hide();
    // The dock's layout knows the bar by the address of FPlace (see setVisible), so the bar must
    // leave the rows while its members still exist.
    if (FDockedTo)
        FDockedTo->RemoveFromRows(this);
    if (FFloatParent)
        FFloatParent->RemoveBar(this);
}

void TXToolBar::SetCaption(const QString& caption)
{
    FCaption = caption;
    setWindowTitle(caption);
    setAccessibleName(caption);
    update();
}

QToolButton* TXToolBar::AddButton(const QString& objectName, const QString& hint, const QIcon& icon,
                                  int width, int height, bool newGroup)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, height);
    button->setIconSize(QSize(16, 16));
    button->setIcon(icon);
    button->setToolTip(hint);
    // Design positions run in one row from x = 0. With 25-pixel buttons the second starts at 25
    // and the third at 50, or at 50 + Spacing() + 1 if it opens a new group; that gap is what sets
    // the groups apart.
    int x = 0;
    if (!FDesign.empty())
        x = FDesign.back().left() + FDesign.back().width() + (newGroup ? Spacing() + 1 : 0);
    // FControls and FDesign grow together: one index must mean the same button in both.
    FControls.append(button);
    FDesign.push_back(QRect(x, 0, width, height));
    Recalc();
    // The bar has become longer, so its dock must measure and arrange its rows again.
    if (FDockedTo) {
        FDockedTo->UpdateSize();
        FDockedTo->ArrangeBars();
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    return button;
}

// Rebuilds everything derived from FDesign, in this order: the groups need the sorted rectangles,
// and the shapes need both.
void TXToolBar::Recalc()
{
    FOrder = ControlOrder(FDesign);
    std::vector<QRect> ordered;
    for (int i : FOrder)
        ordered.push_back(FDesign[i]);
    FGroups = BuildGroups(ordered);
    FShapes = ComputeSizes(ordered, FGroups, SharedDockMetrics());
    // Falls back to the last shape, the widest, whatever the user had chosen. At least one shape
    // is needed even without buttons, as in the constructor's call.
    FSizeIndex = int(FShapes.Sizes.size()) - 1;
    FFloatRect.setSize(FShapes.Sizes[FSizeIndex]);
    // The dock's layout works from FPlace, so the lengths are copied there.
    FPlace.HorzLength = FShapes.HorzLength;
    FPlace.VertLength = FShapes.VertLength;
    ApplyPlacementSize();
    ArrangeControls();
}

// A bar that is placed nowhere gets the horizontal size, like one in a horizontal dock.
void TXToolBar::ApplyPlacementSize()
{
    if (Floating())
        resize(FFloatRect.size());
    else if (FDockedTo && FDockedTo->Vertical())
        resize(BarWidth(), FShapes.VertLength);
    else
        resize(FShapes.HorzLength, BarHeight());
}

// Buttons of a floating bar start inside the frame and below the caption, which the bar paints
// within its own window.
QPoint TXToolBar::ClientOrigin() const
{
    return Floating() ? QPoint(FloatFrame, FloatCaption) : QPoint(0, 0);
}

void TXToolBar::ArrangeControls()
{
    // The limit is the width in which the controls must fit: the whole row, the inside of the
    // floating window, or the width of a single column.
    int limit = FShapes.HorzLength;
    if (Floating())
        limit = FFloatRect.width() - FloatExtra.width();
    else if (FDockedTo && FDockedTo->Vertical())
        limit = BarWidth();
    std::vector<QRect> ordered;
    for (int i : FOrder)
        ordered.push_back(FDesign[i]);
    std::vector<QPoint> places;
    MeasureControls(ordered, FGroups, limit, SharedDockMetrics(), &places);
    const QPoint origin = ClientOrigin();
    // places follows the sorted order, so place k belongs to the control at FOrder[k], not to the
    // one at k.
    for (int k = 0; k < int(FOrder.size()); ++k)
        FControls[FOrder[k]]->move(origin + places[k]);
}

// The position is also kept while the bar is docked, and FFloatRectSet stops SetDockedTo from
// replacing it with a default when the bar first floats.
void TXToolBar::SetFloatPos(QPoint topLeft)
{
    FFloatRect.moveTopLeft(topLeft);
    FFloatRectSet = true;
    if (Floating())
        move(topLeft);
}

bool TXToolBar::Active() const
{
    return FFloatParent && FFloatParent->FormActive();
}

void TXToolBar::SetDockedTo(TDockSite* dock)
{
    // FDockedTo is null before the first placement too. Without the FPlaced test, a first call
    // with nullptr would be taken for no change and the bar would never float.
    if (FPlaced && dock == FDockedTo)
        return;
    const bool wasPlaced = FPlaced;
    TDockSite* old = FDockedTo;
    const bool oldVertical = old && old->Vertical();
    const bool newVertical = dock && dock->Vertical();
    // True only between docked and floating. A move from dock to dock and the first placement do
    // not count, so neither overwrites FLastDock with the old dock.
    const bool floatChange = wasPlaced && ((old == nullptr) != (dock == nullptr));
    if (!dock && !FFloatRectSet) {
        // First time afloat: where the bar stands, or near the top-left of its window.
        const QPoint here =
            (wasPlaced && isVisible()) ? mapToGlobal(QPoint(0, 0)) : FForm->mapToGlobal(QPoint(40, 40));
        FFloatRect.moveTopLeft(here);
        FFloatRectSet = true;
    }
    EndDrag();
    // setParent hides the widget. With the flag set, setVisible passes such calls straight to the
    // base class and leaves FVisible alone, and resizeEvent does not take passing sizes into
    // FFloatRect.
    FDocking = true;
    if (old) {
        // Where it stood there: a double-click that takes it back puts it at that place again.
        FPlaceInDock[old] =
            old->Vertical() ? QPoint(pos().x(), FPlace.DockOffset) : QPoint(FPlace.DockOffset, pos().y());
        old->RemoveFromRows(this);
    }
    FDockedTo = dock;
    FNewDock = dock;
    FPlaced = true;
    if (dock) {
        setParent(dock, Qt::Widget);
        // Tracking and the sizing cursors serve only the edges of a floating window.
        setMouseTracking(false);
        unsetCursor();
        ApplyPlacementSize();
        ArrangeControls();
        // A hidden bar takes no room in the rows; setVisible adds it when it is shown.
        if (FVisible) {
            dock->AddToRows(this, FDockPos);
            TDockControl::setVisible(true);
        }
    } else {
        setParent(FFloatParent ? static_cast<QWidget*>(FFloatParent) : FForm,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Moves without a pressed button must reach mouseMoveEvent, which sets the cursor at the
        // edges.
        setMouseTracking(true);
        setGeometry(FFloatRect);
        // Needed here because resizeEvent does nothing while FDocking is set.
        ArrangeControls();
        if (FVisible && FFloatParent && FFloatParent->ShowsFloatingBars())
            TDockControl::setVisible(true);
    }
    FDocking = false;
    // After a first placement FLastDock equals FDockedTo, which mouseDoubleClickEvent treats as
    // nowhere to go.
    if (!wasPlaced)
        FLastDock = dock; // where the bar was designed
    else if (floatChange)
        FLastDock = old;
    // Floating counts as not vertical, so going from a vertical dock to floating emits the signal,
    // while going from a horizontal one does not.
    if (wasPlaced && oldVertical != newVertical)
        emit VerticalDock(this, newVertical);
    emit DockChanged(this);
    update();
}

// Clearing FPlaced matters as much as clearing the pointer: a placed bar without a dock would
// count as floating.
void TXToolBar::ForgetDock(TDockSite* dock)
{
    if (FDockedTo == dock) {
        FDockedTo = nullptr;
        FPlaced = false;
    }
    if (FNewDock == dock)
        FNewDock = nullptr;
    if (FLastDock == dock)
        FLastDock = nullptr;
}

void TXToolBar::setVisible(bool visible)
{
    // These calls come from a re-parenting or from the float parent, not from a change of the
    // bar's own visibility, so they emit no VisibleChanged either.
    if (FDocking || FSystemShow) {
        TDockControl::setVisible(visible);
        return;
    }
    const bool changed = FVisible != visible;
    FVisible = visible;
    if (!FPlaced) {
        TDockControl::setVisible(visible);
    } else if (FDockedTo) {
        // SetDockedTo may have put the bar in the rows already; the test avoids a second entry.
        if (visible && !FDockedTo->Layout().Contains(&FPlace))
            FDockedTo->AddToRows(this, FDockPos);
        TDockControl::setVisible(visible);
        if (!visible)
            FDockedTo->RemoveFromRows(this);
    } else {
        if (!visible)
            EndDrag();
        // The wish is stored above even if the window has to stay hidden now. ShowFloatingWindow
        // brings it up later.
        TDockControl::setVisible(visible && FFloatParent && FFloatParent->ShowsFloatingBars());
    }
    if (changed)
        emit VisibleChanged(this, visible);
}

void TXToolBar::ShowFloatingWindow(bool show)
{
    FSystemShow = true;
    if (show) {
        // A window manager that minimised it with its window leaves it marked minimised:
        // shown so, it would take its window down again.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // Hidden and shown again, so that it comes back above its window.
        TDockControl::setVisible(false);
        TDockControl::setVisible(true);
    } else {
        TDockControl::setVisible(false);
    }
    FSystemShow = false;
}

// The button is 12 pixels square and stands 2 pixels from the frame: its left edge is 14 before
// the frame, of which 12 are the button. A docked bar gets a null rectangle, which contains no
// point, so no press can hit it.
QRect TXToolBar::CloseButtonRect() const
{
    if (!Floating())
        return QRect();
    return QRect(width() - FloatFrame - 14, FloatFrame + 2, 12, 12);
}

void TXToolBar::DrawOutline(const QRect& screenRect, int thickness)
{
    if (!FOutline)
        FOutline = std::make_unique<TDragOutlineWindow>();
    FOutline->SetOutline(screenRect, thickness);
}

// mouseReleaseEvent reads the chosen size, the outline and the drop point from FDrag after this
// call, so Cancel must leave those results in place.
void TXToolBar::EndDrag()
{
    if (FOutline)
        FOutline->hide();
    FDrag.Cancel();
}

void TXToolBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        TDockControl::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (Floating()) {
        // The window does not take the activation: its form does.
        raise();
        if (!FFloatParent || !FFloatParent->FormActive())
            FForm->activateWindow();
    }
    switch (FDrag.Press(pos, size(), Floating(), CloseButtonRect(), FSizeIndex)) {
    case TBarDrag::Sizing:
        DrawOutline(QRect(mapToGlobal(QPoint(0, 0)), size()), 3);
        break;
    case TBarDrag::Pressed:
        // The drag starts with the current dock as its target, so the outline is retargeted only
        // once the mouse reaches a different one.
        FNewDock = FDockedTo;
        break;
    default:
        break;
    }
}

void TXToolBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        TDockControl::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Qt sends a double-click in place of the second press. On the close button or an edge it must
    // act as that press, or a quick second click would be lost.
    if (Floating() && (CloseButtonRect().contains(pos) || FloatEdgeAt(size(), pos) != feNone)) {
        mousePressEvent(event);
        return;
    }
    EndDrag();
    FDrag.Reset();
    if (FLastDock.data() != FDockedTo.data()) {
        // Once the event is over: the bar changes windows.
        QPointer<TDockSite> target(FLastDock);
        // Remembers that floating was meant. A null target alone could also be a dock destroyed
        // before the queued call runs, and then the bar stays where it is.
        const bool toFloat = !FLastDock;
        QMetaObject::invokeMethod(
            this,
            [this, target, toFloat] {
                if (target && FPlaceInDock.contains(target.data()))
                    FDockPos = FPlaceInDock.value(target.data());
                if (toFloat || target)
                    SetDockedTo(target);
            },
            Qt::QueuedConnection);
    }
}

void TXToolBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // SizeOutline is relative to the bar's window, so it is shifted to the screen: (0, 0) in a
    // window at (300, 200) becomes (300, 200).
    if (FDrag.State() == TBarDrag::Sizing) {
        if (FDrag.SizeTo(pos, FShapes.Sizes))
            DrawOutline(FDrag.SizeOutline().translated(mapToGlobal(QPoint(0, 0))), 3);
        return;
    }
    if (FDrag.State() != TBarDrag::Pressed && FDrag.State() != TBarDrag::Dragging) {
        if (Floating()) {
            switch (FloatEdgeAt(size(), pos)) {
            case feLeft:
            case feRight:
                setCursor(Qt::SizeHorCursor);
                break;
            case feTop:
            case feBottom:
                setCursor(Qt::SizeVerCursor);
                break;
            case feNone:
                unsetCursor();
                break;
            }
        }
        TDockControl::mouseMoveEvent(event);
        return;
    }
    if (!FDrag.MoveToDrag(pos, Floating()))
        return;
    TDockSite* target = FFloatParent ? FFloatParent->DockAt(FForm->mapFromGlobal(global)) : nullptr;
    // The outline's shape depends on the kind of target, so it is computed anew only when the
    // target changes, not at each move.
    if (target != FNewDock) {
        const TDropKind kind = !target ? dkFloating : target->Vertical() ? dkVertical : dkHorizontal;
        FDrag.Retarget(kind, FFloatRect.size(), FShapes.HorzLength, FShapes.VertLength, SharedDockMetrics());
        FNewDock = target;
    }
    DrawOutline(FDrag.DragOutline(global), FNewDock ? 1 : 3);
}

void TXToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        TDockControl::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    switch (FDrag.Release(pos, CloseButtonRect())) {
    case TBarDrag::rClose:
        // hide() runs through setVisible, which ends the drag and records the bar as hidden.
        hide();
        return;
    case TBarDrag::rSized:
        EndDrag();
        FSizeIndex = FDrag.SizeChoice();
        // Computed before setGeometry, since mapToGlobal depends on where the window stands now.
        FFloatRect = FDrag.SizeOutline().translated(mapToGlobal(QPoint(0, 0)));
        FFloatRectSet = true;
        setGeometry(FFloatRect);
        ArrangeControls();
        return;
    case TBarDrag::rNothing:
        return;
    case TBarDrag::rDropped:
        break;
    }
    EndDrag();
    const QPoint drop = FDrag.DropAt(event->globalPosition().toPoint());
    QPointer<TDockSite> target(FNewDock);
    if (!target) {
        FFloatRect.moveTopLeft(drop);
        FFloatRectSet = true;
    } else {
        FDockPos = target->mapFromGlobal(drop);
    }
    // Once the event is over: the bar may change windows.
    const bool toFloat = !target;
    QMetaObject::invokeMethod(
        this,
        [this, target, toFloat] {
            // The dock was destroyed between the drop and this call. If the target is still the
            // current place, the bar only shifts, within the dock or on the screen.
            if (!toFloat && !target)
                return;
            if (target.data() != FDockedTo.data())
                SetDockedTo(target);
            else if (target)
                target->MoveBar(this, FDockPos);
            else
                setGeometry(FFloatRect);
        },
        Qt::QueuedConnection);
}

// Also covers sizes that come from outside the bar's own code. FFloatRect is set first because
// ArrangeControls takes its width from there; a size that matches no shape leaves FSizeIndex
// unchanged.
void TXToolBar::resizeEvent(QResizeEvent* event)
{
    TDockControl::resizeEvent(event);
    if (Floating() && !FDocking) {
        FFloatRect.setSize(size());
        for (int i = 0; i < int(FShapes.Sizes.size()); ++i) {
            if (FShapes.Sizes[i] == size())
                FSizeIndex = i;
        }
        ArrangeControls();
    }
}

void TXToolBar::changeEvent(QEvent* event)
{
    TDockControl::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && Floating()) {
        // If the floating window gets the activation all the same, it is handed on to the form.
        if (isActiveWindow() && FForm && !FForm->isActiveWindow())
            FForm->activateWindow();
        update();
    }
}

void TXToolBar::paintEvent(QPaintEvent*)
{
    if (!Floating())
        return;
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    qDrawWinPanel(&p, rect(), pal, false);
    // The caption ends at y = FloatCaption, exactly where ClientOrigin places the first row of
    // buttons.
    const QRect caption(FloatFrame, FloatFrame, width() - 2 * FloatFrame, FloatCaption - FloatFrame);
    const bool active = Active();
    p.fillRect(caption,
               active ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Dark));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Light));
    const QRect close = CloseButtonRect();
    // Ends the text 4 pixels before the close button: with caption.right() at 116 and close.left()
    // at 103, the right side moves by -17 to 99. Longer captions are elided.
    const QRect text = caption.adjusted(3, 0, -(caption.right() - close.left() + 4), 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(FCaption, Qt::ElideRight, text.width()));
    qDrawWinButton(&p, close, pal, FDrag.ClosePressed());
    p.setPen(QPen(pal.color(QPalette::ButtonText), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    // An inset of 3.5 on each side leaves a 5 x 5 cross in the middle of the 12 x 12 button.
    const QRectF cross = QRectF(close).adjusted(3.5, 3.5, -3.5, -3.5);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
}

TDockSite* TXToolBar::DockedTo() const
{
    return FDockedTo;
}

TDockSite* TXToolBar::LastDock() const
{
    return FLastDock;
}

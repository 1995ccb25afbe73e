#pragma once
// TFloatBarParent is the hidden parent of one window's floating toolbars; the floating
// windows are hidden while their window is hidden or minimised, and their captions look
// active while it is active. It tells its bars so through its signals; it knows its docks as
// drop targets (TDockSite).
#include <QList>
#include <QPoint>
#include <QWidget>

class TDockSite;
class TXToolBar;

class TFloatBarParent : public QWidget {
    Q_OBJECT
public:
    // The float parent of a window, created at the first call.
    static TFloatBarParent* Of(QWidget* form);
    ~TFloatBarParent() override;

    QWidget* Form() const { return FForm; }
    // The window's docks in creation order (the drop targets) and its toolbars.
    QList<TDockSite*> Docks() const;
    QList<TXToolBar*> Bars() const;
    // The first dock whose drop zone holds the point (window coordinates), or nullptr.
    TDockSite* DockAt(QPoint formPoint) const;
    // The window and its floating bars are drawn active together.
    bool FormActive() const;
    // Floating bars show their windows only while the window is shown and not minimised.
    bool ShowsFloatingBars() const;

signals:
    // The window was shown, hidden, minimised or restored: the floating bars follow it.
    void ShowsFloatingBarsChanged(bool showing);
    // The window's activation changed: the floating captions are drawn again.
    void FormActivationChanged();
    // Sent first as the float parent goes: its bars and docks must not reach it any more.
    void Leaving();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDocks;
    friend class TXToolBar;
    explicit TFloatBarParent(QWidget* form);
    void AddDock(TDockSite* dock);
    void RemoveDock(TDockSite* dock);
    void AddBar(TXToolBar* bar);
    void RemoveBar(TXToolBar* bar);
    void FollowForm();

    QWidget* FForm;
    QList<TDockSite*> FDocks;
    QList<TXToolBar*> FBars;
    bool FShowing = false;
};

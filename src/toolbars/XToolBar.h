#pragma once
// Toolbars and the dock strip that holds them along an edge of a window. A toolbar is a
// container of speed buttons laid out in one row; the dock arranges its toolbars side by side
// and takes the height of its row. The buttons live in the toolbar, so moving a toolbar to
// another dock (or letting it float) never touches them.
#include <QFrame>
#include <QList>
#include <QString>

class QIcon;
class QToolButton;

// Metrics shared by every dock and toolbar of the program: setting one changes it for all.
class TDockControl : public QFrame {
    Q_OBJECT
public:
    explicit TDockControl(QWidget* parent = nullptr);

    static int ControlWidth();  // width of a button cell
    static int ControlHeight(); // height of a button cell
    static int Spacing();       // gap around and between groups of buttons
    static void SetControlWidth(int width);
    static void SetControlHeight(int height);
    static void SetSpacing(int spacing);
    // Column width of a vertical dock (2 S + CW) and row height of a horizontal one (2 S + CH).
    static int BarWidth();
    static int BarHeight();
};

class TXToolBar : public TDockControl {
    Q_OBJECT
public:
    explicit TXToolBar(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // Appends a speed button (flat, 25 x 25 by default) with its hint; it is named objectName.
    QToolButton* AddButton(const QString& objectName, const QString& hint, const QIcon& icon, int width = 25,
                           int height = 25);
    const QList<QToolButton*>& Buttons() const { return FControls; }

    // Length of the bar docked horizontally: S, the buttons side by side, S.
    int HorzLength() const { return FHorzLength; }
    // Offset along its dock's row, in pixels.
    int FDockOffset = 0;

    void Recalc();
    void ArrangeControls();

private:
    QString FCaption;
    QList<QToolButton*> FControls;
    int FHorzLength = 0;
};

// A horizontal dock strip with one row of toolbars and an etched bound line at its top edge.
class TDocks : public TDockControl {
    Q_OBJECT
public:
    explicit TDocks(QWidget* parent = nullptr);

    // Puts the bar at the end of the row (or at the given offset) and rearranges.
    void InsertBar(TXToolBar* bar);
    void InsertBar(TXToolBar* bar, int offset);
    void RemoveBar(TXToolBar* bar);
    const QList<TXToolBar*>& Bars() const { return FBars; }

    // Places the bars of the row by their offsets: pulled back inside on the right, never
    // overlapping, 2 pixels apart.
    void ArrangeBars();
    // Height: one row of bars with the margins, or 0 when empty.
    void UpdateSize();

    int FTopMargin = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<TXToolBar*> FBars;
};

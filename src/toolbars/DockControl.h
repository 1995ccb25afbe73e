#pragma once
#include "toolbars/DockLayout.h"

#include <QWidget>

// The common base of docks and toolbars: the shared metrics.
class TDockControl : public QWidget {
    Q_OBJECT
public:
    explicit TDockControl(QWidget* parent = nullptr);

    static int ControlWidth();  // CW, width of a button cell
    static int ControlHeight(); // CH, height of a button cell
    static int Spacing();       // S, gap around and between groups of buttons
    static void SetControlWidth(int width);
    static void SetControlHeight(int height);
    static void SetSpacing(int spacing);
    // Column width of a vertical dock (2 S + CW) and row height of a horizontal one (2 S + CH).
    static int BarWidth();
    static int BarHeight();
};

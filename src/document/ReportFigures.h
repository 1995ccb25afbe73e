#pragma once
// The figures of the computation report's pages: a value in black on yellow, "NA" until the
// first report, beside its caption.
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// A figure label, 15 pixels high, right-aligned and selectable.
QLabel* ReportFigure(QWidget* parent, const char* name, int helpContext = 0);

// Caption and value side by side on the grid's next row; a second value (a share) goes under the
// first. Returns the caption's label.
QLabel* AddFigureRow(QGridLayout* grid, const QString& caption, QLabel* value, QLabel* below = nullptr);

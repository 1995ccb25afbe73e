#pragma once
// The palette editor's strip for the iteration counts 0..limit: the colour map drawn along it
// (in a sunken bevel), the panel the colour cursors and the colour-shift cursor stand on, and
// under them the count at the mouse. Its width is the strip's scale: the editor sets it, and the
// cursors are placed on it by their counts.
#include <QWidget>

class QFrame;
class QLabel;
class TColorBar;
class TPaintBoxRanged;

class TCursorStrip : public QWidget {
    Q_OBJECT
public:
    // Heights of the strip and its parts, in pixels.
    static constexpr int StripHeight = 73;
    static constexpr int MapPanelHeight = 32; // the map inside its bevel
    static constexpr int CursorPanelHeight = 17;
    static constexpr int IndexPanelHeight = 16; // at the strip's bottom

    explicit TCursorStrip(QWidget* parent = nullptr);

    // Lays the parts out along a strip of the given width (at least 4 pixels: the map needs two
    // columns to have a scale); the strip takes that width and its fixed height.
    void SetStripWidth(int width);

    QFrame* MapPanel;           // "Panel9", the bevel around the map
    TPaintBoxRanged* MapRanged; // the map strip itself
    QFrame* CursorPanel;        // "Panel8", the parent of the cursors
    TColorBar* ShiftCursor;     // "ColorBarShift"
    QWidget* IndexPanel;        // "Panel5"
    QLabel* IndexLabel;
};

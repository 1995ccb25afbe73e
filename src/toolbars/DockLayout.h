#pragma once
// The arithmetic of the dockable toolbars, without any widget: the metrics every dock and
// toolbar share, how a toolbar lays its buttons out within a width (its groups, its docked
// lengths and its floating shapes), how a dock keeps its toolbars in rows, places them along
// each row and sizes itself, where it accepts a dropped toolbar, and the outline drawn while a
// toolbar is dragged. The widgets of XToolBar.h move and paint what this computes.
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// S = Spacing, CW = ControlWidth, CH = ControlHeight; BW = 2 S + CW is the column width of a
// vertical dock, BH = 2 S + CH the row height of a horizontal one.
struct TDockMetrics {
    int Spacing = 3;
    int ControlWidth = 22;
    int ControlHeight = 22;
    int BarWidth() const { return 2 * Spacing + ControlWidth; }
    int BarHeight() const { return 2 * Spacing + ControlHeight; }
};

// The program-wide metrics: setting one on any dock or toolbar changes it for all.
TDockMetrics& SharedDockMetrics();

enum TDockPos { dpTop = 0, dpBottom = 1, dpLeft = 2, dpRight = 3 };
inline bool IsVerticalDock(TDockPos pos)
{
    return pos == dpLeft || pos == dpRight;
}

// The outer frame of a floating toolbar's window around its controls: 3 pixels on each side,
// 19 above (caption and frame) and 2 below; the controls start at (3, 19).
constexpr int FloatFrame = 3;
constexpr int FloatCaption = 19;
constexpr QSize FloatExtra{2 * FloatFrame, FloatCaption + 2};

// ---- A toolbar's controls ---------------------------------------------------------------------

// A run of adjacent controls (touching buttons laid out side by side or one above the other).
struct TControlGroup {
    int Total = 0; // sum of the controls' widths
    int Start = 0; // index of the first control
    int Count = 0;
};

// The order in which a toolbar considers its controls: by top, then by left.
std::vector<int> ControlOrder(const std::vector<QRect>& controls);

// Groups of controls given in that order: the next control joins the previous one's group when
// it has the same top and the previous one reaches it from the left, or when it is not to the
// right of the previous one and the previous one reaches it from above.
std::vector<TControlGroup> BuildGroups(const std::vector<QRect>& controls);

// Lays the controls out within the width limit: groups continue the line with a gap of S while
// they fit, else open a new line; a group wider than the limit wraps inside itself. Returns the
// size of the laid out controls (the toolbar's client size) and, when asked, each control's place.
QSize MeasureControls(const std::vector<QRect>& controls, const std::vector<TControlGroup>& groups, int limit,
                      const TDockMetrics& m, std::vector<QPoint>* places = nullptr);

// A toolbar's shapes: the floating layouts (outer window sizes, narrowest and tallest first,
// each more than 2 pixels lower than the one before), its length docked horizontally (the
// width of the widest layout's controls) and vertically (one control per row).
struct TBarShapes {
    std::vector<QSize> Sizes;
    int HorzLength = 0;
    int VertLength = 0;
};
TBarShapes ComputeSizes(const std::vector<QRect>& controls, const std::vector<TControlGroup>& groups,
                        const TDockMetrics& m);

// The floating layout chosen while an edge of the floating window is dragged: for the top or
// bottom edge, the first layout whose outer height is at most h, else the last; for the left
// or right edge, the last layout whose outer width is at most w, else the first.
int LayoutForHeight(const std::vector<QSize>& sizes, int h);
int LayoutForWidth(const std::vector<QSize>& sizes, int w);

// The edge of a floating window under a point of its frame (window coordinates), or feNone
// inside the frame (the caption counts as inside).
enum TFloatEdge { feNone = 0, feLeft = 1, feRight = 2, feTop = 3, feBottom = 4 };
TFloatEdge FloatEdgeAt(QSize window, QPoint p);

// The outline that follows the mouse while a toolbar is dragged: over no dock, the floating
// size with the mouse at (half its width, 8); over a horizontal dock, HorzLength x BH with the
// mouse at (half the length, 8); over a vertical dock, BW x VertLength with the mouse at
// (8, half the length). The rectangle is relative to the grab point (its top-left is -grab).
struct TDragOutline {
    QSize Size;
    QPoint Grab; // where the mouse holds the outline, from its top-left corner
};
enum TDropKind { dkFloating, dkHorizontal, dkVertical };
TDragOutline DragOutlineFor(TDropKind kind, QSize floatSize, int horzLength, int vertLength,
                            const TDockMetrics& m);

// ---- A dock's rows -------------------------------------------------------------------------------

// What the dock arithmetic reads and writes of a toolbar docked in it.
struct TDockedBar {
    int DockRow = 0;
    int DockOffset = 0; // along the row, in pixels
    int HorzLength = 0;
    int VertLength = 0;
    QRect Bounds; // where the last ArrangeBars placed it, in the dock's coordinates
};

class TDockLayout {
public:
    explicit TDockLayout(TDockPos position = dpTop, const TDockMetrics* metrics = &SharedDockMetrics());

    TDockPos Position() const { return FPosition; }
    void SetPosition(TDockPos position) { FPosition = position; }
    bool Vertical() const { return IsVerticalDock(FPosition); }
    const TDockMetrics& Metrics() const { return *FMetrics; }

    // Edges with an etched bound line: each also gets a 2-pixel margin inside the dock.
    void SetBoundLines(bool top, bool bottom, bool left, bool right);
    bool BoundLine(TDockPos edge) const;
    int TopMargin() const { return FTopMargin; }
    int BottomMargin() const { return FBottomMargin; }
    int LeftMargin() const { return FLeftMargin; }
    int RightMargin() const { return FRightMargin; }

    const std::vector<std::vector<TDockedBar*>>& Rows() const { return FRows; }
    bool Contains(const TDockedBar* bar) const;
    bool Empty() const { return FRows.empty(); }

    // The row for a bar whose top-left corner (dock coordinates) is p: counting from the top
    // margin in rows of BH (columns of BW and the left margin for a vertical dock), a top
    // within a quarter row of row r joins it, one between r + 1/4 and r + 3/4 opens a new row
    // at r + 1 (between -3/4 and -1/4, a new first row), one below the last row a new last
    // row. The new row, when one is opened, is already in Rows().
    int FindRow(QPoint p);

    // p is the bar's top-left corner in the dock's coordinates. Each ends with ArrangeBars.
    void InsertBar(TDockedBar* bar, QPoint p);
    void RemoveBar(TDockedBar* bar);
    void MoveBar(TDockedBar* bar, QPoint p);

    // The dock's length (its width, or its height for a vertical dock); negative while the
    // dock has no real size yet (then no bar is pulled back).
    void SetDockLength(int length);
    int DockLength() const { return FLength; }

    // Places the bars of every row along the dock: a bar sticking out at the far end is pulled
    // back, then a bar that would overlap the one before it is pushed after it (this wins, so a
    // full row runs past the end); bars are 2 pixels apart. Offsets are changed for good.
    void ArrangeBars();

    // The dock's depth for its rows (its height, or its width for a vertical dock): 0 without rows.
    int Extent() const;

    // Where a dropped toolbar docks here: the dock's rectangle in its form, widened by 10
    // pixels along the dock and 20 across it.
    QRect DropZone(const QRect& dockInForm) const;

    // The shadow lines of the etched lines the dock paints (each has its highlight line one
    // pixel below, or right of it for a vertical line): bound lines, lines between rows and
    // the marks before and after each bar, for a dock of this client size.
    std::vector<QLine> EtchLines(QSize client) const;

private:
    void Renumber();
    void SortRow(std::vector<TDockedBar*>& row);
    int Along(QPoint p) const { return Vertical() ? p.y() : p.x(); }
    int Across(QPoint p) const { return Vertical() ? p.x() : p.y(); }
    int Length(const TDockedBar* bar) const { return Vertical() ? bar->VertLength : bar->HorzLength; }
    int Depth() const { return Vertical() ? FMetrics->BarWidth() : FMetrics->BarHeight(); }

    TDockPos FPosition;
    const TDockMetrics* FMetrics;
    int FTopMargin = 0, FBottomMargin = 0, FLeftMargin = 0, FRightMargin = 0;
    int FLength = -1;
    std::vector<std::vector<TDockedBar*>> FRows;
};

/*
 * Builds the strip's widgets once and places them by hand, without a layout. The constructor only
 * creates and names the parts, leaving the map and cursor panels unsized, so SetStripWidth has to
 * run before pixel positions on the strip mean anything.
 */
#include "paletteeditor/CursorStrip.h"

#include "paletteeditor/ColorBar.h"
#include "ui/DialogParts.h"
#include "ui/HelpContexts.h"
#include "ui/PaintBoxRanged.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

TCursorStrip::TCursorStrip(QWidget* parent) : QWidget(parent)
{
    Named(this, "Panel4", hcPaletteStrip);
    MapPanel = Named(new QFrame(this), "Panel9");
    MapPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MapPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    MapRanged = Named(new TPaintBoxRanged(MapPanel), "MapRanged");
    MapRanged->setCursor(Qt::SplitHCursor);
    CursorPanel = Named(new QFrame(this), "Panel8");
    CursorPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ShiftCursor = Named(new TColorBar(CursorPanel), "ColorBarShift");
    ShiftCursor->SetColor(0);
    ShiftCursor->setToolTip(QStringLiteral("Décalage des couleurs"));
    ShiftCursor->hide();
    IndexPanel = Named(new QWidget(this), "Panel5");
    IndexLabel = Named(new QLabel(IndexPanel), "IndexLabel");
    IndexLabel->setGeometry(0, 0, 60, IndexPanelHeight);
}

void TCursorStrip::SetStripWidth(int width)
{
    // Placed at once rather than through a layout: the editor places the cursors by the map's
    // width right after a change of scale, before any event runs.
    const int w = std::max(width, 4);
    // The three panels take 32 + 17 + 16 = 65 of the 73 pixels, so 8 stay free between the cursor
    // panel, which ends at 49, and the index panel, which starts at 57.
    setFixedSize(w, StripHeight);
    MapPanel->setGeometry(0, 0, w, MapPanelHeight);
    MapRanged->setGeometry(1, 1, w - 2, MapPanelHeight - 2);
    CursorPanel->setGeometry(0, MapPanelHeight, w, CursorPanelHeight);
    // The shift cursor keeps its old x here; the caller moves it to fit the new width.
    ShiftCursor->setGeometry(ShiftCursor->x(), 0, 5, CursorPanelHeight);
    IndexPanel->setGeometry(0, StripHeight - IndexPanelHeight, w, IndexPanelHeight);
}

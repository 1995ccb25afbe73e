/*
 * Builds the value labels of the report pages and places them with their captions in a grid.
 */
#include "document/ReportFigures.h"

#include "ui/DialogParts.h"

#include <QGridLayout>
#include <QLabel>

QLabel* ReportFigure(QWidget* parent, const char* name, int helpContext)
{
    auto* label = Named(new QLabel(QStringLiteral("NA"), parent), name, helpContext);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    // Without this the label would not paint the palette's Window colour behind its text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(150);
    label->setContentsMargins(4, 1, 4, 1);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* AddFigureRow(QGridLayout* grid, const QString& caption, QLabel* value, QLabel* below)
{
    // Read before anything is added; a value placed below extends the grid, so the next call
    // starts under it.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, value->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    if (below)
        grid->addWidget(below, row + 1, 1);
    return label;
}

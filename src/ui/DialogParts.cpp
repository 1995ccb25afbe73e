/*
 * Builds a caption label tied to its control, which must not be null.
 */
#include "ui/DialogParts.h"

#include <QLabel>
#include <QWidget>

QLabel* LabelFor(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

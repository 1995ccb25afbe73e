#pragma once
// Small pieces the program's dialogs are built from: a control with its object name and help
// context in one expression, a caption label for a control, and the dialog frame's title bar.
#include "ui/HelpKey.h"

#include <QLatin1String>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// Gives the widget its object name and, unless helpContext is 0, its help context (HelpKey.h);
// returns the widget, so that a control is made, named and stored in one line.
template <class W> W* Named(W* widget, const char* name, int helpContext = 0)
{
    widget->setObjectName(QLatin1String(name));
    if (helpContext)
        SetHelpContext(widget, helpContext);
    return widget;
}

// A caption beside its control, made on the control's parent; the "&" letter of the caption
// gives the control the focus.
QLabel* LabelFor(const QString& caption, QWidget* buddy);

// A dialog frame: the title bar with the system menu and the close button, no minimise or
// maximise button. A dialog that has those adds Qt::WindowMinMaxButtonsHint, a help button
// Qt::WindowContextHelpButtonHint.
inline constexpr Qt::WindowFlags DialogFrameFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowCloseButtonHint;

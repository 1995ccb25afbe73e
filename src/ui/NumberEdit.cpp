#include "ui/NumberEdit.h"

#include "base/MessageService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

// Swallows the mouse press that is on its way to the control the user clicked while a box's
// message was shown: the focus went back to the box, the click must not act half-way (a button
// pressed without its release). It goes away at the next turn of the event loop.
class TSwallowPress : public QObject {
public:
    TSwallowPress()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            qApp->removeEventFilter(this);
            return true;
        }
        return false;
    }
};

} // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    OnExit = [this] { CheckExit(); };
}

bool TNumberEdit::IsValid() const
{
    Convert();
    return FErrorPos == 0;
}

bool TNumberEdit::CheckExit()
{
    Convert();
    if (FErrorPos == 0)
        return true;
    if (FChecking)
        return false;
    FChecking = true;
    const int errorPos = FErrorPos;
    MessageDlg(ErrorMessage(), mtWarning, mbOK);
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(std::clamp(errorPos - 1, 0, int(text().size())));
    FChecking = false;
    return false;
}

void TNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the same window is leaving the box: not a window
    // switch, a menu or a pop-up, nor a box that is being hidden.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::MenuBarFocusReason || FChecking || !isVisible() || !OnExit)
        return;
    if (const QWidget* next = QApplication::focusWidget()) {
        if (next->window() != window() || next->property(NoExitCheckProperty).toBool())
            return;
    }
    if (reason == Qt::MouseFocusReason) {
        Convert();
        if (FErrorPos != 0) {
            QPointer<TNumberEdit> self(this);
            OnExit();
            if (self && hasFocus())
                new TSwallowPress;
            return;
        }
    }
    OnExit();
}

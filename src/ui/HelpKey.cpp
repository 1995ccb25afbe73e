#include "ui/HelpKey.h"

#include "ui/Help.h"
#include "ui/HelpContexts.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
class THelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        if (type == QEvent::ShortcutOverride) {
            if (!watched->isWidgetType())
                return QObject::eventFilter(watched, event);
            // Claims the key, so that no shortcut takes it; the key press follows.
            event->accept();
            return true;
        }
        // The window object sees the key first and hands it to its focused widget: act there.
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat())
            ShowHelp(CurrentHelpContext(static_cast<QWidget*>(watched)));
        return true;
    }
};

QPointer<THelpKeyFilter> gFilter;
} // namespace

void SetHelpContext(QWidget* widget, int context)
{
    if (!widget)
        return;
    widget->setProperty(HelpContextProperty, context > 0 ? QVariant(context) : QVariant());
}

int OwnHelpContext(const QWidget* widget)
{
    if (!widget)
        return 0;
    bool ok = false;
    const int context = widget->property(HelpContextProperty).toInt(&ok);
    return ok && context > 0 ? context : 0;
}

int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const int context = OwnHelpContext(w); context && HasHelpTopic(context))
            return context;
    }
    return 0;
}

int CurrentHelpContext(const QWidget* receiver)
{
    const QWidget* start = receiver;
    if (start && start->isWindow() && start->focusWidget())
        start = start->focusWidget();
    if (!start)
        start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeModalWidget();
    if (!start)
        start = QApplication::activeWindow();
    // A control that the keyboard never reaches (a label showing a value, even a selectable
    // one; a speed button) answers under the mouse, in the same window.
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (start && under && under->window() == start->window()) {
        for (const QWidget* w = under; w && !w->isWindow() && !(w->focusPolicy() & Qt::TabFocus);
             w = w->parentWidget()) {
            if (const int context = OwnHelpContext(w); context && HasHelpTopic(context))
                return context;
        }
    }
    const int context = HelpContextOf(start);
    return context ? context : hcContents;
}

void InstallHelpKey()
{
    if (gFilter || !qApp)
        return;
    gFilter = new THelpKeyFilter(qApp);
    qApp->installEventFilter(gFilter);
}

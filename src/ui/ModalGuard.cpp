#include "ui/ModalGuard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
// A window of the program that has just been minimised while a modal window is open.
bool ShouldRestoreMinimized(const QWidget* window, const QWidget* activeModal)
{
    return window && activeModal && window->isWindow() && (window->windowState() & Qt::WindowMinimized);
}

class TModalMinimizeGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (ShouldRestoreMinimized(window, QApplication::activeModalWidget())) {
                // After the state change has been handled: the window comes back, the modal
                // window on top of it.
                QPointer<QWidget> target(window);
                QTimer::singleShot(0, this, [target] {
                    if (!target || !(target->windowState() & Qt::WindowMinimized))
                        return;
                    target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
                    target->show();
                    if (QWidget* modal = QApplication::activeModalWidget()) {
                        modal->raise();
                        modal->activateWindow();
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void InstallModalMinimizeGuard()
{
    static QPointer<TModalMinimizeGuard> guard;
    if (guard || !qApp)
        return;
    guard = new TModalMinimizeGuard(qApp);
    qApp->installEventFilter(guard);
}

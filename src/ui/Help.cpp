#include "ui/Help.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
const QString ContentsTopic = QStringLiteral(":/help/index.html");

// Context numbers that have a topic of their own.
const std::pair<int, const char*> Topics[] = {
    {1, "index.html"},
};

QPointer<THelpWindow> gHelpWindow;

void DeleteHelpWindow()
{
    delete gHelpWindow.data();
}
} // namespace

// The resource of the context number's own topic; empty when it has none.
static QString OwnTopicPath(int context)
{
    for (const auto& [number, file] : Topics) {
        if (number == context) {
            const QString path = QStringLiteral(":/help/") + QLatin1String(file);
            if (QFile::exists(path))
                return path;
        }
    }
    return QString();
}

bool HasHelpTopic(int context)
{
    return !OwnTopicPath(context).isEmpty();
}

QString HelpTopicPath(int context)
{
    const QString own = OwnTopicPath(context);
    return own.isEmpty() ? ContentsTopic : own;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Aide de Quorbit"));
    resize(620, 520);
    FBrowser = new QTextBrowser(this);
    FBrowser->setOpenExternalLinks(true);
    auto* contents = new QPushButton(QStringLiteral("&Sommaire"), this);
    auto* back = new QPushButton(QStringLiteral("< &Précédent"), this);
    auto* close = new QPushButton(QStringLiteral("&Fermer"), this);
    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(1); });
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    back->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FBrowser);
}

void THelpWindow::ShowTopic(int context)
{
    FContext = context;
    const QString path = HelpTopicPath(context);
    if (QFile::exists(path)) {
        FBrowser->setSource(QUrl(QStringLiteral("qrc") + path));
    } else {
        FBrowser->setHtml(QStringLiteral("<h1>Aide de Quorbit</h1>"
                                         "<p>Les pages d'aide ne sont pas disponibles.</p>"));
    }
}

void THelpWindow::SetOwner(QWidget* owner)
{
    if (owner == parentWidget())
        return;
    if (QWidget* previous = parentWidget())
        previous->removeEventFilter(this);
    // A new parent takes a window off the screen: it comes back where it was.
    const bool visible = isVisible();
    const QRect where = geometry();
    setParent(owner, windowFlags());
    if (owner)
        owner->installEventFilter(this);
    if (visible) {
        setGeometry(where);
        show();
    }
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A modal dialog the window belongs to has closed (a dialog that is minimised, or the
    // main window, keeps it). The dialog may be destroyed at once: the window stands alone
    // for a moment, then passes to whichever window now owns help.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous() &&
        parentWidget()->isModal()) {
        SetOwner(nullptr);
        QTimer::singleShot(0, this, [this] {
            if (QWidget* owner = HelpOwner(); owner != this)
                SetOwner(owner);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void THelpWindow::PlaceOverOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : free;
    QRect r = frameGeometry();
    r.setSize(r.size().boundedTo(free.size()));
    r.moveCenter(over.center());
    // Inside the free area, its title bar first.
    r.moveLeft(std::clamp(r.left(), free.left(), std::max(free.left(), free.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), free.top(), std::max(free.top(), free.bottom() - r.height() + 1)));
    move(r.topLeft());
}

THelpWindow* HelpWindow()
{
    return gHelpWindow.data();
}

QWidget* HelpOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

void ShowHelp(int context)
{
    if (!gHelpWindow) {
        gHelpWindow = new THelpWindow;
        qAddPostRoutine(DeleteHelpWindow);
    }
    THelpWindow* help = gHelpWindow;
    help->SetOwner(HelpOwner());
    help->ShowTopic(context);
    if (!help->isVisible()) {
        help->PlaceOverOwner();
        help->show();
    }
    help->raise();
    help->activateWindow();
}

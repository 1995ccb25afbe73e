#include "ui/Help.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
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

QString HelpTopicPath(int context)
{
    for (const auto& [number, file] : Topics) {
        if (number == context) {
            const QString path = QStringLiteral(":/help/") + QLatin1String(file);
            if (QFile::exists(path))
                return path;
        }
    }
    return ContentsTopic;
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
    const QString path = HelpTopicPath(context);
    if (QFile::exists(path)) {
        FBrowser->setSource(QUrl(QStringLiteral("qrc") + path));
    } else {
        FBrowser->setHtml(QStringLiteral("<h1>Aide de Quorbit</h1>"
                                         "<p>Les pages d'aide ne sont pas disponibles.</p>"));
    }
}

THelpWindow* HelpWindow()
{
    return gHelpWindow.data();
}

void ShowHelp(int context)
{
    if (!gHelpWindow) {
        gHelpWindow = new THelpWindow;
        qAddPostRoutine(DeleteHelpWindow);
    }
    gHelpWindow->ShowTopic(context);
    gHelpWindow->show();
    gHelpWindow->raise();
    gHelpWindow->activateWindow();
}

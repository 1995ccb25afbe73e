/*
 * Turns help context numbers into HTML resource pages and shows them in one window made on demand.
 * ShowHelp picks the window that should own help, reparents the help window to it, loads the
 * topic, and places and shows the window if it was hidden. Lookups by number go through FindTopic,
 * so an unlisted number and a listed one whose page is absent both lead to the contents page. When
 * a modal owner hides, the event filter detaches the help window and a zero timer finds it a new
 * owner.
 */
#include "ui/Help.h"

#include "ui/HelpContexts.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString ContentsTopic = QStringLiteral(":/help/index.html");

// Context numbers that have a topic of their own: the page, and the place in it of a control.
struct TTopic {
    int Context;
    const char* File;
    const char* Anchor;
};
// An empty anchor means the top of the page. A number belongs in one row, because the search stops
// at the first match.
const TTopic Topics[] = {
    {hcContents, "index.html", ""},
    {hcPreferences, "preferences.html", ""},
    {hcPaletteEditor, "palette.html", ""},
    {hcRGBEdit, "curseur.html", ""},
    {hcHistoryView, "historique.html", ""},
    {hcJPEGQuality, "jpeg.html", ""},
    {hcPageSetup, "miseenpage.html", ""},
    {hcRandomPalette, "aleatoire.html", ""},
    {hcStatistics, "statistiques.html", ""},
    {hcOpenParamFile, "ouvrir.html", ""},
    {hcSaveParamFile, "enregistrer.html", ""},
    {hcSaveImage, "image.html", ""},
    {hcToolbars, "barres.html", ""},
    {hcParamDialog, "parametres.html", ""},
    {hcRGBEditHelpButton, "curseur.html", "aide"},
    {hcRenderCommand, "rendu.html", ""},
    {hcDocument, "fractale.html", ""},
    {hcParamEpsilon, "parametres.html", "epsilon"},
    {hcParamMaxIter, "parametres.html", "iterations"},
    {hcParamWindow, "parametres.html", "fenetre"},
    {hcParamOrtho, "parametres.html", "ortho"},
    {hcParamMagnification, "parametres.html", "grossissement"},
    {hcParamWindowResolution, "parametres.html", "resolution-fenetre"},
    {hcParamUserResolution, "parametres.html", "resolution-fixe"},
    {hcPrefBeep, "preferences.html", "beep"},
    {hcPrefShowStatistics, "preferences.html", "statistiques"},
    {hcPrefDefaultsFile, "preferences.html", "defaut"},
    {hcPrefBrowse, "preferences.html", "parcourir"},
    {hcPrefSaveOnExit, "preferences.html", "sauver-en-quittant"},
    {hcPrefSave, "preferences.html", "sauver"},
    {hcPrefShowRGB, "preferences.html", "rvb"},
    {hcPrefColorBarWidth, "preferences.html", "largeur-curseurs"},
    {hcPrefRefreshPalette, "preferences.html", "rafraichir"},
    {hcPrefHistorySize, "preferences.html", "historique"},
    {hcPrefWindowSize, "preferences.html", "taille"},
    {hcPrefShowHints, "preferences.html", "bulles"},
    {hcPrefToolBar, "preferences.html", "barre-outils"},
    {hcPalettePatternCombo, "palette.html", "palettes"},
    {hcPaletteColorField, "palette.html", "couleurs"},
    {hcPaletteScaleSpin, "palette.html", "echelle"},
    {hcPaletteScaleZero, "palette.html", "echelle-0"},
    {hcPaletteScaleOne, "palette.html", "echelle-1"},
    {hcPaletteStrip, "palette.html", "bande"},
    {hcRGBEditChannels, "curseur.html", "canaux"},
    {hcRGBEditSurprise, "curseur.html", "surprise"},
    {hcRGBEditColor, "curseur.html", "couleur"},
    {hcHistoryPreview, "historique.html", "apercu"},
    {hcHistorySpin, "historique.html", "fleches"},
    {hcPageSetupImage, "miseenpage.html", "image"},
    {hcPageSetupScale, "miseenpage.html", "echelle"},
    {hcPageSetupMaximum, "miseenpage.html", "maximum"},
    {hcPageSetupCenterH, "miseenpage.html", "centrer-h"},
    {hcPageSetupCenterV, "miseenpage.html", "centrer-v"},
    {hcStatIterations, "statistiques.html", "iterations"},
    {hcStatPixels, "statistiques.html", "pixels"},
    {hcStatIterationsPerPixel, "statistiques.html", "moyenne"},
    {hcStatMaxIter, "statistiques.html", "limite"},
    {hcStatPixelsInM, "statistiques.html", "dans-m"},
    {hcStatTotalTime, "statistiques.html", "temps"},
    {hcStatPixelsPerSecond, "statistiques.html", "pixels-seconde"},
    {hcStatIterationsPerSecond, "statistiques.html", "iterations-seconde"},
    {hcStatUniformSquares, "statistiques.html", "carres"},
    {hcStatUniformShare, "statistiques.html", "part-carres"},
    {hcStatIterationsSaved, "statistiques.html", "economisees"},
    {hcStatTimeSaved, "statistiques.html", "temps-economise"},
    {hcZoom, "zoom.html", ""},
    {hcStorePalette, "memoriser.html", ""},
};

const TTopic* FindTopic(int context)
{
    for (const TTopic& topic : Topics) {
        if (topic.Context == context) {
            // A listed number whose page is not in the resources counts as having no topic, so
            // HasHelpTopic and the page lookup agree about it.
            if (QFile::exists(QStringLiteral(":/help/") + QLatin1String(topic.File)))
                return &topic;
            return nullptr;
        }
    }
    return nullptr;
}

// Owners delete their child widgets, the help window included. The QPointer then turns null, and
// the next ShowHelp makes a new window.
QPointer<THelpWindow> gHelpWindow;

// Runs while the application object is being destroyed, as widgets must not outlive it. Deleting a
// null pointer does nothing, so a window already gone with its owner does no harm.
void DeleteHelpWindow()
{
    delete gHelpWindow.data();
}
} // namespace

bool HasHelpTopic(int context)
{
    return FindTopic(context) != nullptr;
}

QString HelpTopicPath(int context)
{
    if (const TTopic* topic = FindTopic(context))
        return QStringLiteral(":/help/") + QLatin1String(topic->File);
    return ContentsTopic;
}

QUrl HelpTopicUrl(int context)
{
    // QFile reads resources at ":/", QUrl at "qrc:/", hence the prefix. For 24 the path
    // ":/help/curseur.html" becomes "qrc:/help/curseur.html", and the anchor below makes it
    // "qrc:/help/curseur.html#aide".
    QUrl url(QStringLiteral("qrc") + HelpTopicPath(context));
    const TTopic* topic = FindTopic(context);
    if (topic && *topic->Anchor)
        url.setFragment(QLatin1String(topic->Anchor));
    return url;
}

QList<int> HelpContextNumbers()
{
    QList<int> numbers;
    for (const TTopic& topic : Topics)
        numbers << topic.Context;
    // Sorting here keeps the result in increasing order wherever a row is added to the table.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Aide de Quorbit"));
    resize(620, 520);
    FBrowser = new QTextBrowser(this);
    // Web links go to the desktop's browser, while links between help pages load in place.
    FBrowser->setOpenExternalLinks(true);
    auto* contents = new QPushButton(QStringLiteral("&Sommaire"), this);
    auto* back = new QPushButton(QStringLiteral("< &Précédent"), this);
    auto* close = new QPushButton(QStringLiteral("&Fermer"), this);
    // 1 is hcContents.
    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(1); });
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // backwardAvailable comes only with navigation, so the starting state, with no history yet, is
    // set by hand.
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

void THelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape arrives here once the focused child has left it unhandled; with a modifier held it
    // goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void THelpWindow::ShowTopic(int context)
{
    // Keeps the number asked for, even when the contents page stands in for it. Links followed
    // inside the browser do not change it.
    FContext = context;
    const QString path = HelpTopicPath(context);
    // HelpTopicPath returns the contents page without checking that it exists, so this test
    // catches resources that lack it and shows a built-in text instead.
    if (QFile::exists(path)) {
        FBrowser->setSource(HelpTopicUrl(context));
    } else {
        FBrowser->setHtml(QStringLiteral("<h1>Aide de Quorbit</h1>"
                                         "<p>Les pages d'aide ne sont pas disponibles.</p>"));
    }
}

void THelpWindow::SetOwner(QWidget* owner)
{
    // Reparenting hides the window, so an unchanged owner is left alone.
    if (owner == parentWidget())
        return;
    // The event filter follows the owner: it leaves the old one here and is put on the new one
    // below.
    if (QWidget* previous = parentWidget())
        previous->removeEventFilter(this);
    // A new parent takes a window off the screen: it comes back where it was.
    const bool visible = isVisible();
    const QRect where = geometry();
    // The flags must be passed again: setParent with the parent alone would turn the window into a
    // child embedded in its owner.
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
        // Detaching cannot wait for the timer, since a dialog deleted before then would delete the
        // help window as its child.
        SetOwner(nullptr);
        // With this as context object, the call is dropped if the help window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* owner = HelpOwner(); owner != this)
                SetOwner(owner);
        });
    }
    // The event is only watched, so the owner still receives it.
    return QWidget::eventFilter(watched, event);
}

void THelpWindow::PlaceOverOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // A hidden owner still decides the screen, but the window is then centred on the free area.
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : free;
    QRect r = frameGeometry();
    r.setSize(r.size().boundedTo(free.size()));
    r.moveCenter(over.center());
    // Inside the free area, its title bar first.
    r.moveLeft(std::clamp(r.left(), free.left(), std::max(free.left(), free.right() - r.width() + 1)));
    // QRect::bottom() is top + height - 1, hence the + 1. With a free area from 0 to 1079 and a
    // height of 520, the largest top is 560, which puts the last row at 1079. std::max keeps the
    // upper limit from falling below the lower one, which std::clamp requires.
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
    // With several visible main windows, the first in Qt's list is taken.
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
        // Registered again for each window made; the extra calls find a null pointer.
        qAddPostRoutine(DeleteHelpWindow);
    }
    THelpWindow* help = gHelpWindow;
    // The owner comes first, because PlaceOverOwner reads it and reparenting may hide and reshow
    // the window.
    help->SetOwner(HelpOwner());
    help->ShowTopic(context);
    // A window already on the screen stays where the user put it.
    if (!help->isVisible()) {
        help->PlaceOverOwner();
        help->show();
    }
    help->raise();
    help->activateWindow();
}

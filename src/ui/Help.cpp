#include "ui/Help.h"

#include "ui/HelpContexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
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
            if (QFile::exists(QStringLiteral(":/help/") + QLatin1String(topic.File)))
                return &topic;
            return nullptr;
        }
    }
    return nullptr;
}

QPointer<THelpWindow> gHelpWindow;

void DeleteHelpWindow()
{
    delete gHelpWindow.data();
}
} // namespace

QString HelpTopicPath(int context)
{
    if (const TTopic* topic = FindTopic(context))
        return QStringLiteral(":/help/") + QLatin1String(topic->File);
    return ContentsTopic;
}

QUrl HelpTopicUrl(int context)
{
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
    std::sort(numbers.begin(), numbers.end());
    return numbers;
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
        FBrowser->setSource(HelpTopicUrl(context));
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

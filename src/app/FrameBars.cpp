// The frame's menus, its three toolbars and its status bar: how they are made, which document
// actions the toolbar's buttons follow, and the document list at the end of "Fenêtres".
#include "app/Glyphs.h"
#include "app/MdiWindows.h"
#include "app/QuorbitMDIFrame.h"
#include "document/Kestrova.h"
#include "document/KeyTable.h"
#include "toolbars/ActionButton.h"
#include "toolbars/Docks.h"
#include "toolbars/XToolBar.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"
#include "ui/MouseReadout.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

namespace {
// A panel of the frame's status bar: it asks for its width and gives room back when the frame
// is narrow (its text is then cut at its edge instead of running over the next panel).
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int preferredWidth, QWidget* parent) : QLabel(parent), FPreferredWidth(preferredWidth) {}
    QSize sizeHint() const override { return {FPreferredWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {std::min(FPreferredWidth, 40), QLabel::minimumSizeHint().height()};
    }

private:
    int FPreferredWidth;
};

QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = QKeySequence())
{
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}
} // namespace

void TQuorbitMDIFrame::CreateMenus()
{
    Fichier = new QMenu(QStringLiteral("&Fichier"), this);
    Ouvrirunfichierparamtre1 = AddItem(Fichier, QStringLiteral("Ouvrir un fichier paramètre..."),
                                       QKeySequence(Qt::CTRL | Qt::Key_O));
    Dfaut1 = AddItem(Fichier, QStringLiteral("Paramètres par défaut"));
    Fichier->addSeparator(); // N7
    Prfrences1 = AddItem(Fichier, QStringLiteral("Préférences..."));
    Quitter1 = AddItem(Fichier, QStringLiteral("Quitter"), QKeySequence(Qt::ALT | Qt::Key_F4));

    Fentres1 = new QMenu(QStringLiteral("Fe&nêtres"), this);
    Dupliquerfentre1 = AddItem(Fentres1, QStringLiteral("Dupliquer"), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Whenever a document is open its own "Dupliquer fenêtre" is in the menu bar with the same
    // key and the same command; two live actions on one key would cancel each other out.
    Dupliquerfentre1->setShortcutContext(Qt::WidgetShortcut);
    Fentres1->addSeparator(); // N2
    Fermer1 = AddItem(Fentres1, QStringLiteral("Fermer"));
    Fermertoutes1 = AddItem(Fentres1, QStringLiteral("Fermer toutes"));
    Fentres1->addSeparator(); // N3
    Mos1 = AddItem(Fentres1, QStringLiteral("Mosaïque"));
    Cascade1 = AddItem(Fentres1, QStringLiteral("Cascade"));
    FWindowList = new TWindowListMenu(Fentres1, this);

    Aide1 = new QMenu(QStringLiteral("&Aide"), this);
    Sommaire2 = AddItem(Aide1, QStringLiteral("Sommaire..."));
    Aide1->addSeparator(); // N1
    Apropos2 = AddItem(Aide1, QStringLiteral("A propos..."));

    connect(Ouvrirunfichierparamtre1, &QAction::triggered, this, [this] { Ouvrirunfichierparamtre1Click(); });
    connect(Dfaut1, &QAction::triggered, this, [this] { Dfaut1Click(); });
    connect(Prfrences1, &QAction::triggered, this, [this] { Prfrences1Click(); });
    connect(Quitter1, &QAction::triggered, this, [this] { Quitter1Click(); });
    connect(Dupliquerfentre1, &QAction::triggered, this, [this] { Dupliquerfentre1Click(); });
    connect(Fermer1, &QAction::triggered, this, [this] { Fermer1Click(); });
    connect(Fermertoutes1, &QAction::triggered, this, [this] { Fermertoutes1Click(); });
    connect(Mos1, &QAction::triggered, this, [this] { Mos1Click(); });
    connect(Cascade1, &QAction::triggered, this, [this] { Cascade1Click(); });
    connect(Sommaire2, &QAction::triggered, this, [this] { Sommaire2Click(); });
    connect(Apropos2, &QAction::triggered, this, [this] { Apropos2Click(); });
    connect(Fentres1, &QMenu::aboutToShow, this, &TQuorbitMDIFrame::UpdateWindowMenu);

    // F1: the help topic of the focused control's window (the frame, a document, a dialog).
    SetHelpContext(this, FrameHelpContext);
    InstallHelpKey();

    MergeMenus();
}

void TQuorbitMDIFrame::CreateToolbars()
{
    TDockControl::SetControlHeight(26);
    TDockControl::SetControlWidth(25);
    TDockControl::SetSpacing(2);

    // Top (with its bound line), left and right; the side docks are empty, so 0 wide.
    Docks1 = new TDocks(this, dpTop);
    Docks1->setObjectName(QStringLiteral("Docks1"));
    Docks1->SetBoundLines(true, false, false, false);
    Docks2 = new TDocks(this, dpLeft);
    Docks2->setObjectName(QStringLiteral("Docks2"));
    Docks3 = new TDocks(this, dpRight);
    Docks3->setObjectName(QStringLiteral("Docks3"));
    XToolBar1 = new TXToolBar(QStringLiteral("Outils fichier"), this);
    XToolBar1->setObjectName(QStringLiteral("XToolBar1"));
    XToolBar3 = new TXToolBar(QStringLiteral("Outils navigation"), this);
    XToolBar3->setObjectName(QStringLiteral("XToolBar3"));
    XToolBar2 = new TXToolBar(QStringLiteral("Outils"), this);
    XToolBar2->setObjectName(QStringLiteral("XToolBar2"));
    for (TXToolBar* bar : {XToolBar1, XToolBar3, XToolBar2})
        SetHelpContext(bar, hcToolbars);

    LedOnImage = MakeGlyphIcon(TGlyph::LedOn);
    LedOffImage = MakeGlyphIcon(TGlyph::LedOff);

    DefaultButton = XToolBar1->AddButton(QStringLiteral("DefaultButton"), QStringLiteral("Nouvelle fractale"),
                                         MakeGlyphIcon(TGlyph::NewFractal));
    SpeedButton1 = XToolBar1->AddButton(QStringLiteral("SpeedButton1"),
                                        QStringLiteral("Ouverture d'un fichier paramètres"),
                                        MakeGlyphIcon(TGlyph::Open));
    SaveImageButton =
        XToolBar1->AddButton(QStringLiteral("SaveImageButton"), QStringLiteral("Enregistrer l'image sous"),
                             MakeGlyphIcon(TGlyph::SaveImage));
    SaveParamButton = XToolBar1->AddButton(QStringLiteral("SaveParamButton"),
                                           QStringLiteral("Enregistrer les paramètres sous"),
                                           MakeGlyphIcon(TGlyph::SaveParams));
    BackButton = XToolBar3->AddButton(QStringLiteral("BackButton"), QStringLiteral("Vue précédente"),
                                      MakeGlyphIcon(TGlyph::Back));
    CalcButton = XToolBar3->AddButton(QStringLiteral("CalcButton"),
                                      QStringLiteral("Lancer/arrêter le calcul"), LedOffImage);
    NextButton = XToolBar3->AddButton(QStringLiteral("NextButton"), QStringLiteral("Vue suivante"),
                                      MakeGlyphIcon(TGlyph::Forward));
    ViewButton = XToolBar2->AddButton(QStringLiteral("ViewButton"), QStringLiteral("Selectionner vue"),
                                      MakeGlyphIcon(TGlyph::ViewList));
    PaletteButton =
        XToolBar2->AddButton(QStringLiteral("PaletteButton"), QStringLiteral("Editeur de palette"),
                             MakeGlyphIcon(TGlyph::Palette));
    OptionButton =
        XToolBar2->AddButton(QStringLiteral("OptionButton"), QStringLiteral("Paramètres du calcul"),
                             MakeGlyphIcon(TGlyph::Options));
    PrefButton = XToolBar2->AddButton(QStringLiteral("PrefButton"), QStringLiteral("Préférences"),
                                      MakeGlyphIcon(TGlyph::Preferences));

    // One action per command: the menu's for the frame's own commands, the active document's
    // for its image, palette and options (none while no document is open), and the toolbar's
    // own for the rest, each disabled until a document is open.
    BindButton(DefaultButton, Dfaut1);
    BindButton(SpeedButton1, Ouvrirunfichierparamtre1);
    BindButton(PrefButton, Prfrences1);
    FSaveImageLink = BindButton(SaveImageButton, nullptr);
    FPaletteLink = BindButton(PaletteButton, nullptr);
    FOptionLink = BindButton(OptionButton, nullptr);
    const struct {
        QToolButton* button;
        void (TQuorbitMDIFrame::*run)();
        QAction** action;
    } own[] = {{SaveParamButton, &TQuorbitMDIFrame::SaveParamButtonClick, &SaveParamAction},
               {BackButton, &TQuorbitMDIFrame::BackButtonClick, &BackAction},
               {CalcButton, &TQuorbitMDIFrame::CalcButtonClick, &CalcAction},
               {NextButton, &TQuorbitMDIFrame::NextButtonClick, &NextAction},
               {ViewButton, &TQuorbitMDIFrame::ViewButtonClick, &ViewAction}};
    for (const auto& command : own) {
        auto* action = new QAction(command.button->toolTip(), this);
        action->setObjectName(command.button->objectName() + QStringLiteral("Action"));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, command.run);
        BindButton(command.button, action);
        *command.action = action;
    }

    AddExploringKeys();

    // Side by side, from the left: "Outils fichier", "Outils navigation", "Outils".
    int offset = 0;
    for (TXToolBar* bar : {XToolBar1, XToolBar3, XToolBar2}) {
        Docks1->InsertBar(bar, QPoint(offset, 0));
        offset += bar->HorzLength() + 2;
    }

    // A right click on a toolbar or a dock lists the toolbars: a closed one comes back.
    auto* barsMenu = new QMenu(this);
    barsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
    for (TXToolBar* bar : {XToolBar1, XToolBar3, XToolBar2}) {
        QAction* shown = barsMenu->addAction(bar->Caption());
        shown->setCheckable(true);
        shown->setChecked(bar->BarVisible());
        connect(shown, &QAction::toggled, bar, [bar](bool on) { bar->setVisible(on); });
        connect(bar, &TXToolBar::VisibleChanged, shown, [shown](TXToolBar*, bool on) {
            const QSignalBlocker block(shown);
            shown->setChecked(on);
        });
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{Docks1, Docks2, Docks3, XToolBar1, XToolBar3, XToolBar2}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, barsMenu,
                [barsMenu, w](const QPoint& p) { barsMenu->popup(w->mapToGlobal(p)); });
    }
}

void TQuorbitMDIFrame::CreateStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0 is wide enough for a whole mouse readout in this font (two 18-decimal numbers).
    const QString widestReadout = QStringLiteral("x=-0.000000000000000000  y=-0.000000000000000000");
    const int widths[2] = {std::max(320, StatusBar1->fontMetrics().horizontalAdvance(widestReadout) + 12),
                           50};
    for (int i = 0; i < 2; ++i) {
        auto* panel = new TStatusPanel(widths[i], StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        StatusPanels[i] = panel;
        // Permanent widgets stay visible while a menu's tip is shown.
        StatusBar1->addPermanentWidget(panel, i == 0 ? 0 : 1);
    }
}

void TQuorbitMDIFrame::MergeMenus()
{
    QList<QMenu*> menus;
    if (TKestrova* doc = ClientArea ? ActiveDocument() : nullptr)
        menus = doc->Menus();
    else
        menus = {Fichier};
    menus << Fentres1 << Aide1;
    QList<QAction*> wanted;
    for (QMenu* m : menus)
        wanted << m->menuAction();
    if (menuBar()->actions() == wanted)
        return;
    menuBar()->clear();
    for (QMenu* m : menus)
        menuBar()->addMenu(m);
}

void TQuorbitMDIFrame::UpdateWindowMenu()
{
    FWindowList->Update(ClientArea);
}

QList<QAction*> TQuorbitMDIFrame::WindowListActions() const
{
    return FWindowList->Actions();
}

void TQuorbitMDIFrame::LinkDocumentButtons(TKestrova* doc)
{
    // These run a command of the document and follow it: they stay disabled while the
    // document does not offer the command.
    FSaveImageLink->SetAction(doc ? doc->Enregistrerlimagesous1 : nullptr);
    FPaletteLink->SetAction(doc ? doc->Couleurs1 : nullptr);
    FOptionLink->SetAction(doc ? doc->ParamtresCalcul : nullptr);
}

void TQuorbitMDIFrame::UpdateButtons()
{
    TKestrova* doc = FNoChild ? nullptr : ActiveDocument();
    LinkDocumentButtons(doc);
    if (!doc) {
        for (QAction* a : {BackAction, CalcAction, NextAction, ViewAction, SaveParamAction})
            a->setEnabled(false);
        return;
    }
    CalcAction->setEnabled(true);
    SaveParamAction->setEnabled(true);

    const bool on = doc->Computing();
    if (on != FCalcGlyphOn) {
        CalcButton->setIcon(on ? LedOnImage : LedOffImage);
        FCalcGlyphOn = on;
    }
    UpdateHistoryButtons();
}

void TQuorbitMDIFrame::SetFramePanelText(int panel, const QString& text)
{
    if (panel == 0) {
        // A deep view's readout is abbreviated to the panel; its tip holds every digit.
        const QString shown = MouseReadout::Abbreviated(text);
        StatusPanels[0]->setText(shown);
        StatusPanels[0]->setToolTip(shown == text ? QString() : text);
    } else if (panel == 1) {
        StatusPanels[panel]->setText(text);
    }
}

void TQuorbitMDIFrame::AddExploringKeys()
{
    // The history and the full screen at the top of "Fenêtres", where the menu shows their keys.
    Pleinecran1 = new QAction(QStringLiteral("Plein écran"), this);
    Pleinecran1->setCheckable(true);
    connect(Pleinecran1, &QAction::toggled, this, [this](bool on) {
        if (on) {
            FMaximizedBeforeFullScreen = isMaximized();
            showFullScreen();
        } else if (FMaximizedBeforeFullScreen) {
            showMaximized();
        } else {
            showNormal();
        }
    });
    QAction* first = Fentres1->actions().value(0);
    Fentres1->insertActions(first, {BackAction, NextAction, Pleinecran1});
    Fentres1->insertSeparator(first);
    AssignKeys({Dfaut1, Quitter1, Fermer1, BackAction, NextAction, Pleinecran1});
}

#include "app/QuorbitMDIFrame.h"

#include "app/FrameGeometry.h"
#include "app/Glyphs.h"
#include "app/MdiWindows.h"
#include "app/PreferencesFile.h"
#include "app/PreferencesForm.h"
#include "app/RecentFiles.h"
#include "app/Signals.h"
#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "document/AboutDialog.h"
#include "document/DefaultView.h"
#include "document/HistoryView.h"
#include "document/ImageView.h"
#include "document/JPEGQualityDialog.h"
#include "document/Kestrova.h"
#include "document/PageSetupForm.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/Statistics.h"
#include "document/ZoomDialog.h"
#include "engine/BitmapRanged.h"
#include "paletteeditor/PatternForm.h"
#include "toolbars/ActionButton.h"
#include "toolbars/XToolBar.h"
#include "ui/FileDialogs.h"
#include "ui/Help.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"
#include "ui/ModalGuard.h"
#include "ui/ModalRunner.h"
#include "ui/MouseReadout.h"
#include "ui/PaintBoxRanged.h"
#include "ui/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>

// The help topics are compiled into this library; a static library needs them named once.
static void InitHelpResources()
{
    Q_INIT_RESOURCE(help);
}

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

// Room the window manager's decorations take around the frame before they can be measured.
const QMargins AssumedDecorations(4, 30, 4, 8);
} // namespace

THistoryButtonStates HistoryButtonStates(int position, int count)
{
    // The current view: the last one at the end of the list (position = count), else the one
    // at the position. Back whenever an earlier view exists, Next whenever a later one does.
    THistoryButtonStates s;
    const int current = position >= count ? count - 1 : position;
    s.Back = current >= 1;
    s.Next = current >= 0 && current <= count - 2;
    s.View = count > 0;
    return s;
}

void CreateApplicationForms(TQuorbitMDIFrame* frame)
{
    if (!ParamDialog2)
        ParamDialog2 = new TParamDialog2(frame);
    if (!AboutDialog)
        AboutDialog = new TAboutDialog(frame);
    if (!ZoomDialog)
        ZoomDialog = new TZoomDialog(frame);
    if (!PreferencesForm)
        PreferencesForm = new TPreferencesForm(frame);
    if (!HistoryView)
        HistoryView = new THistoryView(frame);
    if (!StatisticsForm)
        StatisticsForm = new TStatistics(frame);
    if (!PageSetupForm)
        PageSetupForm = new TPageSetupForm(frame);
    if (!JPEGQualityDialog)
        JPEGQualityDialog = new TJPEGQualityDialog(frame);
    CreatePatternForms(frame);
}

// ---- Creation ----------------------------------------------------------------------------------

TQuorbitMDIFrame::TQuorbitMDIFrame(QWidget* parent) : TDragNDropForm(parent)
{
    InitHelpResources();
    setObjectName(QStringLiteral("QuorbitMDIFrame"));
    // The program's icon for every window, message boxes included.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(ProgramIcon());
    InstallModalMinimizeGuard();

    CreateMenus();
    CreateToolbars();
    CreateStatusBar();

    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ClientArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(ClientArea, &QMdiArea::subWindowActivated, this, &TQuorbitMDIFrame::SubWindowActivated);

    // The top dock across the frame; the left and right docks beside the documents.
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Docks1, 0, 0, 1, 3);
    layout->addWidget(Docks2, 1, 0);
    layout->addWidget(ClientArea, 1, 1);
    layout->addWidget(Docks3, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    setCentralWidget(central);

    // Our file dialogs start in the current folder, not in the last one Qt remembers for the
    // user (which may be a folder whose listing cannot be read, such as /proc).
    OpenDialogParam =
        new QFileDialog(this, QStringLiteral("Charger des paramètres existants"), QDir::currentPath());
    OpenDialogParam->setObjectName(QStringLiteral("OpenDialogParam"));
    OpenDialogParam->setOption(QFileDialog::DontUseNativeDialog, true);
    OpenDialogParam->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogParam->setFileMode(QFileDialog::ExistingFiles);
    OpenDialogParam->setDefaultSuffix(QStringLiteral("qbx"));
    // (The dialog trims the blank in front of the second filter's name.)
    OpenDialogParam->setNameFilters({QStringLiteral("FichiersQuorbit (*.qbx)"), ImageView::OpenFilter,
                                     QStringLiteral(" Tous fichiers (*.*)")});
    PrepareFileDialog(OpenDialogParam, OpenDialogHelpContext);

    // The hint setting acts on every tool tip of the program.
    qApp->installEventFilter(this);

    FormCreate();
    // Once the preferences give the size of a new document.
    PlaceFrame();
}

TQuorbitMDIFrame::~TQuorbitMDIFrame()
{
    // The documents go first, while the frame they report to is still whole: their workers
    // stop, then the windows are deleted without the frame reacting any more.
    for (TKestrova* doc : Documents())
        doc->StopComputing();
    disconnect(ClientArea, nullptr, this, nullptr);
    const QList<QMdiSubWindow*> subs = ClientArea->subWindowList();
    for (QMdiSubWindow* sub : subs)
        disconnect(sub, nullptr, this, nullptr);
    FNoChild = true;
    qDeleteAll(subs);
    // The printer's dialogs refer to it: they go first.
    delete PrintDialog1;
    delete PrinterSetupDialog1;
    delete FPrinter;
}

QRect TQuorbitMDIFrame::ScreenFreeArea() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int TQuorbitMDIFrame::CascadeStep() const
{
    return MdiWindows::CascadeStep(ClientArea);
}

QSize TQuorbitMDIFrame::StartClientAreaSize() const
{
    // A new document whole, and room for a few more cascading below it; at least 600 x 400.
    // (A preferred size beyond any widget's is held to that size first: the sum must not
    // overflow for a hand-edited quorbit.ini.)
    const int room = 3 * CascadeStep();
    return QSize(std::clamp(PrefWindowWidth, 1, QWIDGETSIZE_MAX) + room,
                 std::clamp(PrefWindowHeight, 1, QWIDGETSIZE_MAX) + room)
        .expandedTo(QSize(600, 400));
}

void TQuorbitMDIFrame::PlaceFrame()
{
    const QRect usable = ScreenFreeArea().marginsRemoved(AssumedDecorations);
    if (const std::optional<TFrameGeometry> saved = ReadFrameGeometry(PreferencesFileName())) {
        // Where the last run left it, brought back onto the screen if it no longer fits there.
        setGeometry(FitInside(saved->Normal, usable));
        if (saved->Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Around the client area: the menu bar, the toolbars and the status bar above and below,
    // the area's own frame on every side.
    const int areaFrame = 2 * ClientArea->frameWidth();
    const int chromeHeight = sizeHint().height() - ClientArea->sizeHint().height() + areaFrame;
    const QSize wanted = StartClientAreaSize() + QSize(areaFrame, chromeHeight);
    QRect r(QPoint(0, 0), wanted.boundedTo(usable.size()).expandedTo(minimumSizeHint()));
    r.moveCenter(usable.center());
    setGeometry(FitInside(r, usable));
}

void TQuorbitMDIFrame::FitFrameToScreen()
{
    // The decorations are known now: the whole frame, title bar included, stays on the screen.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect free = ScreenFreeArea();
    const QRect outer = frameGeometry();
    if (free.contains(outer))
        return;
    const QMargins decorations(geometry().left() - outer.left(), geometry().top() - outer.top(),
                               outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
    setGeometry(FitInside(geometry(), free.marginsRemoved(decorations)));
}

void TQuorbitMDIFrame::FormCreate()
{
    // First the preferences the rest of the start-up may depend on, and the frame's own state.
    SetEarlyPreferenceDefaults();
    FDefaultScanMode = smDefault;
    FOpenCommandLine = true;
    FChildCounter = 0;
    // Where the preferences file lives.
    InitAppDir();
    SetTitle(QString());
    // Every other preference; hints on.
    SetPreferenceDefaults();
    PrefShowHints = true;
    LoadPreferences();
    // The recent files, at the end of "&Fichier" and of every document's "&Fichier".
    MDIRecentFiles = new TMDIRecentFiles(this);
    MDIRecentFiles->SetMenu(Fichier);
    MDIRecentFiles->IniFileName = QStringLiteral("quorbit.ini");
    MDIRecentFiles->IniSection = QStringLiteral("Recent");
    MDIRecentFiles->SetMaxRecentFiles(4);
    MDIRecentFiles->OnFileOpenQuery = [this](QObject* sender, const QString& fileName) {
        MDIRecentFilesFileOpenQuery(sender, fileName);
    };
    MDIRecentFiles->LoadFromIni();
    // Files dropped from the desktop.
    SetDragAccept(true);
    OnDragNDrop = [this](QObject* sender, const QStringList& files) { FilesDropped(sender, files); };
}

namespace {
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

    Fentres1 = new QMenu(QStringLiteral("Fenêtres"), this);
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

    Aide1 = new QMenu(QStringLiteral("Aide"), this);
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

// ---- Title, activation, buttons ----------------------------------------------------------

void TQuorbitMDIFrame::SetTitle(const QString& suffix)
{
    const QString caption = QStringLiteral("Quorbit") + suffix;
    SetFrameCaption(caption);
    FApplicationTitle = caption;
}

void TQuorbitMDIFrame::SetFrameCaption(const QString& caption)
{
    FFrameCaption = caption;
    setWindowTitle(caption);
}

void TQuorbitMDIFrame::ChildActivated(TKestrova* doc)
{
    if (!doc)
        return;
    FActiveDocument = doc;
    SetTitle(QStringLiteral(" - ") + doc->Caption());
    FNoChild = false;
    MergeMenus();
    UpdateButtons();
}

void TQuorbitMDIFrame::ChildClosing(TKestrova*)
{
    if (ClientArea->subWindowList().size() == 1) {
        SetFrameCaption(QStringLiteral("Quorbit"));
        // Nothing is left to show a position or a status.
        for (QLabel* panel : StatusPanels)
            panel->clear();
        FNoChild = true;
        UpdateButtons();
    }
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

void TQuorbitMDIFrame::UpdateHistoryButtons()
{
    const TViewHistory& history = HistoryViewForm()->History();
    const THistoryButtonStates s = HistoryButtonStates(history.Position(), history.Count());
    BackAction->setEnabled(s.Back);
    NextAction->setEnabled(s.Next);
    ViewAction->setEnabled(s.View);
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

TKestrova* TQuorbitMDIFrame::ActiveDocument() const
{
    // The document that said it was activated: the area may not have caught up with it yet.
    if (FActiveDocument && ClientArea->subWindowList().contains(FActiveDocument->SubWindow()))
        return FActiveDocument;
    QMdiSubWindow* sub = ClientArea->currentSubWindow();
    if (!sub)
        sub = ClientArea->activeSubWindow();
    return sub ? qobject_cast<TKestrova*>(sub->widget()) : nullptr;
}

QList<TKestrova*> TQuorbitMDIFrame::Documents() const
{
    QList<TKestrova*> docs;
    for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* doc = qobject_cast<TKestrova*>(sub->widget()))
            docs.append(doc);
    }
    return docs;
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

void TQuorbitMDIFrame::SubWindowActivated(QMdiSubWindow* sub)
{
    if (sub)
        FActiveDocument = qobject_cast<TKestrova*>(sub->widget());
    MergeMenus();
    LinkDocumentButtons(FNoChild ? nullptr : ActiveDocument());
    UpdateWindowMenu();
}

void TQuorbitMDIFrame::UpdateWindowMenu()
{
    FWindowList->Update(ClientArea);
}

QList<QAction*> TQuorbitMDIFrame::WindowListActions() const
{
    return FWindowList->Actions();
}

// ---- Documents -------------------------------------------------------------------------------

TKestrova* TQuorbitMDIFrame::CreateDocument()
{
    QMdiSubWindow* previous = ClientArea->activeSubWindow();
    const bool maximized = previous && previous->isMaximized();
    auto* doc = new TKestrova(this);
    SetHelpContext(doc, DocumentHelpContext);
    // The recent-files entries of its "&Fichier", for as long as it lives.
    if (MDIRecentFiles) {
        MDIRecentFiles->RegisterMenu(doc->Fichier);
        QPointer<TMDIRecentFiles> recent(MDIRecentFiles);
        connect(doc, &QObject::destroyed, this, [recent, doc] {
            if (recent)
                recent->UnregisterMenu(doc);
        });
    }
    // A new name (the parameters saved under another) shows at once in the title when the
    // document is the active one.
    connect(doc, &QWidget::windowTitleChanged, this, [this, doc] {
        if (FActiveDocument == doc)
            SetTitle(QStringLiteral(" - ") + doc->Caption());
    });
    QMdiSubWindow* sub = ClientArea->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] {
        MergeMenus();
        UpdateWindowMenu();
    });
    // Its normal place before it is shown: the preferred size, at the next free step of the
    // cascade from the top left. Maximised, it goes back there when restored.
    doc->SetPreferences();
    MdiWindows::PlaceNewWindow(ClientArea, sub);
    sub->show();
    ClientArea->setActiveSubWindow(sub);
    // A new document opens maximised when the active one was (the area does so on activation).
    if (maximized && !sub->isMaximized())
        sub->showMaximized();
    return doc;
}

TKestrova* TQuorbitMDIFrame::NewChild()
{
    ++FChildCounter;
    TKestrova* doc = CreateDocument();
    doc->SetCaption(QStringLiteral("Sans titre") + QString::number(FChildCounter));
    SetTitle(QStringLiteral(" - ") + doc->Caption());
    return doc;
}

TKestrova* TQuorbitMDIFrame::OpenParamFile(const QString& fileName)
{
    // A PNG or JPEG image opens as the view it carries (document/ImageView.h).
    const bool viewImage = IsViewImageName(fileName);
    if (!HasParamFileExtension(fileName) && !viewImage) {
        MessageDlg(QStringLiteral("Format de fichier non reconnu.\r") + fileName, mtError, mbCancel);
        return nullptr;
    }
    if (!QFileInfo(fileName).isFile()) {
        MessageDlg(QStringLiteral("Fichier non trouvé.\r") + fileName, mtError, mbCancel);
        return nullptr;
    }
    // The file is read first: one that cannot be read (too large, not readable, an image without
    // a view) opens no window.
    TParamFileData data;
    QString refusal;
    if (viewImage) {
        refusal = FileAccess::RefusalReason(fileName);
        if (!refusal.isEmpty()) {
            MessageDlg(QStringLiteral("Impossible de lire le fichier (%1).\r%2").arg(refusal, fileName),
                       mtError, mbCancel);
            return nullptr;
        }
        const std::optional<TParamFileData> imageView = ReadImageView(fileName);
        if (!imageView) {
            MessageDlg(QStringLiteral("Format de fichier non reconnu.\r") + fileName, mtError, mbCancel);
            return nullptr;
        }
        data = *imageView;
    } else {
        try {
            data = ReadParamFile(fileName, &refusal);
        } catch (const std::bad_alloc&) {
            refusal = FileAccess::NoMemoryReason();
        }
        if (!refusal.isEmpty()) {
            MessageDlg(QStringLiteral("Impossible de lire le fichier (%1).\r%2").arg(refusal, fileName),
                       mtError, mbCancel);
            return nullptr;
        }
    }
    TKestrova* doc = CreateDocument();
    ++FChildCounter;
    doc->SetCaption(QFileInfo(fileName).fileName());
    doc->SetParams(data);
    SetTitle(QStringLiteral(" - ") + doc->Caption());
    doc->SetStoreView(true);
    doc->SetArithmetic(FDefaultArithmetic);
    doc->Changed();
    doc->SetModified(false);
    AddRecentFile(fileName);
    return doc;
}

void TQuorbitMDIFrame::OpenCommandLine(const QStringList& arguments)
{
    // Each argument names one file (a name with blanks comes as one argument): each opens, in
    // order, and one that cannot is said as for any other opening.
    for (const QString& name : arguments) {
        if (!name.isEmpty())
            OpenParamFile(name);
    }
}

void TQuorbitMDIFrame::StartUp(const QStringList& arguments)
{
    if (FOpenCommandLine)
        OpenCommandLine(arguments);
    FOpenCommandLine = false;
}

void TQuorbitMDIFrame::AddRecentFile(const QString& fileName)
{
    // Absolute, so that the entry still opens the file from another folder.
    if (MDIRecentFiles)
        MDIRecentFiles->AddFile(fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath());
}

void TQuorbitMDIFrame::MDIRecentFilesFileOpenQuery(QObject*, const QString& fileName)
{
    OpenParamFile(fileName);
}

void TQuorbitMDIFrame::FilesDropped(QObject*, const QStringList& files)
{
    for (const QString& file : files)
        OpenParamFile(file);
}

// ---- Printer ---------------------------------------------------------------------------------

QPrinter* TQuorbitMDIFrame::Printer()
{
    // The system's default printer; a machine without any prints into a PDF file.
    if (!FPrinter)
        FPrinter = new QPrinter(QPrinter::HighResolution);
    return FPrinter;
}

bool TQuorbitMDIFrame::RunPrintDialog()
{
    if (!PrintDialog1) {
        PrintDialog1 = new QPrintDialog(Printer(), this);
        PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
        // One picture on one page: no page range, selection or copies to collate.
        PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintSelection, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintToFile, true);
    }
    return RunModal(PrintDialog1) == mrOk;
}

void TQuorbitMDIFrame::RunPrinterSetupDialog()
{
    if (!PrinterSetupDialog1) {
        PrinterSetupDialog1 = new QPageSetupDialog(Printer(), this);
        PrinterSetupDialog1->setObjectName(QStringLiteral("PrinterSetupDialog1"));
    }
    // Qt calls its dialog "Mise en page", the name of the document's own page dialog: this one
    // takes its command's name.
    PrinterSetupDialog1->setWindowTitle(QStringLiteral("Configurer l'impression"));
    RunModal(PrinterSetupDialog1);
}

// ---- Preferences ---------------------------------------------------------------------------

void TQuorbitMDIFrame::LoadPreferences()
{
    TFramePreferences values{FDefaultScanMode, FDefaultArithmetic};
    QString reason;
    try {
        ::LoadPreferences(PreferencesFileName(), values, &reason);
    } catch (const std::bad_alloc&) {
        reason = FileAccess::NoMemoryReason();
    }
    // The defaults stay; the file, which could not be read, is never written over.
    if (!reason.isEmpty())
        MessageDlg(QStringLiteral("Impossible de lire les préférences (%1).\r%2")
                       .arg(reason, QDir::toNativeSeparators(PreferencesFileName())),
                   mtError, mbOK);
    FDefaultScanMode = values.DefaultScanMode;
    FDefaultArithmetic = values.DefaultArithmetic;
    if (!PrefShowHints)
        QToolTip::hideText();
}

bool TQuorbitMDIFrame::SavePreferences()
{
    const QString file = PreferencesFileName();
    if (::SavePreferences(file, {FDefaultScanMode, FDefaultArithmetic}))
        return true;
    MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(QDir::toNativeSeparators(file)), mtError, mbOK);
    return false;
}

void TQuorbitMDIFrame::EditPreferences()
{
    if (!PreferencesForm)
        CreateApplicationForms(this);
    TFramePreferences values{FDefaultScanMode, FDefaultArithmetic};
    const bool applied = PreferencesForm->Edit(values);
    // What the dialog took before a refused size is kept, though nothing is written then.
    FDefaultScanMode = values.DefaultScanMode;
    FDefaultArithmetic = values.DefaultArithmetic;
    if (applied)
        SavePreferences();
}

// ---- Menu commands ------------------------------------------------------------------------

void TQuorbitMDIFrame::Ouvrirunfichierparamtre1Click()
{
    OpenDialogParam->setWindowTitle(QStringLiteral("Ouvrir un fichier de paramètres"));
    ClearFileName(OpenDialogParam);
    if (RunFileDialog(OpenDialogParam) != mrOk)
        return;
    for (const QString& file : OpenDialogParam->selectedFiles())
        OpenParamFile(file);
}

void TQuorbitMDIFrame::Dfaut1Click()
{
    TKestrova* doc = NewChild();
    const bool found = QFileInfo(PrefDefaultsFile).isFile();
    // Without its file the document shows the built-in view, and the user is told why.
    if (found)
        doc->ReadParam(PrefDefaultsFile);
    else
        doc->SetParams(BuiltInDefaultView());
    doc->SetScanMode(smRecursive);
    doc->Changed();
    doc->SetModified(false);
    if (!found) {
        const QString name = PrefDefaultsFile.isEmpty()
                                 ? QStringLiteral("(aucun fichier choisi)")
                                 : QDir::toNativeSeparators(QFileInfo(PrefDefaultsFile).absoluteFilePath());
        MessageDlg(QStringLiteral("Le fichier des paramètres par défaut est introuvable :\r%1\r\r"
                                  "La fenêtre montre la vue par défaut.\rUn autre fichier se choisit "
                                  "dans les préférences (onglet « Calcul »).")
                       .arg(name),
                   mtWarning, mbOK);
    }
    // The recent-files entries of every "&Fichier" menu.
    MDIRecentFiles->RebuildMenu();
    MDIRecentFiles->RebuildChildMenus();
}

void TQuorbitMDIFrame::Prfrences1Click()
{
    EditPreferences();
}

void TQuorbitMDIFrame::Quitter1Click()
{
    close();
}

void TQuorbitMDIFrame::Dupliquerfentre1Click()
{
    TKestrova* source = ActiveDocument();
    if (!source)
        return;
    // A private directory for the copy's parameter file; it goes away with everything in it.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(QDir::tempPath()), mtError, mbOK);
        return;
    }
    const QString file = dir.filePath(QStringLiteral("~~quorbit.qbx"));
    QFile::remove(file);
    if (!source->SaveParamAs(file))
        return; // the document has said why
    TKestrova* copy = NewChild();
    copy->ReadParam(file);
    QFile::remove(file);
    copy->SetStoreView(true);
    copy->Image() = source->Image();
    copy->PaintBox->UpdateMapping();
    copy->ColorMap() = source->ColorMap();
    copy->SetModified(false);
    copy->RepaintDocument();
}

void TQuorbitMDIFrame::Fermer1Click()
{
    if (QMdiSubWindow* sub = ClientArea->currentSubWindow())
        sub->close();
}

void TQuorbitMDIFrame::Fermertoutes1Click()
{
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::CreationOrder))
        subs.append(sub);
    // From the last to the first, each through its own question; a refusal ("Annuler") stops
    // there and leaves the ones before it open.
    for (qsizetype i = subs.size() - 1; i >= 0; --i) {
        if (subs[i] && !subs[i]->close())
            break;
    }
}

void TQuorbitMDIFrame::Mos1Click()
{
    MdiWindows::Tile(ClientArea);
}

void TQuorbitMDIFrame::Cascade1Click()
{
    MdiWindows::Cascade(ClientArea);
}

void TQuorbitMDIFrame::Sommaire2Click()
{
    ShowHelp(FrameHelpContext);
}

void TQuorbitMDIFrame::Apropos2Click()
{
    if (!AboutDialog)
        CreateApplicationForms(this);
    RunModal(AboutDialog);
}

// ---- Toolbar buttons --------------------------------------------------------------------------

void TQuorbitMDIFrame::SaveParamButtonClick()
{
    if (TKestrova* doc = ActiveDocument())
        doc->Enregistrerlesparamtressous1Click();
}

void TQuorbitMDIFrame::BackButtonClick()
{
    if (TKestrova* doc = ActiveDocument())
        HistoryViewForm()->GoBack(doc);
}

void TQuorbitMDIFrame::CalcButtonClick()
{
    TKestrova* doc = ActiveDocument();
    if (!doc)
        return;
    if (doc->Computing())
        doc->StopComputing();
    else
        doc->Compute();
}

void TQuorbitMDIFrame::NextButtonClick()
{
    if (TKestrova* doc = ActiveDocument())
        HistoryViewForm()->GoForward(doc);
}

void TQuorbitMDIFrame::ViewButtonClick()
{
    // The history is shared: the button serves a document that has not computed a view of its
    // own yet (whose menu item is still disabled) as well.
    if (TKestrova* doc = ActiveDocument())
        doc->ShowHistory();
}

// ---- Closing ---------------------------------------------------------------------------------

void TQuorbitMDIFrame::closeEvent(QCloseEvent* event)
{
    // Every document, in order, may refuse; then nothing closes.
    for (TKestrova* doc : Documents()) {
        if (!doc->CanClose()) {
            event->ignore();
            return;
        }
    }
    if (PrefSaveOnExit)
        SavePreferences();
    // The recent-files list, whatever PrefSaveOnExit says.
    if (MDIRecentFiles && !MDIRecentFiles->SaveToIni())
        MessageDlg(
            QStringLiteral("Ne peut écrire dans %1").arg(QDir::toNativeSeparators(MDIRecentFiles->IniPath())),
            mtError, mbOK);
    // So is the frame's place, for the next run (a file that cannot be written keeps the
    // previous one: nothing of the user's work depends on it).
    WriteFrameGeometry(PreferencesFileName(), {normalGeometry(), bool(windowState() & Qt::WindowMaximized)});
    // And the folder the file dialogs start in.
    WriteLastFolder(PreferencesFileName());
    event->accept();
}

void TQuorbitMDIFrame::QuitOnSignal(int signal)
{
    QStringList unsaved;
    for (TKestrova* doc : Documents()) {
        if (doc->Modified())
            unsaved << doc->Caption();
        doc->SetModified(false);
    }
    if (!unsaved.isEmpty())
        std::fprintf(stderr, "quorbit: fin demandée (%s) : documents modifiés non enregistrés : %s\n",
                     SignalName(signal), unsaved.join(QStringLiteral(", ")).toLocal8Bit().constData());
    // Nothing is asked from now on: a message goes to standard error, a dialog counts as
    // cancelled, and every event loop ends (an open dialog's with it).
    SetMessageService(nullptr);
    SetModalHook([](QDialog*) { return int(mrCancel); });
    close();
    QApplication::exit(0);
}

void TQuorbitMDIFrame::changeEvent(QEvent* event)
{
    // A maximised document adds " - [its caption]" to the frame's title; the title already
    // names the active document.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != FFrameCaption)
        setWindowTitle(FFrameCaption);
    QMainWindow::changeEvent(event);
}

bool TQuorbitMDIFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !FFittedToScreen) {
        FFittedToScreen = true;
        FitFrameToScreen();
    }
    return QMainWindow::event(event);
}

bool TQuorbitMDIFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !PrefShowHints)
        return true;
    return TDragNDropForm::eventFilter(watched, event);
}

#include "app/QuorbitMDIFrame.h"

#include "app/FrameGeometry.h"
#include "app/MdiWindows.h"
#include "app/PreferencesFile.h"
#include "app/PreferencesForm.h"
#include "app/RecentFiles.h"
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
#include "toolbars/Docks.h"
#include "toolbars/XToolBar.h"
#include "ui/FileDialogs.h"
#include "ui/Help.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"
#include "ui/ModalGuard.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"
#include "ui/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <utility>

// The help topics are compiled into this library; a static library needs them named once.
static void InitHelpResources()
{
    Q_INIT_RESOURCE(help);
}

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
    HistoryView->SetHistory(&frame->History());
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
    if (HistoryView && &HistoryView->History() == &FHistory)
        HistoryView->SetHistory(nullptr);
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

void TQuorbitMDIFrame::UpdateHistoryButtons()
{
    const TViewHistory& history = FHistory;
    const THistoryButtonStates s = HistoryButtonStates(history.Position(), history.Count());
    BackAction->setEnabled(s.Back);
    NextAction->setEnabled(s.Next);
    ViewAction->setEnabled(s.View);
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

void TQuorbitMDIFrame::SubWindowActivated(QMdiSubWindow* sub)
{
    if (sub)
        FActiveDocument = qobject_cast<TKestrova*>(sub->widget());
    MergeMenus();
    LinkDocumentButtons(FNoChild ? nullptr : ActiveDocument());
    UpdateWindowMenu();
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
    MdiWindows::LeaveKeysToFrame(sub,
                                 Fichier->actions() + Fentres1->actions() + doc->findChildren<QAction*>());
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
    TKestrova* copy = NewChild();
    copy->CopyViewFrom(*source);
    copy->SetStoreView(true);
    copy->Image() = source->Image();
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
        doc->HistoryBack();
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
        doc->HistoryForward();
}

void TQuorbitMDIFrame::ViewButtonClick()
{
    // The history is shared: the button serves a document that has not computed a view of its
    // own yet (whose menu item is still disabled) as well.
    if (TKestrova* doc = ActiveDocument())
        doc->ShowHistory();
}

// ---- Window events -------------------------------------------------------------------------

void TQuorbitMDIFrame::changeEvent(QEvent* event)
{
    // A maximised document adds " - [its caption]" to the frame's title; the title already
    // names the active document.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != FFrameCaption)
        setWindowTitle(FFrameCaption);
    QMainWindow::changeEvent(event);
}

bool TQuorbitMDIFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !PrefShowHints)
        return true;
    return TDragNDropForm::eventFilter(watched, event);
}

#pragma once
// The program's main window: an MDI frame holding any number of fractal documents, the main
// menu (whose "&Fichier" gives way to the active document's menus), the three toolbars whose
// buttons act on the active document, and the status bar the documents write into.
#include "app/DragNDropForm.h"
#include "document/DocumentHost.h"
#include "document/ViewHistory.h"
#include "engine/EngineTypes.h"
#include "ui/HelpContexts.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QFileDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPageSetupDialog;
class QPrintDialog;
class QPrinter;
class QStatusBar;
class QToolButton;
class TActionButtonLink;
class TDocks;
class TKestrova;
class TMDIRecentFiles;
class TWindowListMenu;
class TXToolBar;

// Which history buttons are enabled for a history at position P (1-based) holding N views.
struct THistoryButtonStates {
    bool Back = false, Next = false, View = false;
    bool operator==(const THistoryButtonStates&) const = default;
};
THistoryButtonStates HistoryButtonStates(int position, int count);

class TQuorbitMDIFrame : public TDragNDropForm, public TDocumentHost {
    Q_OBJECT
public:
    explicit TQuorbitMDIFrame(QWidget* parent = nullptr);
    ~TQuorbitMDIFrame() override;

    // ---- Operations ---------------------------------------------------------------------------
    // A new untitled document ("Sans titre" + counter), active.
    TKestrova* NewChild();
    // Opens a parameter file into a new document, or tells why not (and returns nullptr).
    TKestrova* OpenParamFile(const QString& fileName);
    // Each argument after the program's name names a parameter file: each opens in a document
    // of its own, in order; one that cannot is said and the others still open.
    void OpenCommandLine(const QStringList& arguments);
    // What the program does once its windows exist: the command line is opened once.
    void StartUp(const QStringList& arguments);

    // The active document (nullptr when none) and every document in creation order.
    TKestrova* ActiveDocument() const;
    QList<TKestrova*> Documents() const;

    // The application's title, as the last SetTitle left it.
    QString ApplicationTitle() const { return FApplicationTitle; }

    // Recomputes the history buttons from the shared view history.
    void UpdateHistoryButtons();

    // The preferences file (AppDir() + "quorbit.ini") into the preference variables and the
    // frame's defaults; applies the hint setting.
    void LoadPreferences();
    // Writes the preferences file; when it cannot be written, says so and returns false.
    bool SavePreferences();
    // SIGTERM or SIGHUP (app/Signals.h): closes as a quit does, without a question: the
    // computations stopped, the preferences, window place and recent files saved as on a
    // normal quit; modified documents are left unsaved and listed on standard error.
    void QuitOnSignal(int signal);
    // Runs the preferences dialog; "Sauver" applies its values and writes the file, "Annuler"
    // changes nothing.
    void EditPreferences();
    // Help context numbers of the frame and of a document window.
    static constexpr int FrameHelpContext = hcContents;
    static constexpr int DocumentHelpContext = hcDocument;
    // The open dialog's "Aide": the frame's topic, which tells how parameter files are opened.
    static constexpr int OpenDialogHelpContext = hcOpenParamFile;

    // ---- TDocumentHost ----------------------------------------------------------------------
    void SetTitle(const QString& suffix) override;
    void ChildActivated(TKestrova* doc) override;
    void ChildClosing(TKestrova* doc) override;
    void UpdateButtons() override;
    TScanMode DefaultScanMode() const override { return FDefaultScanMode; }
    void SetFramePanelText(int panel, const QString& text) override;
    void OpenParamFileCommand() override { Ouvrirunfichierparamtre1Click(); }
    void DefaultParamsCommand() override { Dfaut1Click(); }
    void PreferencesCommand() override { Prfrences1Click(); }
    void QuitCommand() override { Quitter1Click(); }
    void DuplicateCommand() override { Dupliquerfentre1Click(); }
    void AddRecentFile(const QString& fileName) override;
    TViewHistory& History() override { return FHistory; }
    QPrinter* Printer() override;
    bool RunPrintDialog() override;
    void RunPrinterSetupDialog() override;

    // ---- Menu and button handlers -----------------------------------------------------------
    void Ouvrirunfichierparamtre1Click();
    void Dfaut1Click();
    void Prfrences1Click();
    void Quitter1Click();
    void Dupliquerfentre1Click();
    void Fermer1Click();
    void Fermertoutes1Click();
    void Mos1Click();
    void Cascade1Click();
    void Sommaire2Click();
    void Apropos2Click();
    // The toolbar's own commands ("Nouvelle fractale", the opening and "Préférences" are the
    // menu's; the image, palette and options buttons run the active document's commands).
    void SaveParamButtonClick();
    void BackButtonClick();
    void CalcButtonClick();
    void NextButtonClick();
    void ViewButtonClick();
    // A recent-files entry was clicked: open its file.
    void MDIRecentFilesFileOpenQuery(QObject* sender, const QString& fileName);
    // Files dropped on the frame: each is opened as a parameter file, in order.
    void FilesDropped(QObject* sender, const QStringList& files);

    // Rebuilds the document list at the end of "Fenêtres".
    void UpdateWindowMenu();
    QList<QAction*> WindowListActions() const;

    // ---- Components ---------------------------------------------------------------------------
    QMdiArea* ClientArea = nullptr;
    QFileDialog* OpenDialogParam = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[2] = {nullptr, nullptr};
    TDocks* Docks1 = nullptr; // top
    TDocks* Docks2 = nullptr; // left
    TDocks* Docks3 = nullptr; // right
    TMDIRecentFiles* MDIRecentFiles = nullptr;
    TXToolBar* XToolBar1 = nullptr; // "Outils fichier"
    TXToolBar* XToolBar3 = nullptr; // "Outils navigation"
    TXToolBar* XToolBar2 = nullptr; // "Outils"
    QToolButton* DefaultButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SaveImageButton = nullptr;
    QToolButton* SaveParamButton = nullptr;
    QToolButton* BackButton = nullptr;
    QToolButton* CalcButton = nullptr;
    QToolButton* NextButton = nullptr;
    QToolButton* ViewButton = nullptr;
    QToolButton* PaletteButton = nullptr;
    QToolButton* OptionButton = nullptr;
    QToolButton* PrefButton = nullptr;
    QIcon LedOnImage, LedOffImage;
    // The printer's dialogs, made at their first use.
    QPrintDialog* PrintDialog1 = nullptr;
    QPageSetupDialog* PrinterSetupDialog1 = nullptr;

    QMenu* Fichier = nullptr;
    QAction* Ouvrirunfichierparamtre1 = nullptr;
    QAction* Dfaut1 = nullptr;
    QAction* Prfrences1 = nullptr;
    QAction* Quitter1 = nullptr;
    QMenu* Fentres1 = nullptr;
    QAction* Dupliquerfentre1 = nullptr;
    QAction* Fermer1 = nullptr;
    QAction* Fermertoutes1 = nullptr;
    QAction* Mos1 = nullptr;
    QAction* Cascade1 = nullptr;
    QMenu* Aide1 = nullptr;
    QAction* Sommaire2 = nullptr;
    QAction* Apropos2 = nullptr;

    // The commands of the toolbar that no menu of the frame holds; each button is enabled
    // exactly when its action is (toolbars/ActionButton.h).
    QAction* SaveParamAction = nullptr;
    QAction* BackAction = nullptr;
    QAction* Pleinecran1 = nullptr; // "Plein écran" (F11)
    QAction* CalcAction = nullptr;
    QAction* NextAction = nullptr;
    QAction* ViewAction = nullptr;

    // ---- Fields -------------------------------------------------------------------------------
    int FChildCounter = 0;
    bool FNoChild = false;
    TScanMode FDefaultScanMode = smDefault;
    TArithmetic FDefaultArithmetic = arFloat80;
    bool FOpenCommandLine = true;

    // The size of the client area the frame opens with when no place is remembered: a new
    // document whole, with room for a few more cascading below it (at least 600 x 400).
    QSize StartClientAreaSize() const;
    // The offset between two windows of a cascade: a title bar's height.
    int CascadeStep() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // Swallows every tool tip of the program while the hints are off.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CreateMenus();
    void CreateToolbars();
    // "Plein écran", the history's items in "Fenêtres" and the keys of the frame's commands.
    void AddExploringKeys();
    bool FMaximizedBeforeFullScreen = false;
    void CreateStatusBar();
    TKestrova* CreateDocument();
    // The menu bar: the active document's menus (or the frame's "&Fichier"), "Fenêtres", "Aide".
    void MergeMenus();
    void SubWindowActivated(QMdiSubWindow* sub);
    // The image, palette and options buttons: the active document's own actions, or none.
    void LinkDocumentButtons(TKestrova* doc);
    void SetFrameCaption(const QString& caption);
    // The frame's first place: the one remembered from the last run, else a size that holds a
    // new document, centred; never larger than the screen's free area.
    void PlaceFrame();
    void FitFrameToScreen();
    QRect ScreenFreeArea() const;

    QPointer<TKestrova> FActiveDocument;
    TViewHistory FHistory;        // the view history every document shares; the history dialog shows it
    QPrinter* FPrinter = nullptr; // the application's printer (owned)
    QString FApplicationTitle;
    QString FFrameCaption;
    bool FFittedToScreen = false;
    bool FCalcGlyphOn = false;
    TWindowListMenu* FWindowList = nullptr;
    TActionButtonLink* FSaveImageLink = nullptr;
    TActionButtonLink* FPaletteLink = nullptr;
    TActionButtonLink* FOptionLink = nullptr;
};

// Creates, once, every dialog of the program (each into its global), owned by the frame.
void CreateApplicationForms(TQuorbitMDIFrame* frame);

/*
 * Builds the preferences dialog in code, three tabs above a row of buttons, and runs it modally
 * over the program's Pref variables and the frame's own two values. Edit drives it: it fills the
 * controls, runs the dialog, and copies the controls back only when the result is mrOk, so until
 * then the controls are a working copy that cancelling discards. While the dialog is up, showEvent
 * sets the starting state, accept refuses to close on a window size that is not an integer, and F1
 * looks for the topic of the focused control. Nothing here writes the preferences file; that is
 * left to the caller.
 */
#include "app/PreferencesForm.h"

#include "app/PreferencesFile.h"
#include "base/AppPaths.h"
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "ui/DialogParts.h"
#include "ui/FileDialogs.h"
#include "ui/Help.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdint>

// A QPointer becomes null by itself when the form is destroyed, so test it before use.
QPointer<TPreferencesForm> PreferencesForm;

namespace {
// The text cannot be typed over, so the choice is read from currentIndex alone. The order of the
// items is therefore part of their meaning: the callers' lists must match the numbers Edit
// converts them to.
QComboBox* DropDownList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(false);
    combo->addItems(items);
    return combo;
}

// The dialog sets no bounds: the whole range of an integer.
QSpinBox* UnboundedSpin(QWidget* parent, const char* name, int helpContext = 0)
{
    auto* spin = Named(new QSpinBox(parent), name, helpContext);
    // Without this, QSpinBox keeps its own range of 0..99 and setValue would cut a larger
    // preference down: a refresh interval of 500 ms would show as 99, and be stored so on
    // acceptance.
    spin->setRange(INT_MIN, INT_MAX);
    return spin;
}
} // namespace

// Turns a position in CalcModeCombo into an arithmetic. The first entries have the same numbers as
// arFloat80..arFixed16 and are simply cast; perturbation has a position of its own. The
// "(Automatique)" entry and -1 (nothing selected) name no arithmetic and give nullopt.
std::optional<TArithmetic> CalcModeArithmetic(int item)
{
    if (item >= arFloat80 && item <= arFixed16)
        return static_cast<TArithmetic>(item);
    if (item == TPreferencesForm::PerturbationItem)
        return arPerturbation;
    return std::nullopt;
}

// The inverse of CalcModeArithmetic: a mode from arFloat80 to arFixed16 is its own position, and
// perturbation is moved to its place in the list. A new arithmetic has to be added to both
// functions and to the list itself.
int CalcModeItem(TArithmetic arithmetic)
{
    return arithmetic == arPerturbation ? TPreferencesForm::PerturbationItem : int(arithmetic);
}

// Creates the controls and their layouts but gives them no preference values; Edit does that
// before each run. The widgets have Qt parents, so they are destroyed with the form and need no
// deletion. Tab moves the focus in the order of creation, so moving a block of this code also
// changes keyboard navigation.
TPreferencesForm::TPreferencesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Préférences"));
    SetHelpContext(this, HelpContext);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // ---- "Calcul" ----
    auto* calc = new QWidget(PageControl1);
    // Edit casts the position to TScanMode and back, so the entries must stay in that
    // enumeration's order.
    ScanModeCombo = DropDownList(calc, "ScanModeCombo",
                                 {QStringLiteral("Par défaut"), QStringLiteral("Saut de lignes"),
                                  QStringLiteral("Récursif"), QStringLiteral("Progressif")});
    DeltaDateSpinEdit = UnboundedSpin(calc, "DeltaDateSpinEdit");
    // The box counts milliseconds, while the preference is held in days; Edit converts both ways.
    DeltaDateSpinEdit->setSingleStep(200);
    // The position is used directly as a TProgressDisplay, so these entries must follow its order,
    // from pdSteps to pdPercent.
    CalcStatusCombo = DropDownList(
        calc, "CalcStatusCombo",
        {QStringLiteral("Etape"), QStringLiteral("Temps restant"), QStringLiteral("Pourcentage")});
    EndOfCalcGroup = Named(new QGroupBox(QStringLiteral("En fin de calcul"), calc), "EndOfCalcGroup");
    BeepCheckBox = Named(new QCheckBox(QStringLiteral("Beep"), EndOfCalcGroup), "BeepCheckBox", hcPrefBeep);
    ShowStatsCheckBox = Named(new QCheckBox(QStringLiteral("Statistiques"), EndOfCalcGroup),
                              "ShowStatsCheckBox", hcPrefShowStatistics);
    auto* endLayout = new QHBoxLayout(EndOfCalcGroup);
    endLayout->addWidget(BeepCheckBox);
    endLayout->addWidget(ShowStatsCheckBox);
    endLayout->addStretch();
    // Two positions matter here: perturbation, at index 5, must agree with PerturbationItem, and
    // "(Automatique)" must stay last, because Edit recognises it as count() - 1. A new arithmetic
    // goes in before it.
    CalcModeCombo = DropDownList(
        calc, "CalcModeCombo",
        {QStringLiteral("Réels 80 bits"), QStringLiteral("Réels 64 bits"), QStringLiteral("Réels 32 bits"),
         QStringLiteral("Entiers 32 bits"), QStringLiteral("Entiers 16 bits"),
         QStringLiteral("Perturbation (grande profondeur)"), QStringLiteral("(Automatique)")});
    DefaultsFileEdit = Named(new QLineEdit(calc), "DefaultsFileEdit", hcPrefDefaultsFile);
    DefaultsFileEdit->setMinimumWidth(220);
    Button1 = Named(new QPushButton(QStringLiteral("parcourir..."), calc), "Button1", hcPrefBrowse);
    // Push buttons in a QDialog are autoDefault from the start, and such a button takes over Enter
    // when it has the focus. With this off, Enter still goes to Button3, the default button.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TPreferencesForm::Button1Click);

    auto* calcGrid = new QGridLayout(calc);
    calcGrid->addWidget(LabelFor(QStringLiteral("Balayage par défaut:"), ScanModeCombo), 0, 0);
    calcGrid->addWidget(ScanModeCombo, 0, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Rafraichissement (ms):"), DeltaDateSpinEdit), 1, 0);
    calcGrid->addWidget(DeltaDateSpinEdit, 1, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Avancement du calcul:"), CalcStatusCombo), 2, 0);
    calcGrid->addWidget(CalcStatusCombo, 2, 1);
    calcGrid->addWidget(EndOfCalcGroup, 3, 0, 1, 3);
    calcGrid->addWidget(LabelFor(QStringLiteral("Arithmétique par défaut:"), CalcModeCombo), 4, 0);
    calcGrid->addWidget(CalcModeCombo, 4, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Paramètres par dé&faut:"), DefaultsFileEdit), 5, 0, 1, 3);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(DefaultsFileEdit, 1);
    fileRow->addWidget(Button1);
    calcGrid->addLayout(fileRow, 6, 0, 1, 3);
    // Column 2 has no control of its own and row 7 is empty; they take the spare room, so the
    // controls stay together at the top left when another tab makes the dialog larger.
    calcGrid->setColumnStretch(2, 1);
    calcGrid->setRowStretch(7, 1);
    PageControl1->addTab(calc, QStringLiteral("Calcul"));

    // ---- "Images/Couleurs" ----
    auto* images = new QWidget(PageControl1);
    PaletteEditorGroup =
        Named(new QGroupBox(QStringLiteral("&Editeur de palette"), images), "PaletteEditorGroup");
    ShowRGBCheckBox = Named(new QCheckBox(QStringLiteral("Afficher RVB"), PaletteEditorGroup),
                            "ShowRGBCheckBox", hcPrefShowRGB);
    WidthCBSpin = UnboundedSpin(PaletteEditorGroup, "WidthCBSpin", hcPrefColorBarWidth);
    RefreshPalCheckBox = Named(new QCheckBox(QStringLiteral("Rafraîchir en déplacement"), PaletteEditorGroup),
                               "RefreshPalCheckBox", hcPrefRefreshPalette);
    auto* paletteGrid = new QGridLayout(PaletteEditorGroup);
    paletteGrid->addWidget(ShowRGBCheckBox, 0, 0, 1, 3);
    paletteGrid->addWidget(LabelFor(QStringLiteral("Largeur des curseurs:"), WidthCBSpin), 1, 0);
    paletteGrid->addWidget(WidthCBSpin, 1, 1);
    paletteGrid->addWidget(RefreshPalCheckBox, 2, 0, 1, 3);
    paletteGrid->setColumnStretch(2, 1);
    HistoryGroup = Named(new QGroupBox(QStringLiteral("&Historique des vues"), images), "HistoryGroup");
    MaxViewSpin = UnboundedSpin(HistoryGroup, "MaxViewSpin", hcPrefHistorySize);
    auto* historyRow = new QHBoxLayout(HistoryGroup);
    historyRow->addWidget(LabelFor(QStringLiteral("Nombre"), MaxViewSpin));
    historyRow->addWidget(MaxViewSpin);
    historyRow->addStretch();
    auto* imagesLayout = new QVBoxLayout(images);
    imagesLayout->addWidget(PaletteEditorGroup);
    imagesLayout->addWidget(HistoryGroup);
    imagesLayout->addStretch();
    PageControl1->addTab(images, QStringLiteral("Images/Couleurs"));

    // ---- "Application" ----
    auto* application = new QWidget(PageControl1);
    WindowsGroup = Named(new QGroupBox(QStringLiteral("&Fenêtres"), application), "WindowsGroup");
    // Plain text fields without a validator, so they can hold anything while the user types;
    // accept does the checking.
    WidthEdit = Named(new QLineEdit(WindowsGroup), "WidthEdit", hcPrefWindowSize);
    WidthEdit->setToolTip(QStringLiteral("Largeur"));
    HeightEdit = Named(new QLineEdit(WindowsGroup), "HeightEdit", hcPrefWindowSize);
    HeightEdit->setToolTip(QStringLiteral("Hauteur"));
    for (QLineEdit* edit : {WidthEdit, HeightEdit})
        edit->setMaximumWidth(70);
    auto* sizeRow = new QHBoxLayout(WindowsGroup);
    sizeRow->addWidget(LabelFor(QStringLiteral("Taille"), WidthEdit));
    sizeRow->addWidget(WidthEdit);
    sizeRow->addWidget(new QLabel(QStringLiteral("X"), WindowsGroup));
    sizeRow->addWidget(HeightEdit);
    sizeRow->addStretch();
    MiscGroup = Named(new QGroupBox(QStringLiteral("&Divers"), application), "MiscGroup");
    ShowHintCheckBox = Named(new QCheckBox(QStringLiteral("Bulles d'information"), MiscGroup),
                             "ShowHintCheckBox", hcPrefShowHints);
    ToolsBarCheckBox =
        Named(new QCheckBox(QStringLiteral("Barre d'outils"), MiscGroup), "ToolsBarCheckBox", hcPrefToolBar);
    auto* miscLayout = new QVBoxLayout(MiscGroup);
    miscLayout->addWidget(ShowHintCheckBox);
    miscLayout->addWidget(ToolsBarCheckBox);
    ToolBarsGroup = Named(new QGroupBox(QStringLiteral("Barres d'outils"), application), "ToolBarsGroup");
    FileToolBarCheckBox =
        Named(new QCheckBox(QStringLiteral("Fichier"), ToolBarsGroup), "FileToolBarCheckBox");
    NavToolBarCheckBox =
        Named(new QCheckBox(QStringLiteral("Navigation"), ToolBarsGroup), "NavToolBarCheckBox");
    DlgToolBarCheckBox =
        Named(new QCheckBox(QStringLiteral("Dialogues"), ToolBarsGroup), "DlgToolBarCheckBox");
    auto* barsLayout = new QVBoxLayout(ToolBarsGroup);
    for (QCheckBox* box : {FileToolBarCheckBox, NavToolBarCheckBox, DlgToolBarCheckBox}) {
        box->setEnabled(false);
        barsLayout->addWidget(box);
    }
    ExploringGroup = Named(new QGroupBox(QStringLiteral("E&xploration"), application), "ExploringGroup");
    ZoomWithoutConfirmCheckBox =
        Named(new QCheckBox(QStringLiteral("Zoomer sans confirmation"), ExploringGroup),
              "ZoomWithoutConfirmCheckBox");
    ZoomWithoutConfirmCheckBox->setToolTip(
        QStringLiteral("Le cadre de zoom s'applique aussitôt, avec les derniers choix du dialogue \"Zoom\""));
    RecomputeOnResizeCheckBox =
        Named(new QCheckBox(QStringLiteral("Recalculer à chaque changement de taille"), ExploringGroup),
              "RecomputeOnResizeCheckBox");
    WheelNotchesSpin = Named(new QSpinBox(ExploringGroup), "WheelNotchesSpin");
    // The limits LoadPreferences accepts, so a number chosen here is not refused when the file is
    // read again.
    WheelNotchesSpin->setRange(1, 20);
    auto* exploringLayout = new QGridLayout(ExploringGroup);
    exploringLayout->addWidget(ZoomWithoutConfirmCheckBox, 0, 0, 1, 2);
    exploringLayout->addWidget(RecomputeOnResizeCheckBox, 1, 0, 1, 2);
    exploringLayout->addWidget(
        LabelFor(QStringLiteral("Crans de molette pour un zoom 2x:"), WheelNotchesSpin), 2, 0);
    exploringLayout->addWidget(WheelNotchesSpin, 2, 1);
    auto* appGrid = new QGridLayout(application);
    appGrid->addWidget(WindowsGroup, 0, 0, 1, 2);
    appGrid->addWidget(MiscGroup, 1, 0);
    appGrid->addWidget(ToolBarsGroup, 1, 1);
    appGrid->addWidget(ExploringGroup, 2, 0, 1, 2);
    appGrid->setRowStretch(3, 1);
    PageControl1->addTab(application, QStringLiteral("Application"));

    // ---- Below the tabs ----
    QuitSaveCheckBox = Named(new QCheckBox(QStringLiteral("Sauver en quittant"), this), "QuitSaveCheckBox",
                             hcPrefSaveOnExit);
    Button3 = Named(new QPushButton(QStringLiteral("Sauver"), this), "Button3", hcPrefSave);
    Button3->setDefault(true);
    CancelButton = Named(new QPushButton(QStringLiteral("Annuler"), this), "CancelButton");
    CancelButton->setAutoDefault(false);
    // The dialog's help button: its own topic.
    HelpButton = Named(new QPushButton(QStringLiteral("&Aide"), this), "HelpButton");
    HelpButton->setAutoDefault(false);
    // accept is virtual, so the call through &QDialog::accept still reaches this form's override
    // and its check of the sizes. Cancelling goes through reject and is possible with any text in
    // the fields.
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(QuitSaveCheckBox);
    bottom->addStretch();
    bottom->addWidget(Button3);
    bottom->addWidget(CancelButton);
    bottom->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);
    // A fixed border: the dialog keeps the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They are left out because FormActivate would then overwrite sizes the user has typed
// and move the window back to the centre.
void TPreferencesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

// Sets the state the dialog opens in: the sizes Edit noted in FWindowWidth and FWindowHeight, the
// window centred on its screen, the focus on the default button. Edit must have set both fields
// before the dialog is shown.
void TPreferencesForm::FormActivate()
{
    WidthEdit->setText(QString::number(FWindowWidth));
    HeightEdit->setText(QString::number(FWindowHeight));
    if (const QScreen* s = screen()) {
        // frameGeometry and move both count the window's border and title bar, so the whole window
        // is centred, not just its contents. The available geometry leaves out areas such as a
        // task bar.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    Button3->setFocus();
}

// Closes the dialog only when both sizes are integers. At the first one that is not, it warns,
// shows the field and returns without calling QDialog::accept, so the modal run goes on and the
// user can correct the text.
void TPreferencesForm::accept()
{
    for (QLineEdit* edit : {WidthEdit, HeightEdit}) {
        int errorPos = 0;
        // Only the error position matters here, 0 meaning that the text was read; Edit parses the
        // text again for the value.
        NumberText::ParseStrictInteger(edit->text(), &errorPos);
        if (errorPos == 0)
            continue;
        MessageDlg(QStringLiteral("Vous devez rentrer un nombre entier"), mtWarning, mbOK);
        // The focus would be of no use on a hidden tab, so the page holding the field is brought
        // up first. The climb starts at WindowsGroup, for which indexOf gives -1, and stops at its
        // parent, the "Application" page. Searching upwards keeps working if the field is moved to
        // another group or tab.
        for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
            if (PageControl1->indexOf(w) >= 0) {
                PageControl1->setCurrentWidget(w);
                break;
            }
        }
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    QDialog::accept();
}

// Receives the keys that the focused control did not use. F1 with a modifier and the other keys
// must still reach QDialog, which handles Enter and Escape.
void TPreferencesForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(F1HelpContext());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TPreferencesForm::F1HelpContext() const
{
    // The topic of the control that has the focus when it has one of its own, else the
    // dialog's.
    for (const QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        // The first widget with a context of its own ends the climb. If that context has no topic,
        // the dialog's is shown, and the enclosing groups are not tried.
        if (const int c = OwnHelpContext(w))
            return HasHelpTopic(c) ? c : HelpContext;
    }
    return HelpContext;
}

// The file dialog is created at the first click, then kept as a child of this form and used again.
// The name is cleared before each use, so an earlier choice is not offered as the new one.
void TPreferencesForm::Button1Click()
{
    if (!FOpenDialog) {
        FOpenDialog =
            new QFileDialog(this, QStringLiteral("Spécifier le fichier par défaut"), QDir::currentPath());
        FOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
        FOpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        // A name that does not exist yet may be given, after a confirmation.
        FOpenDialog->setFileMode(QFileDialog::AnyFile);
        FOpenDialog->setNameFilters(
            {QStringLiteral("FichiersQuorbit (*.qbx)"), QStringLiteral("Tous fichiers (*.*)")});
        // A new name typed without an extension gets this one: "vue" becomes "vue.qbx".
        FOpenDialog->setDefaultSuffix(QStringLiteral("qbx"));
        PrepareFileDialog(FOpenDialog);
    }
    ClearFileName(FOpenDialog);
    // Ends when the user cancels, when nothing is selected or when a file is settled on; answering
    // no to the question below opens the dialog again.
    for (;;) {
        if (RunModal(FOpenDialog) != mrOk)
            return;
        const QStringList files = FOpenDialog->selectedFiles();
        if (files.isEmpty())
            return;
        const QString file = QFileInfo(files.first()).absoluteFilePath();
        // The question is asked only when no such file is there, since an existing one satisfies
        // the condition first.
        if (QFileInfo(file).isFile() ||
            MessageDlg(file + QStringLiteral("\rCe fichier n'existe pas.\rLe choisir quand même ?"),
                       mtConfirmation, mbYes | mbNo) == mrYes) {
            // Changes the field alone; PrefDefaultsFile follows in Edit, if the dialog is
            // accepted.
            DefaultsFileEdit->setText(file);
            return;
        }
        // Not confirmed: back to the choice.
    }
}

namespace {
// The integer of a size edit; nullopt when its text is not one.
std::optional<int> SizeEditValue(const QLineEdit* edit)
{
    int errorPos = 0;
    const std::int32_t value = NumberText::ParseStrictInteger(edit->text(), &errorPos);
    if (errorPos != 0)
        return std::nullopt;
    return value;
}
} // namespace

// Returns true when the whole dialog has been taken over and false when it was not accepted, in
// which case the variables and frame are untouched. The controls are filled from the variables at
// each call, so nothing left over from a cancelled run reappears.
bool TPreferencesForm::Edit(TFramePreferences& frame)
{
    // Noted for FormActivate, which runs inside RunModal as the dialog is shown and writes the two
    // size fields again.
    FWindowWidth = PrefWindowWidth;
    FWindowHeight = PrefWindowHeight;
    CalcStatusCombo->setCurrentIndex(PrefProgressDisplay.load());
    ScanModeCombo->setCurrentIndex(frame.DefaultScanMode);
    // With the automatic choice on, the last entry is selected and the frame's own arithmetic is
    // not shown.
    CalcModeCombo->setCurrentIndex(PrefAutoArithmetic ? CalcModeCombo->count() - 1
                                                      : CalcModeItem(frame.DefaultArithmetic));
    // Days to milliseconds, 86400000 to the day: 0.00001 day gives 864. The stored days are seldom
    // exact, so the product is rounded; cutting it off could turn an interval entered as 500 into
    // 499.
    const long long ms =
        NumberText::RoundHalfEven(static_cast<long double>(PrefRefreshInterval.load()) * 1000 * 86400);
    // A long interval exceeds an int: 30 days are 2592000000 ms, above 2147483647, and would show
    // as that limit. Clamping comes before the cast, which would otherwise give an unrelated
    // number.
    DeltaDateSpinEdit->setValue(int(std::clamp<long long>(ms, INT_MIN, INT_MAX)));
    BeepCheckBox->setChecked(PrefBeep);
    ShowStatsCheckBox->setChecked(PrefShowStatistics);
    DefaultsFileEdit->setText(PrefDefaultsFile);
    WidthCBSpin->setValue(PrefColorBarWidth);
    ShowRGBCheckBox->setChecked(PrefShowRGB);
    MaxViewSpin->setValue(PrefHistorySize);
    RefreshPalCheckBox->setChecked(PrefRefreshPalette);
    WidthEdit->setText(QString::number(PrefWindowWidth));
    HeightEdit->setText(QString::number(PrefWindowHeight));
    ShowHintCheckBox->setChecked(PrefShowHints);
    ZoomWithoutConfirmCheckBox->setChecked(PrefZoomWithoutConfirm);
    RecomputeOnResizeCheckBox->setChecked(PrefRecomputeOnResize);
    WheelNotchesSpin->setValue(PrefWheelNotchesPerDoubling);
    QuitSaveCheckBox->setChecked(PrefSaveOnExit);

    if (RunModal(this) != mrOk)
        return false;

    PrefBeep = BeepCheckBox->isChecked();
    // currentIndex is -1 when nothing is selected, so the position is checked before it becomes an
    // enumeration value; outside the range the old setting stays. The scan mode below is treated
    // alike.
    const int progress = CalcStatusCombo->currentIndex();
    if (progress >= pdSteps && progress <= pdPercent)
        PrefProgressDisplay = static_cast<TProgressDisplay>(progress);
    const int scan = ScanModeCombo->currentIndex();
    if (scan >= smDefault && scan <= smProgressive)
        frame.DefaultScanMode = static_cast<TScanMode>(scan);
    const int mode = CalcModeCombo->currentIndex();
    // The automatic entry leaves frame.DefaultArithmetic alone, so the arithmetic chosen by hand
    // earlier is still there when the automatic choice is switched off in the same session.
    if (mode == CalcModeCombo->count() - 1) {
        PrefAutoArithmetic = true;
    } else {
        PrefAutoArithmetic = false;
        if (const std::optional<TArithmetic> arithmetic = CalcModeArithmetic(mode))
            frame.DefaultArithmetic = *arithmetic;
    }
    // The inverse of the conversion above: 200 ms become about 2.3148E-6 day. The box holds whole
    // milliseconds, so accepting the dialog rounds a finer interval read from the file even if the
    // user did not touch it.
    PrefRefreshInterval =
        static_cast<double>(static_cast<long double>(DeltaDateSpinEdit->value()) * (1.0L / 86400000.0L));
    PrefShowStatistics = ShowStatsCheckBox->isChecked();
    // Absolute, as the preferences keep it.
    PrefDefaultsFile = AppPaths::ResolveStoredFile(DefaultsFileEdit->text());
    // The box accepts any int but the variable is one byte, so only the low 8 bits count, as when
    // the file is read: 256 becomes 0.
    PrefColorBarWidth = static_cast<std::uint8_t>(WidthCBSpin->value() & 0xFF);
    PrefShowRGB = ShowRGBCheckBox->isChecked();
    // One check box decides three variables: checked shows RGB, unchecked shows nothing. The
    // colour index has no control here, so a value of 1 read from the file is dropped once the
    // dialog is accepted.
    PrefShowColorIndex = false;
    PrefShowNothing = !PrefShowRGB;
    PrefHistorySize = MaxViewSpin->value();
    PrefRefreshPalette = RefreshPalCheckBox->isChecked();
    PrefZoomWithoutConfirm = ZoomWithoutConfirmCheckBox->isChecked();
    PrefRecomputeOnResize = RecomputeOnResizeCheckBox->isChecked();
    PrefWheelNotchesPerDoubling = WheelNotchesSpin->value();
    // A size that is not an integer stops here: it and what follows keep their old values.
    for (auto [edit, target] : {std::pair{WidthEdit, &PrefWindowWidth}, {HeightEdit, &PrefWindowHeight}}) {
        // The text has already passed the same parser in accept, so a value is expected here. Each
        // target points to the preference variable itself, which means the width is stored before
        // the height is read.
        const std::optional<int> value = SizeEditValue(edit);
        if (!value) {
            MessageDlg(QStringLiteral("Vous devez rentrer un nombre entier"), mtWarning, mbOK);
            return false;
        }
        *target = *value;
    }
    PrefShowHints = ShowHintCheckBox->isChecked();
    // Removes a tip that is on screen at this moment; it does not keep later ones from appearing.
    if (!PrefShowHints)
        QToolTip::hideText();
    PrefSaveOnExit = QuitSaveCheckBox->isChecked();
    return true;
}

#pragma once
// The preferences dialog: three tabs ("Calcul", "Images/Couleurs", "Application") and, below
// them, "Sauver en quittant", "Sauver" and "Annuler". Edit fills it from the preference
// variables (and the frame's defaults) and writes what the user chose back into them.
// Created once at start-up and reused, so it keeps its last state between showings.
#include "engine/EngineTypes.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
struct TFramePreferences;

// The arithmetic of an item of CalcModeCombo other than "(Automatique)" (nothing for another
// index), and the item of an arithmetic a document may hold.
std::optional<TArithmetic> CalcModeArithmetic(int item);
int CalcModeItem(TArithmetic arithmetic);

class TPreferencesForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreferencesForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcPreferences;

    QTabWidget* PageControl1;
    // "Calcul"
    QComboBox* ScanModeCombo;
    QSpinBox* DeltaDateSpinEdit; // milliseconds
    QComboBox* CalcStatusCombo;
    QGroupBox* EndOfCalcGroup; // "En fin de calcul"
    QCheckBox* BeepCheckBox;
    QCheckBox* ShowStatsCheckBox;
    // The five arithmetics in the order of their values, "Perturbation (grande profondeur)"
    // (PerturbationItem), then "(Automatique)" (the last item).
    QComboBox* CalcModeCombo;
    static constexpr int PerturbationItem = 5;
    QLineEdit* DefaultsFileEdit;
    QPushButton* Button1; // "parcourir..."
    // "Images/Couleurs"
    QGroupBox* PaletteEditorGroup; // "&Editeur de palette"
    QCheckBox* ShowRGBCheckBox;
    QSpinBox* WidthCBSpin;
    QCheckBox* RefreshPalCheckBox;
    QGroupBox* HistoryGroup; // "&Historique des vues"
    QSpinBox* MaxViewSpin;
    // "Application"
    QGroupBox* WindowsGroup; // "&Fenêtres"
    QLineEdit* WidthEdit;
    QLineEdit* HeightEdit;
    QGroupBox* MiscGroup; // "&Divers"
    QCheckBox* ShowHintCheckBox;
    QCheckBox* ToolsBarCheckBox; // kept for its place in the dialog; it acts on nothing
    QGroupBox* ToolBarsGroup;    // "Barres d'outils"
    QCheckBox* FileToolBarCheckBox;
    QCheckBox* NavToolBarCheckBox;
    QCheckBox* DlgToolBarCheckBox;
    QGroupBox* ExploringGroup; // "E&xploration"
    QCheckBox* ZoomWithoutConfirmCheckBox;
    QCheckBox* RecomputeOnResizeCheckBox;
    QSpinBox* WheelNotchesSpin; // notches of the wheel for a 2x zoom, 1..20
    // Below the tabs
    QCheckBox* QuitSaveCheckBox;
    QPushButton* Button3; // "Sauver": default button, closes with OK
    QPushButton* CancelButton;
    QPushButton* HelpButton; // "&Aide": help at the dialog's context

    // Runs the dialog on the preference variables and the frame's defaults. "Annuler" changes
    // nothing and returns false; "Sauver" applies every value, in the dialog's order, and returns
    // true. A window size that is not an integer is said and stops there (false): it and what
    // follows keep their old values. Writing the file is the caller's.
    bool Edit(TFramePreferences& frame);

    // The window size handed over by the frame, written into WidthEdit and HeightEdit each
    // time the dialog is shown.
    int FWindowWidth = 0;
    int FWindowHeight = 0;

    // "parcourir...": picks the default parameters file; the chosen full path goes into
    // DefaultsFileEdit.
    void Button1Click();
    // Each showing: the window size into its edits, "Sauver" focused.
    void FormActivate();
    // The context F1 opens: the focused control's, when it has a topic, else the dialog's.
    int F1HelpContext() const;

    // The file dialog of "parcourir..." (created at its first use).
    QFileDialog* OpenDialog() const { return FOpenDialog; }

    // "Sauver": a window size that is not an integer is said, and the dialog stays open with
    // the focus in its box and every other edit kept.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFileDialog* FOpenDialog = nullptr;
};

// The dialog of the running program (created once at start-up).
extern QPointer<TPreferencesForm> PreferencesForm;

#pragma once
// "Paramètres du calcul": the calculation parameters of one document. Tab "Calcul": arithmetic,
// scan mode, iteration limit, epsilon. Tab "Repère": the plane window, typed as its four edges
// ("Fenêtre") or as a centre and a magnification ("Centre/grossissement"), and the size of
// saved images. The document fills the controls, runs Execute and reads them back; while the
// dialog is open it maps the windows it shows on the document's paint box (FPaintBox), whose
// pixel size the magnifications refer to; the document's view changes only when it is confirmed.
#include "document/ViewGeometry.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TDoubleEdit;
class TIntegerEdit;
class TNumberEdit;
class TPaintBoxRanged;

class TParamDialog2 : public QDialog {
    Q_OBJECT
public:
    explicit TParamDialog2(QWidget* parent = nullptr);

    // The "&Aide" button's number, and F1's on the dialog: the dialog's own page.
    static constexpr int HelpContext = hcParamDialog;

    QTabWidget* PageControl1;
    // "Calcul"
    QComboBox* CalcModeCombo; // index = arithmetic, but Perturbation at PerturbationItem
    static constexpr int PerturbationItem = 5;
    QComboBox* ScanModeCombo; // index = scan mode
    QSpinBox* MaxIterSpinEdit;
    TDoubleEdit* EpsilonEdit;
    QCheckBox* ContinuousCheck; // "Coloration continue"
    // "Repère"
    QGroupBox* TypeGroup; // "Type"
    QRadioButton* WindowRadio;
    QRadioButton* MagnRadio;
    QWidget* WindowPanel;
    TDoubleEdit* TopEdit;
    TDoubleEdit* LeftEdit;
    TDoubleEdit* RightEdit;
    TDoubleEdit* BottomEdit;
    QPushButton* SetSquareButton; // "Ortho."
    QWidget* MagnPanel;
    TDoubleEdit* CenterXEdit;
    TDoubleEdit* CenterYEdit;
    TDoubleEdit* MagnXEdit;
    TDoubleEdit* MagnYEdit;              // follows MagnXEdit, not editable
    QRadioButton* NormalResolutionRadio; // "Résolution de la fenêtre"
    QRadioButton* UserResolutionRadio;   // "Toujours utiliser :"
    TIntegerEdit* WidthEdit;
    TIntegerEdit* HeightEdit;
    // Below the tabs
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    // The paint box of the document being edited (not owned).
    TPaintBoxRanged* FPaintBox = nullptr;

    // Activation, the modal run, the close steps; returns mrOk or mrCancel.
    int Execute();

    void FormActivate();
    // Closing: the "Fenêtre" steps, so the paint box holds the edge edits' window.
    void FormClose();
    void WindowRadioClick();
    void MagnRadioClick();
    void MagnXEditChange();
    void SetSquareButtonClick();
    void NormalResolutionRadioClick();
    void HelpBtnClick();
    void CheckViewType();

    // Writes a window into the four edge edits (16 decimals shown).
    void SetEdgeWindow(const TPlaneWindow& window);
    // The window of the four edge edits. A bound whose text is still the one written for it is
    // the exact value written, not its 16-decimal text: OK without a change keeps the window,
    // however narrow. The edits must hold reals (ReadWindow checks them).
    TPlaneWindow EdgeWindow() const;

    // Which view of the window is showing.
    bool ShowsWindowPanel() const;
    bool ShowsMagnPanel() const;

    // A deep view (ParamDialogDeep.cpp). FPrecise: the document's window with every digit while
    // the dialog edits it (null: an ordinary view), or the deep bounds typed in "Fenêtre" once
    // the dialog has turned to "Centre/grossissement". ShowPreciseTexts writes its digits into the
    // boxes of the view showing; TypedPrecise is the deep window the boxes hold, every digit
    // typed (FPrecise itself while its texts are untouched), or null when they hold an ordinary
    // window or no window.
    std::shared_ptr<const TPreciseWindow> FPrecise;
    void ShowPreciseTexts();
    std::shared_ptr<const TPreciseWindow> TypedPrecise() const;

    // OK: every number must be readable, the window must have extent, a magnification must not
    // be 0 and a user image size must be at least 2 x 2; otherwise the user is told, the
    // offending field gets the focus and the dialog stays open.
    void accept() override;

private:
    // Edge edits -> paint box; false (the user told, nothing changed) when they make no window.
    bool ReadWindow(bool report = true);
    // Paint box -> edge edits.
    void WriteWindow();
    // Show the centre/magnification view of the paint box's window.
    void WindowToMagn();
    // Back to the edges, computed from the centre and the magnification; false (the user told,
    // the centre/magnification view kept) when they make no window.
    bool MagnToWindow(bool report = true);
    // The window the centre/magnification edits give, written into the edge edits.
    bool MagnToEdges(bool report);
    // Focuses an edit whose text is not a number (on its tab) and tells the user.
    bool CheckNumber(TNumberEdit* edit);

    TPlaneWindow FEdgeWindow; // the window last written into the edge edits
    // The magnifications last written, exact, and the sign the Y one keeps when X is typed
    // (negative when the window's top lies above its bottom).
    TCenterMagnification FMagnWritten{};
    QString FMagnXText, FMagnYText;
    int FMagnYSign = -1;
    // The deep window whose digits the boxes show, and those texts (Left, Top, Right, Bottom;
    // centre x, centre y, magnification).
    void WritePreciseEdges(const std::shared_ptr<const TPreciseWindow>& window);
    std::shared_ptr<const TPreciseWindow> FShownPrecise;
    QString FPreciseEdges[4], FPreciseCentre[3];
};

// Said when OK finds an iteration limit outside 1..65535.
QString IterationRangeMessage();

// The parameters dialog of the running program, created at start-up.
extern QPointer<TParamDialog2> ParamDialog2;
// The parameters dialog; created (without a parent) at its first use when start-up has not made it.
TParamDialog2* ParamDialog2Form();

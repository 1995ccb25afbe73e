/*
 * Builds the calculation parameters dialog and carries the plane window between three holders: the
 * four edge edits, the centre/magnification edits and the document's paint box. ReadWindow takes
 * the edges into the paint box, WindowToMagn turns the paint box's mapping into a centre and
 * magnifications, and MagnToEdges brings those back to the edges. Texts written by the dialog are
 * remembered beside their exact values, so an untouched box gives back the value and not its
 * rounded text. Execute frames the modal run with FormActivate and FormClose, and FPaintBox has to
 * be set before it, since ReadWindow refuses every window without one.
 */
#include "document/ParamDialog2.h"

#include "base/MessageService.h"
#include "base/NumberText.h"
#include "document/ViewGeometry.h"
#include "ui/DialogParts.h"
#include "ui/DoubleEdit.h"
#include "ui/Help.h"
#include "ui/IntegerEdit.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

// A QPointer goes back to null when the dialog is destroyed, so ParamDialog2Form can test it at
// any time.
QPointer<TParamDialog2> ParamDialog2;

namespace {

// The minimum width is measured on a sample with a sign and twenty decimals in the edit's own
// font, plus 12 pixels of room, so it follows the font in use.
TDoubleEdit* RealEdit(QWidget* parent, const char* name, const QString& hint, int helpContext = 0)
{
    auto* edit = Named(new TDoubleEdit(parent), name, helpContext);
    edit->setToolTip(hint);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000000000000000000")) +
                          12);
    return edit;
}

// The iteration limit: any number of up to nine digits may be typed, so that a value out of the
// range stays as typed (instead of losing its last digit or going back to the old value without
// a word) until OK refuses it and says the range.
class TIterationSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // The typed text as an integer; nullopt when it is not one.
    std::optional<int> TypedValue() const
    {
        const QString t = cleanText().trimmed();
        // Nine digits are at most 999,999,999, below the int limit of 2,147,483,647, so the
        // conversion cannot overflow.
        if (t.isEmpty() || t.size() > 9)
            return std::nullopt;
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    bool InRange() const
    {
        const std::optional<int> v = TypedValue();
        return v && *v >= minimum() && *v <= maximum();
    }

protected:
    // With the range 1 to 65535, "500" is Acceptable, "70000", "0" and an empty text are
    // Intermediate, and "12a" or a tenth digit is Invalid. Only Invalid stops a keystroke;
    // Intermediate lets the text stand until accept judges it.
    QValidator::State validate(QString& text, int&) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QValidator::Intermediate;
        if (t.size() > 9 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
            return QValidator::Invalid;
        const int v = t.toInt();
        return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // Left empty so that Qt does not alter an Intermediate text when it tries to repair it.
    void fixup(QString&) const override {}
    void focusOutEvent(QFocusEvent* event) override
    {
        // Leaving the box puts an out-of-range text back to the last value: it stays instead.
        if (InRange()) {
            QSpinBox::focusOutEvent(event);
            return;
        }
        // QSpinBox's handler is passed over because it rewrites the text from the stored value.
        // The inner line edit and the plain widget still have to learn of the lost focus, so each
        // is told directly.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
    }
    // So do hiding it and showing it again (its page switched away from and back).
    void hideEvent(QHideEvent* event) override
    {
        if (InRange())
            QSpinBox::hideEvent(event);
        else
            QWidget::hideEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        if (InRange())
            QSpinBox::showEvent(event);
        else
            QWidget::showEvent(event);
    }
};

} // namespace

// The bounds are written out in the text and have to agree with the setRange call on
// MaxIterSpinEdit.
QString IterationRangeMessage()
{
    return QStringLiteral("Le nombre d'itérations doit être compris entre 1 et 65 535.");
}

// Builds both tabs and the button row, then connects the signals last, so the initial texts and
// checked radios run none of the handlers. Several later steps rely on this widget tree:
// CheckNumber climbs it to find a tab, and TypeGroup's parent is taken as the "Repère" page.
TParamDialog2::TParamDialog2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ParamDialog2"));
    setWindowTitle(QStringLiteral("Paramètres du calcul"));
    // A dialog frame: no minimise or maximise button.
    setWindowFlags(DialogFrameFlags);
    SetHelpContext(this, HelpContext);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // ---- "Calcul" ----
    auto* calc = new QWidget(PageControl1);
    CalcModeCombo = Named(new QComboBox(calc), "CalcModeCombo");
    // The position in the list is the value the document reads. These five entries take 0 to 4,
    // which puts the next one at PerturbationItem, 5; an entry inserted among them would shift the
    // meaning of those after it.
    CalcModeCombo->addItems({QStringLiteral("Réels 80 bits"), QStringLiteral("Réels 64 bits"),
                             QStringLiteral("Réels 32 bits"), QStringLiteral("Entier 32 bits"),
                             QStringLiteral("Entier 16 bits")});
    CalcModeCombo->addItem(QStringLiteral("Perturbation (grande profondeur)")); // PerturbationItem
    ScanModeCombo = Named(new QComboBox(calc), "ScanModeCombo");
    ScanModeCombo->addItems({QStringLiteral("Par défaut"), QStringLiteral("Saut de lignes"),
                             QStringLiteral("Récursif"), QStringLiteral("Progressif")});
    MaxIterSpinEdit = Named(new TIterationSpinBox(calc), "MaxIterSpinEdit", hcParamMaxIter);
    // The document keeps the limit in 16 bits; the box takes no other value.
    MaxIterSpinEdit->setRange(1, 65535);
    MaxIterSpinEdit->setSingleStep(100);
    MaxIterSpinEdit->setValue(100);
    MaxIterSpinEdit->setToolTip(QStringLiteral("Nombre maximum d'itérations utilisés par l'algorithme"));
    EpsilonEdit = RealEdit(calc, "EpsilonEdit", QString(), hcParamEpsilon);
    EpsilonEdit->setText(QStringLiteral("0"));
    ContinuousCheck = Named(new QCheckBox(QStringLiteral("Coloration continue"), calc), "ContinuousCheck");
    ContinuousCheck->setToolTip(
        QStringLiteral("Les couleurs passent d'une itération à la suivante sans bandes"));

    auto* calcGrid = new QGridLayout(calc);
    calcGrid->addWidget(LabelFor(QStringLiteral("Arithmétique CPU"), CalcModeCombo), 0, 0);
    calcGrid->addWidget(CalcModeCombo, 0, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Balayage"), ScanModeCombo), 1, 0);
    calcGrid->addWidget(ScanModeCombo, 1, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Itérations"), MaxIterSpinEdit), 2, 0);
    calcGrid->addWidget(MaxIterSpinEdit, 2, 1);
    calcGrid->addWidget(LabelFor(QStringLiteral("Epsilon"), EpsilonEdit), 3, 0);
    calcGrid->addWidget(EpsilonEdit, 3, 1);
    calcGrid->addWidget(ContinuousCheck, 4, 0, 1, 2);
    calcGrid->setColumnStretch(2, 1);
    calcGrid->setRowStretch(5, 1);
    PageControl1->addTab(calc, QStringLiteral("Calcul"));

    // ---- "Repère" ----
    auto* frame = new QWidget(PageControl1);
    TypeGroup = Named(new QGroupBox(QStringLiteral("Type"), frame), "TypeGroup");
    WindowRadio = Named(new QRadioButton(QStringLiteral("Fenêtre"), TypeGroup), "WindowRadio", hcParamWindow);
    // The checked radio and the panel showing start in agreement: this one is checked and
    // MagnPanel is hidden below. CheckViewType acts when the two differ.
    WindowRadio->setChecked(true);
    MagnRadio = Named(new QRadioButton(QStringLiteral("Centre/grossissement"), TypeGroup), "MagnRadio",
                      hcParamMagnification);

    auto* views = new QWidget(TypeGroup);
    WindowPanel = Named(new QWidget(views), "WindowPanel", hcParamWindow);
    TopEdit = RealEdit(WindowPanel, "TopEdit", QStringLiteral("Haut"));
    LeftEdit = RealEdit(WindowPanel, "LeftEdit", QStringLiteral("Gauche"));
    RightEdit = RealEdit(WindowPanel, "RightEdit", QStringLiteral("Droite"));
    BottomEdit = RealEdit(WindowPanel, "BottomEdit", QStringLiteral("Bas"));
    // Filling the edits through SetEdgeWindow also sets FEdgeWindow, so EdgeWindow has exact
    // values to match against these first texts.
    SetEdgeWindow(DefaultPlaneWindow);
    SetSquareButton =
        Named(new QPushButton(QStringLiteral("Ortho."), WindowPanel), "SetSquareButton", hcParamOrtho);
    // An auto-default button takes over the Enter key from OK while it has the focus; this one
    // must not.
    SetSquareButton->setAutoDefault(false);
    QFont small = SetSquareButton->font();
    // A 10 point font becomes 8.5 points. A font sized in pixels reports -1 here, and the floor of
    // 6 keeps the result a valid size.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    SetSquareButton->setFont(small);
    auto* cross = new QGridLayout(WindowPanel);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->addWidget(TopEdit, 0, 1);
    cross->addWidget(LeftEdit, 1, 0);
    cross->addWidget(SetSquareButton, 1, 1, Qt::AlignCenter);
    cross->addWidget(RightEdit, 1, 2);
    cross->addWidget(BottomEdit, 2, 1);

    MagnPanel = Named(new QWidget(views), "MagnPanel", hcParamMagnification);
    const QString zero = QStringLiteral(" 0.00000000000000E+0000");
    CenterXEdit = RealEdit(MagnPanel, "CenterXEdit", QStringLiteral("Largeur"));
    CenterYEdit = RealEdit(MagnPanel, "CenterYEdit", QStringLiteral("Hauteur"));
    MagnXEdit = RealEdit(MagnPanel, "MagnXEdit", QString());
    MagnYEdit = RealEdit(MagnPanel, "MagnYEdit", QString());
    for (TDoubleEdit* e : {CenterXEdit, CenterYEdit, MagnXEdit, MagnYEdit})
        e->setText(zero);
    // The box is only written by code: MagnXEditChange derives its text from MagnXEdit.
    MagnYEdit->setEnabled(false);
    auto* magnGrid = new QGridLayout(MagnPanel);
    magnGrid->setContentsMargins(0, 0, 0, 0);
    magnGrid->addWidget(new QLabel(QStringLiteral("Centre"), MagnPanel), 0, 0);
    magnGrid->addWidget(CenterXEdit, 0, 1);
    magnGrid->addWidget(CenterYEdit, 0, 2);
    magnGrid->addWidget(new QLabel(QStringLiteral("Grossissement"), MagnPanel), 1, 0);
    magnGrid->addWidget(MagnXEdit, 1, 1);
    magnGrid->addWidget(MagnYEdit, 1, 2);
    magnGrid->setRowStretch(2, 1);
    MagnPanel->hide();

    // Both views in the same place, the place as large as the larger of them.
    auto* viewsLayout = new QGridLayout(views);
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    viewsLayout->addWidget(WindowPanel, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    viewsLayout->addWidget(MagnPanel, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    // A layout leaves hidden widgets out of its size, so without this minimum the place would be
    // sized for the showing view alone and could change when the views are swapped.
    views->setMinimumSize(WindowPanel->sizeHint().expandedTo(MagnPanel->sizeHint()));

    auto* typeLayout = new QVBoxLayout(TypeGroup);
    auto* radios = new QHBoxLayout;
    radios->addWidget(WindowRadio);
    radios->addWidget(MagnRadio);
    radios->addStretch();
    typeLayout->addLayout(radios);
    typeLayout->addWidget(views);

    // The resolution radios sit on a widget of their own: they do not exclude the type radios.
    auto* resolution = new QWidget(frame);
    NormalResolutionRadio = Named(new QRadioButton(QStringLiteral("Résolution de la fenêtre"), resolution),
                                  "NormalResolutionRadio", hcParamWindowResolution);
    NormalResolutionRadio->setChecked(true);
    UserResolutionRadio = Named(new QRadioButton(QStringLiteral("Toujours utiliser :"), resolution),
                                "UserResolutionRadio", hcParamUserResolution);
    WidthEdit = Named(new TIntegerEdit(resolution), "WidthEdit");
    WidthEdit->setToolTip(QStringLiteral("Largeur"));
    HeightEdit = Named(new TIntegerEdit(resolution), "HeightEdit");
    HeightEdit->setToolTip(QStringLiteral("Hauteur"));
    for (TIntegerEdit* e : {WidthEdit, HeightEdit}) {
        e->setEnabled(false);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    }
    auto* resolutionLayout = new QGridLayout(resolution);
    resolutionLayout->setContentsMargins(0, 0, 0, 0);
    resolutionLayout->addWidget(new QLabel(QStringLiteral("Image sauvegardée:"), resolution), 0, 0, 1, 5);
    resolutionLayout->addWidget(NormalResolutionRadio, 1, 0, 1, 5);
    resolutionLayout->addWidget(UserResolutionRadio, 2, 0);
    resolutionLayout->addWidget(WidthEdit, 2, 1);
    resolutionLayout->addWidget(new QLabel(QStringLiteral("X"), resolution), 2, 2);
    resolutionLayout->addWidget(HeightEdit, 2, 3);
    resolutionLayout->setColumnStretch(4, 1);

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(TypeGroup);
    frameLayout->addWidget(resolution);
    frameLayout->addStretch();
    PageControl1->addTab(frame, QStringLiteral("Repère"));

    // ---- Buttons ----
    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Annuler"), this), "CancelBtn");
    CancelBtn->setProperty(TNumberEdit::NoExitCheckProperty, true);
    HelpBtn = Named(new QPushButton(QStringLiteral("&Aide"), this), "HelpBtn", hcParamDialog);
    HelpBtn->setAutoDefault(false);
    HelpBtn->setProperty(TNumberEdit::NoExitCheckProperty, true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TParamDialog2::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TParamDialog2::HelpBtnClick);
    connect(SetSquareButton, &QPushButton::clicked, this, &TParamDialog2::SetSquareButtonClick);
    // The type radios use clicked, which setChecked does not emit, so a handler can put the old
    // radio back without starting the other handler. The resolution radios use toggled, so a
    // change made by code enables or disables the size boxes too.
    connect(WindowRadio, &QRadioButton::clicked, this, &TParamDialog2::WindowRadioClick);
    connect(MagnRadio, &QRadioButton::clicked, this, &TParamDialog2::MagnRadioClick);
    connect(MagnXEdit, &QLineEdit::textChanged, this, &TParamDialog2::MagnXEditChange);
    connect(NormalResolutionRadio, &QRadioButton::toggled, this, &TParamDialog2::NormalResolutionRadioClick);
    connect(UserResolutionRadio, &QRadioButton::toggled, this, &TParamDialog2::NormalResolutionRadioClick);
}

// isHidden tells whether the panel itself was hidden, whatever its parents do. isVisible would be
// false behind the other tab or once the dialog has closed, when FormClose still asks which view
// is chosen.
bool TParamDialog2::ShowsWindowPanel() const
{
    return !WindowPanel->isHidden();
}

bool TParamDialog2::ShowsMagnPanel() const
{
    return !MagnPanel->isHidden();
}

// FormClose runs after Annuler as well as after OK; the caller tells them apart by the result.
int TParamDialog2::Execute()
{
    FormActivate();
    const int result = RunModal(this);
    FormClose();
    return result;
}

void TParamDialog2::FormActivate()
{
    // The mapping has to be brought up to date before WindowToMagn below, which computes the
    // centre and magnifications from it.
    if (FPaintBox)
        FPaintBox->UpdateMapping();
    NormalResolutionRadioClick();
    // The centre/magnification view shows the window being edited, not the one of the
    // previous use.
    if (ShowsMagnPanel() && FPaintBox)
        WindowToMagn();
}

// Works silently, since the dialog is already closed and could not show a field. The edge edits
// are read even when the centre view is showing: after OK they hold that view's window, because
// accept wrote it there.
void TParamDialog2::FormClose()
{
    CheckViewType();
    ReadWindow(false);
}

// Brings the panel showing into line with the checked radio and does nothing when they agree. If
// the centre and magnification make no window, the radio goes back instead, so the two agree again
// either way.
void TParamDialog2::CheckViewType()
{
    if (WindowRadio->isChecked() && ShowsMagnPanel()) {
        if (!MagnToWindow(false))
            MagnRadio->setChecked(true);
    } else if (MagnRadio->isChecked() && ShowsWindowPanel()) {
        WindowToMagn();
    }
}

void TParamDialog2::WindowRadioClick()
{
    // The radio is already checked when clicked arrives, so a failed conversion has to check the
    // other one again. MagnToWindow has told the user by then.
    if (ShowsMagnPanel() && !MagnToWindow()) {
        MagnRadio->setChecked(true);
        return;
    }
    ReadWindow();
}

void TParamDialog2::MagnRadioClick()
{
    // The edges must reach the paint box before the view turns, because WindowToMagn reads the
    // paint box and not the edits. Bad edges keep the "Fenêtre" view, with its radio checked
    // again.
    if (ShowsWindowPanel() && !ReadWindow()) {
        WindowRadio->setChecked(true);
        return;
    }
    // Deep bounds typed here: the centre is shown from every digit of theirs.
    if (ShowsWindowPanel())
        if (std::shared_ptr<const TPreciseWindow> typed = TypedPrecise())
            FPrecise = std::move(typed);
    CheckViewType();
}

void TParamDialog2::MagnXEditChange()
{
    // One magnification for both axes; the Y one keeps the window's orientation, so a typed
    // magnification does not turn the window over.
    const QString text = MagnXEdit->text();
    // The X text is the one WindowToMagn wrote, so Y gets its own written text and not a copy of
    // X: the two magnifications of a window may differ. Typing the original X text again restores
    // Y in the same way.
    if (text == FMagnXText) {
        MagnYEdit->setText(FMagnYText);
        return;
    }
    QString y = text.trimmed();
    // With a negative sign kept, "250" and "+250" give "-250", and "-250" gives "250". A text that
    // is not yet a number is copied as it stands, for there is no value to negate.
    if (FMagnYSign < 0 && MagnXEdit->IsValid()) {
        if (y.startsWith(QLatin1Char('-')))
            y.remove(0, 1);
        else
            y = QLatin1Char('-') + (y.startsWith(QLatin1Char('+')) ? y.mid(1) : y);
    }
    MagnYEdit->setText(y);
}

void TParamDialog2::SetSquareButtonClick()
{
    // The equalizing works on the paint box's window, so the typed edges go in first and the
    // result is written back. Unusable edges are reported and left as typed.
    if (!ReadWindow())
        return;
    FPaintBox->EqualizeWindow();
    WriteWindow();
}

void TParamDialog2::NormalResolutionRadioClick()
{
    // One radio is enough to tell the state, since the two exclude each other. FormActivate calls
    // this as well, to match the boxes to whatever the document has set.
    const bool user = UserResolutionRadio->isChecked();
    WidthEdit->setEnabled(user);
    HeightEdit->setEnabled(user);
}

void TParamDialog2::HelpBtnClick()
{
    ShowHelp(HelpContext);
}

bool TParamDialog2::CheckNumber(TNumberEdit* edit)
{
    if (edit->IsValid())
        return true;
    // Climbs from the edit to the ancestor that is a tab page; indexOf gives -1 for the others.
    // TopEdit, for instance, passes WindowPanel, its container and TypeGroup before reaching the
    // "Repère" page. The page must be in front before CheckExit, as a field on a hidden page
    // cannot take the focus.
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
        if (PageControl1->indexOf(w) >= 0) {
            PageControl1->setCurrentWidget(w);
            break;
        }
    }
    edit->CheckExit();
    return false;
}

// With report false the answer is the same, but no message appears and neither the focus nor the
// tab changes. Without a paint box the answer is false, as there is no pixel size to judge the
// window by.
bool TParamDialog2::ReadWindow(bool report)
{
    if (!FPaintBox)
        return false;
    for (TDoubleEdit* e : {LeftEdit, TopEdit, RightEdit, BottomEdit}) {
        if (!e->IsValid()) {
            if (report)
                CheckNumber(e);
            return false;
        }
    }
    const TPlaneWindow w = EdgeWindow();
    // Edges too close for the ordinary test may still be distinct in their full digits, so a deep
    // window from TypedPrecise is accepted too.
    if (!IsUsableView(w, FPaintBox->width(), FPaintBox->height()) && !TypedPrecise()) {
        if (report) {
            MessageDlg(WindowWithoutExtentMessage(), mtWarning, mbOK);
            PageControl1->setCurrentWidget(TypeGroup->parentWidget());
            LeftEdit->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    // Reached only after all checks, so a refused window leaves the paint box as it was.
    FPaintBox->SetWindow(w);
    return true;
}

void TParamDialog2::WriteWindow()
{
    SetEdgeWindow(FPaintBox->Window());
}

// The texts and FEdgeWindow have to be written together: EdgeWindow compares each text with the
// value kept here to learn whether the user changed it.
void TParamDialog2::SetEdgeWindow(const TPlaneWindow& window)
{
    FEdgeWindow = window;
    LeftEdit->SetValue(window.Left);
    TopEdit->SetValue(window.Top);
    RightEdit->SetValue(window.Right);
    BottomEdit->SetValue(window.Bottom);
}

// Each bound is decided alone, so changing one keeps the other three exact. Two bounds whose
// 16-decimal texts are identical still come back as two distinct values while both texts are
// untouched.
TPlaneWindow TParamDialog2::EdgeWindow() const
{
    auto bound = [](const TDoubleEdit* edit, Extended written) {
        return edit->text() == NumberText::FormatEdit16(written) ? written : edit->Value();
    };
    return {bound(LeftEdit, FEdgeWindow.Left), bound(TopEdit, FEdgeWindow.Top),
            bound(RightEdit, FEdgeWindow.Right), bound(BottomEdit, FEdgeWindow.Bottom)};
}

void TParamDialog2::WindowToMagn()
{
    WindowPanel->hide();
    const TCenterMagnification view = WindowToCenterMagnification(FPaintBox->Mapping());
    CenterXEdit->SetValue(view.CenterX);
    CenterYEdit->SetValue(view.CenterY);
    // The magnifications in as few digits as tell them (15 significant ones: 924, not
    // 923.9999999999999816); left as written, the exact values are used again.
    FMagnWritten = view;
    // The sign and both texts must be set before MagnXEdit receives its text, because that change
    // runs MagnXEditChange at once and it reads all three.
    FMagnYSign = view.MagnY < 0 ? -1 : 1;
    FMagnYText = NumberText::FormatGeneral15(view.MagnY);
    FMagnXText = NumberText::FormatGeneral15(view.MagnX);
    MagnXEdit->setText(FMagnXText); // MagnYEdit follows
    MagnPanel->show();
    // Comes after the panel is shown, since ShowPreciseTexts asks which view is showing to choose
    // the boxes it fills. For a deep view it replaces the texts just written.
    ShowPreciseTexts();
}

// Changes the edge edits but neither the paint box nor the view, so accept can use it and leave
// the centre view showing; MagnToWindow adds those two steps.
bool TParamDialog2::MagnToEdges(bool report)
{
    for (TDoubleEdit* e : {CenterXEdit, CenterYEdit, MagnXEdit, MagnYEdit}) {
        if (!e->IsValid()) {
            if (report)
                CheckNumber(e == MagnYEdit ? MagnXEdit : e);
            // MagnYEdit is disabled and cannot take the focus, so its fault is reported on
            // MagnXEdit, from which its text comes.
            return false;
        }
    }
    const int w = FPaintBox ? FPaintBox->width() : 0, h = FPaintBox ? FPaintBox->height() : 0;
    // An untouched magnification is the exact one written; a typed one serves both axes.
    const bool written = MagnXEdit->text() == FMagnXText;
    const Extended magnX = written ? FMagnWritten.MagnX : MagnXEdit->Value();
    // With a kept sign of -1, a typed 500 gives 500 across and -500 down.
    const Extended magnY = written ? FMagnWritten.MagnY : FMagnYSign * magnX;
    const TCenterMagnification view{CenterXEdit->Value(), CenterYEdit->Value(), magnX, magnY};
    const std::optional<TPlaneWindow> window = CenterMagnificationToWindow(view, w, h);
    // Tested before the ordinary result, because at great depth the 80-bit edges may coincide and
    // give no window although the typed digits do.
    if (const std::shared_ptr<const TPreciseWindow> deep = TypedPrecise()) {
        WritePreciseEdges(deep);
        return true;
    }
    if (!window) {
        if (report) {
            MessageDlg(view.MagnX == 0 || view.MagnY == 0 ? ZeroMagnificationMessage()
                                                          : WindowWithoutExtentMessage(),
                       mtWarning, mbOK);
            PageControl1->setCurrentWidget(TypeGroup->parentWidget());
            MagnXEdit->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    SetEdgeWindow(*window);
    return true;
}

// The panels are swapped only when both the conversion and the reading have succeeded, so after a
// failure the user still has the centre and magnification to correct.
bool TParamDialog2::MagnToWindow(bool report)
{
    if (!MagnToEdges(report))
        return false;
    // The edges as their edit boxes read them back.
    if (!ReadWindow(report))
        return false;
    MagnPanel->hide();
    WindowPanel->show();
    return true;
}

// Checks epsilon, the iteration limit, the window and then the image size, and stops at the first
// failure. QDialog::accept is the last call, so an early return keeps the dialog open.
void TParamDialog2::accept()
{
    if (!CheckNumber(EpsilonEdit))
        return;
    // The cast holds because the constructor creates this box as a TIterationSpinBox; the header
    // shows it as a QSpinBox since that class is local to this file. Passing the test also
    // guarantees that TypedValue below has a value to dereference.
    if (!static_cast<TIterationSpinBox*>(MaxIterSpinEdit)->InRange()) {
        MessageDlg(IterationRangeMessage(), mtWarning, mbOK);
        PageControl1->setCurrentWidget(MaxIterSpinEdit->parentWidget());
        MaxIterSpinEdit->setFocus(Qt::OtherFocusReason);
        MaxIterSpinEdit->selectAll();
        return;
    }
    // The value as typed (the box takes it when it leaves, which OK by Enter does not wait for).
    MaxIterSpinEdit->setValue(*static_cast<TIterationSpinBox*>(MaxIterSpinEdit)->TypedValue());
    // Values typed in the centre/magnification view are the window the user means.
    if (ShowsMagnPanel() && !MagnToEdges(true))
        return;
    // In the centre view these are the edges MagnToEdges has just written, so both views end in
    // the same test and the same paint box window.
    if (!ReadWindow(true))
        return;
    // The size boxes count only with this radio; otherwise whatever they hold does not prevent OK.
    if (UserResolutionRadio->isChecked()) {
        for (TIntegerEdit* e : {WidthEdit, HeightEdit}) {
            if (!CheckNumber(e))
                return;
        }
        // Both texts are known to be numbers here, so Value can be read. A size of 1 x 600 puts
        // the focus on the width, and so does 1 x 1, as the width is looked at first.
        if (WidthEdit->Value() < 2 || HeightEdit->Value() < 2) {
            MessageDlg(QStringLiteral("L'image doit avoir au moins 2 pixels de large et 2 pixels de haut."),
                       mtWarning, mbOK);
            PageControl1->setCurrentWidget(TypeGroup->parentWidget());
            (WidthEdit->Value() < 2 ? WidthEdit : HeightEdit)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QDialog::accept();
}

TParamDialog2* ParamDialog2Form()
{
    if (!ParamDialog2) {
        ParamDialog2 = new TParamDialog2;
        // The dialog has no parent to delete it, and a widget has to go before the application
        // object does. If it has already been destroyed, the pointer is null and the delete does
        // nothing.
        qAddPostRoutine([] { delete ParamDialog2.data(); });
    }
    return ParamDialog2;
}

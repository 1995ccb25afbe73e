/*
 * Steps through the recorded views in a modal dialog and gives back the plane window chosen or
 * typed. Execute takes the starting index from the history, ShowView writes the entry at
 * FShownIndex into the labels and bound boxes, and the spin button moves that index and calls
 * ShowView again. On OK, accept reads the boxes through EditedWindow and EditedPreciseWindow. Both
 * compare each text with what ShownBoundText gives for the shown entry, so an untouched bound
 * keeps its recorded value instead of being read back from its text.
 */
#include "document/HistoryView.h"

#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "document/DeepView.h"
#include "document/ViewGeometry.h"
#include "engine/BitmapRanged.h"
#include "ui/DialogParts.h"
#include "ui/DoubleEdit.h"
#include "ui/Help.h"
#include "ui/ModalRunner.h"
#include "ui/NumberEdit.h"
#include "ui/SpinButton.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

QPointer<THistoryView> HistoryView;

namespace {

// The preview: paints through the dialog.
class TPreviewBox : public QWidget {
public:
    TPreviewBox(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), FPaint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FPaint(painter);
    }

private:
    std::function<void(QPainter&)> FPaint;
};

TDoubleEdit* BoundEdit(QWidget* parent, const char* name)
{
    auto* edit = new TDoubleEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setText(QStringLiteral("0.0000000000000000"));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000000000000E+0000")) +
                          16);
    return edit;
}

} // namespace

QString LongTimeText(TDateTime time)
{
    // A time counts days, so its fraction is the time of day: 45000.75 leaves 0.75, or 64 800 000
    // ms, which is 18:00. With floor a negative time works too: -0.25 leaves 0.75.
    double fraction = time - std::floor(time);
    int ms = int(std::llround(fraction * SecondsPerDay * 1000.0));
    // Rounding a fraction just under 1 can give 86 400 000 ms, which QTime does not accept as a
    // time of day; the clamp makes it 23:59:59.999.
    ms = std::clamp(ms, 0, 86400 * 1000 - 1);
    const QTime t = QTime::fromMSecsSinceStartOfDay(ms);
    // The locale's long time format shows the time zone too; a time of day has none.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    // One space stays where the zone was, so that the parts on either side do not run together; at
    // an end trimmed() drops it, and "HH:mm:ss t" becomes "HH:mm:ss".
    format.replace(zone, QStringLiteral(" "));
    format = format.trimmed();
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    return QLocale().toString(t, format);
}

THistoryView::THistoryView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryView"));
    setWindowTitle(QStringLiteral("Historique des vues"));
    SetHelpContext(this, HelpContext);
    setWindowFlags(DialogFrameFlags | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);

    Label1 = new QLabel(QStringLiteral("Vue n°"), this);
    NumberLabel = new QLabel(QStringLiteral("1"), this);
    NumberLabel->setObjectName(QStringLiteral("NumberLabel"));
    TimeLabel = new QLabel(QStringLiteral("13:26:54"), this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));

    Panel1 = Named(new QFrame(this), "Panel1", hcHistoryPreview);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    PaintBox = new TPreviewBox(Panel1, [this](QPainter& painter) { PaintBoxPaint(painter); });
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setFixedSize(PreviewWidth, PreviewHeight);
    PaintBox->setToolTip(QStringLiteral("Aperçu de l'image"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(PaintBox);

    SpinButton1 = Named(new TSpinButton(this), "SpinButton1", hcHistorySpin);
    SpinButton1->setToolTip(QStringLiteral("Sélectionne les vues déjà rendues"));
    SpinButton1->setFixedWidth(20);
    connect(SpinButton1, &TSpinButton::UpClick, this, &THistoryView::SpinButton1UpClick);
    connect(SpinButton1, &TSpinButton::DownClick, this, &THistoryView::SpinButton1DownClick);

    TopEdit = BoundEdit(this, "TopEdit");
    LeftEdit = BoundEdit(this, "LeftEdit");
    RightEdit = BoundEdit(this, "RightEdit");
    BottomEdit = BoundEdit(this, "BottomEdit");

    HelpBtn = new QPushButton(QStringLiteral("&Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // Otherwise Help would become the default button on getting the focus, and Enter would open
    // the help instead of confirming.
    HelpBtn->setAutoDefault(false);
    HelpBtn->setProperty(TNumberEdit::NoExitCheckProperty, true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setProperty(TNumberEdit::NoExitCheckProperty, true);
    connect(HelpBtn, &QPushButton::clicked, this, &THistoryView::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &THistoryView::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(NumberLabel);
    heading->addStretch();
    heading->addWidget(TimeLabel);
    auto* preview = new QHBoxLayout;
    preview->addWidget(Panel1);
    preview->addWidget(SpinButton1);
    auto* left = new QVBoxLayout;
    left->addLayout(heading);
    left->addLayout(preview);
    left->addStretch();

    // The bounds as a cross: top above, left and right on one row, bottom below.
    auto* cross = new QGridLayout;
    cross->setRowStretch(0, 1);
    cross->addWidget(TopEdit, 1, 0, 1, 2, Qt::AlignHCenter);
    cross->addWidget(LeftEdit, 2, 0);
    cross->addWidget(RightEdit, 2, 1);
    cross->addWidget(BottomEdit, 3, 0, 1, 2, Qt::AlignHCenter);
    cross->setRowStretch(4, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(8);
    top->addLayout(cross);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

namespace {
// The text of bound i (Left, Top, Right, Bottom) written for a view: 15 digits, or for a deep
// view every digit that tells its pixels apart.
QString ShownBoundText(const TViewEntry& entry, int i)
{
    if (const TPreciseWindowPtr p = PreciseFor(entry.Window, entry.Precise)) {
        // This order must stay that of the edits arrays in EditedWindow and EditedPreciseWindow
        // and of the calls in ShowView, or a text would be compared with another bound's.
        const TPreciseReal* bounds[] = {&p->Left, &p->Top, &p->Right, &p->Bottom};
        return bounds[i]->Scientific(DeepBoundDigits(*p));
    }
    const Extended bounds[] = {entry.Window.Left, entry.Window.Top, entry.Window.Right, entry.Window.Bottom};
    return NumberText::FormatScientific15(bounds[i]);
}
} // namespace

// The range test covers the index -1 of a dialog not yet opened, an empty history and one that has
// become shorter. The pointer leads into the history, so the methods here fetch it anew rather
// than keep it.
const TViewEntry* THistoryView::Shown() const
{
    if (FShownIndex < 0 || FShownIndex >= FHistory->Count())
        return nullptr;
    return &FHistory->Entry(FShownIndex);
}

void THistoryView::SetHistory(TViewHistory* history)
{
    // The history is not owned: it has to outlive its use here.
    FHistory = history ? history : &StandaloneHistory();
    FShownIndex = -1;
}

// Created at the first call and kept until the program ends. FHistory starts out pointing to it,
// so a new dialog has a history even before SetHistory is called.
TViewHistory& THistoryView::StandaloneHistory()
{
    static TViewHistory history;
    return history;
}

// ---- The dialog ------------------------------------------------------------------------------

int THistoryView::Execute()
{
    FormActivate();
    const int result = RunModal(this);
    // Runs after OK and Cancel alike.
    FormClose();
    return result;
}

void THistoryView::FormActivate()
{
    FShownIndex = FHistory->OpeningIndex();
    ShowView();
    OKBtn->setFocus(Qt::OtherFocusReason);
}

void THistoryView::FormClose()
{
    FHistory->DialogClosed();
}

void THistoryView::ShowView()
{
    // Requested before the test for an entry, so that an empty history also gets its preview
    // repainted, as a plain background. The labels and boxes then keep their former texts.
    PaintBox->update();
    const TViewEntry* entry = Shown();
    if (!entry)
        return;
    LeftEdit->setText(ShownBoundText(*entry, 0));
    TopEdit->setText(ShownBoundText(*entry, 1));
    RightEdit->setText(ShownBoundText(*entry, 2));
    BottomEdit->setText(ShownBoundText(*entry, 3));
    NumberLabel->setText(QString::number(FShownIndex + 1));
    TimeLabel->setText(LongTimeText(entry->Time));
}

void THistoryView::PaintBoxPaint(QPainter& painter)
{
    // Only the thumbnail: the bounds in the edit boxes are written when the shown view
    // changes, so a bound being typed survives a repaint of the preview.
    const TViewEntry* entry = Shown();
    if (!entry) {
        painter.fillRect(PaintBox->rect(), palette().color(QPalette::Window));
        return;
    }
    painter.drawImage(PaintBox->rect(), entry->Thumbnail);
}

// Picks a source for each bound: the recorded value while the text is unchanged, else every digit
// typed if the view has a precise form and the text parses, else the box's own value. A recorded
// Left of 1/3 shows only 15 digits, which would read back as a slightly different number, so an
// unchanged text is not parsed.
TPlaneWindow THistoryView::EditedWindow() const
{
    const TViewEntry* entry = Shown();
    const TDoubleEdit* edits[] = {LeftEdit, TopEdit, RightEdit, BottomEdit};
    Extended bounds[4];
    for (int i = 0; i < 4; ++i) {
        const Extended shown[] = {entry ? entry->Window.Left : 0, entry ? entry->Window.Top : 0,
                                  entry ? entry->Window.Right : 0, entry ? entry->Window.Bottom : 0};
        if (entry && edits[i]->text() == ShownBoundText(*entry, i))
            bounds[i] = shown[i];
        else if (const std::optional<TPreciseReal> deep =
                     entry && entry->Precise ? ParsePreciseReal(edits[i]->text()) : std::nullopt)
            bounds[i] = deep->ToExtended(); // the nearest 80-bit number of every digit typed
        else
            bounds[i] = edits[i]->Value();
    }
    return {bounds[0], bounds[1], bounds[2], bounds[3]};
}

std::shared_ptr<const TPreciseWindow> THistoryView::EditedPreciseWindow() const
{
    const TViewEntry* entry = Shown();
    if (!entry || !entry->Precise)
        return nullptr;
    const TDoubleEdit* edits[] = {LeftEdit, TopEdit, RightEdit, BottomEdit};
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && edits[i]->text() == ShownBoundText(*entry, i);
    if (same)
        return PreciseFor(entry->Window, entry->Precise);
    // The recorded window is const and shared, so the edits go into a copy.
    auto typed = std::make_shared<TPreciseWindow>(*entry->Precise);
    TPreciseReal* bounds[] = {&typed->Left, &typed->Top, &typed->Right, &typed->Bottom};
    for (int i = 0; i < 4; ++i) {
        if (edits[i]->text() == ShownBoundText(*entry, i))
            continue;
        std::optional<TPreciseReal> value = ParsePreciseReal(edits[i]->text());
        if (!value)
            return nullptr;
        // A typed bound gets at least the window's precision and may have more. In a 200-bit
        // window a short text is raised to 200 bits, while one that parses to 300 keeps them, and
        // the SetBits below then brings the whole window to 300.
        value->SetBits(std::max(value->Bits(), typed->Bits()));
        *bounds[i] = std::move(*value);
    }
    typed->SetBits(
        std::max({typed->Left.Bits(), typed->Top.Bits(), typed->Right.Bits(), typed->Bottom.Bits()}));
    // Two equal bounds leave an axis without extent. The null result lets accept refuse the window
    // when its ordinary form is unusable too.
    if (typed->Left == typed->Right || typed->Top == typed->Bottom || BeyondDepthLimit(*typed))
        return nullptr;
    typed->FitBits(1 << 16);
    return typed;
}

// Up leads to lower view numbers and stops at the first. ShowView runs even when the index did not
// move, which puts the recorded bounds back over any typed ones.
void THistoryView::SpinButton1UpClick()
{
    if (FShownIndex > 0)
        --FShownIndex;
    ShowView();
}

void THistoryView::SpinButton1DownClick()
{
    if (FShownIndex < FHistory->Count() - 1)
        ++FShownIndex;
    ShowView();
}

void THistoryView::HelpBtnClick()
{
    ShowHelp(HelpContext);
}

void THistoryView::accept()
{
    // A box that fails its check ends the attempt at once, so the windows below are built only
    // from texts that passed CheckExit.
    for (TDoubleEdit* edit : {TopEdit, LeftEdit, RightEdit, BottomEdit}) {
        if (!edit->CheckExit())
            return;
    }
    // One usable form is enough. Bounds 0.5 and 0.5 + 1e-30 are the same 80-bit number, so the
    // ordinary window of a deep view may have no extent while its precise form still has one.
    if (!IsUsableView(EditedWindow(), PreviewWidth, PreviewHeight) && !EditedPreciseWindow()) {
        MessageDlg(WindowWithoutExtentMessage(), mtWarning, mbOK);
        LeftEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

THistoryView* HistoryViewForm()
{
    if (!HistoryView) {
        HistoryView = new THistoryView;
        // The dialog has no parent to delete it, so this runs while the application object is
        // destroyed; if the dialog is already gone, the pointer is null and delete does nothing.
        qAddPostRoutine([] { delete HistoryView.data(); });
    }
    return HistoryView;
}

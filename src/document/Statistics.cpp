/*
 * Builds the report dialog and fills it with texts and counts prepared elsewhere. The constructor
 * creates the pages with placeholder figures; Fill then replaces the label texts and FillHistogram
 * passes the counts to the histogram page. The two are independent, so the caller has to give both
 * the same computation for the pages to agree. StatisticsWindow hands out the shared dialog, and
 * F1 is resolved by walking up from the widget under the mouse.
 */
#include "document/Statistics.h"

#include "document/ComputationReport.h"
#include "document/HistogramPage.h"
#include "document/ReportFigures.h"
#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// A QPointer turns null by itself when the dialog is destroyed, for example along with its parent
// window, so it does not dangle.
QPointer<TStatistics> StatisticsForm;

// Creates the dialog when there is none, or when the previous one has been destroyed. The window
// active at that moment becomes its parent and so decides how long it lives; later calls return
// the same dialog without changing the parent.
TStatistics* StatisticsWindow()
{
    if (!StatisticsForm)
        StatisticsForm = new TStatistics(QApplication::activeWindow());
    return StatisticsForm;
}

TStatistics::TStatistics(QWidget* parent) : QDialog(parent)
{
    namespace C = ReportCaption;
    setObjectName(QStringLiteral("Statistics"));
    setWindowTitle(C::Window);
    SetHelpContext(this, HelpContext);
    setWindowFlags(DialogFrameFlags | Qt::WindowContextHelpButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- "General" ----
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TitleLabel = new QLabel(TabSheet1);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    TitleLabel->setFont(titleFont);

    GroupBox2 = new QGroupBox(C::CalcGroup, TabSheet1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    IterationsPerformedLabel = ReportFigure(GroupBox2, "IterationsPerformedLabel", hcStatIterations);
    PixelsTestedLabel = ReportFigure(GroupBox2, "PixelsTestedLabel", hcStatPixels);
    IterationsPerPixelLabel = ReportFigure(GroupBox2, "IterationsPerPixelLabel", hcStatIterationsPerPixel);
    MaxIterLabel = ReportFigure(GroupBox2, "MaxIterLabel", hcStatMaxIter);
    PixelsInMLabel = ReportFigure(GroupBox2, "PixelsInMLabel", hcStatPixelsInM);
    // The share has no topic of its own: HelpContextOf takes 0 as none and goes on to the parents.
    PercPixelsInMLabel = ReportFigure(GroupBox2, "PercPixelsInMLabel", 0);
    auto* calcGrid = new QGridLayout(GroupBox2);
    // Collects the captions of both groups on this page, to be given a common width once all of
    // them exist.
    QList<QLabel*> captions;
    captions << AddFigureRow(calcGrid, C::IterationsPerformed, IterationsPerformedLabel);
    captions << AddFigureRow(calcGrid, C::PixelsTested, PixelsTestedLabel);
    captions << AddFigureRow(calcGrid, C::IterationsPerPixel, IterationsPerPixelLabel);
    captions << AddFigureRow(calcGrid, C::MaxIter, MaxIterLabel);
    captions << AddFigureRow(calcGrid, C::PixelsInM, PixelsInMLabel, PercPixelsInMLabel);

    GroupBox1 = new QGroupBox(C::PerformanceGroup, TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    TotalTimeLabel = ReportFigure(GroupBox1, "TotalTimeLabel", hcStatTotalTime);
    PixelsPerSecondLabel = ReportFigure(GroupBox1, "PixelsPerSecondLabel", hcStatPixelsPerSecond);
    IterationsPerSecondLabel = ReportFigure(GroupBox1, "IterationsPerSecondLabel", hcStatIterationsPerSecond);
    auto* perfGrid = new QGridLayout(GroupBox1);
    captions << AddFigureRow(perfGrid, C::TotalTime, TotalTimeLabel);
    captions << AddFigureRow(perfGrid, C::PixelsPerSecond, PixelsPerSecondLabel);
    captions << AddFigureRow(perfGrid, C::IterationsPerSecond, IterationsPerSecondLabel);
    // The two groups' figures stand in one column.
    int captionWidth = 0;
    // Each group has its own grid, which sizes its columns without regard to the other. Giving
    // every caption the widest hint lines them up: with hints of 90 and 120 pixels, both get a
    // minimum of 120.
    for (QLabel* caption : captions)
        captionWidth = std::max(captionWidth, caption->sizeHint().width());
    for (QLabel* caption : captions)
        caption->setMinimumWidth(captionWidth);

    auto* general = new QVBoxLayout(TabSheet1);
    general->addWidget(TitleLabel);
    general->addWidget(GroupBox2);
    general->addWidget(GroupBox1);
    general->addStretch();
    PageControl1->addTab(TabSheet1, C::GeneralPage);

    // ---- "Remplissage récursif" ----
    TabSheet3 = new QWidget(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    UniformSquaresLabel = ReportFigure(TabSheet3, "UniformSquaresLabel", hcStatUniformSquares);
    PercUniformSquaresLabel = ReportFigure(TabSheet3, "PercUniformSquaresLabel", hcStatUniformShare);
    UniformIterationsSavedLabel =
        ReportFigure(TabSheet3, "UniformIterationsSavedLabel", hcStatIterationsSaved);
    UniformTimeSavedLabel = ReportFigure(TabSheet3, "UniformTimeSavedLabel", hcStatTimeSaved);
    auto* squares = new QVBoxLayout(TabSheet3);
    // Created without a parent; addLayout below hands it to the page's layout, which then owns it.
    // The labels already have the page as their parent.
    auto* squaresGrid = new QGridLayout;
    AddFigureRow(squaresGrid, C::UniformSquares, UniformSquaresLabel, PercUniformSquaresLabel);
    AddFigureRow(squaresGrid, C::UniformIterationsSaved, UniformIterationsSavedLabel);
    AddFigureRow(squaresGrid, C::UniformTimeSaved, UniformTimeSavedLabel);
    squares->addLayout(squaresGrid);
    squares->addStretch();
    PageControl1->addTab(TabSheet3, C::SquaresPage);

    // ---- "Histogramme" ----
    TabSheet4 = new THistogramPage(PageControl1);
    PageControl1->addTab(TabSheet4, C::HistogramPage);

    OKBt = new QPushButton(QStringLiteral("OK"), this);
    OKBt->setObjectName(QStringLiteral("OKBt"));
    OKBt->setDefault(true);
    // accept() hides the dialog without destroying it, so the figures are still there when
    // StatisticsWindow returns it again.
    connect(OKBt, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBt);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
    // The dialog keeps to its layout's size hint: the user cannot resize it, but it adapts when
    // Fill brings longer texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Copies ready-made texts and computes nothing. Each figure label is overwritten, so no value of
// an earlier report or "NA" remains beside the new ones; a figure without a value must therefore
// come with its own text in the report.
void TStatistics::Fill(const TComputationReport& r)
{
    TitleLabel->setText(r.Title);
    IterationsPerformedLabel->setText(r.IterationsPerformed);
    PixelsTestedLabel->setText(r.PixelsTested);
    IterationsPerPixelLabel->setText(r.IterationsPerPixel);
    MaxIterLabel->setText(r.MaxIter);
    PixelsInMLabel->setText(r.PixelsInM);
    PercPixelsInMLabel->setText(r.PercPixelsInM);
    TotalTimeLabel->setText(r.TotalTime);
    PixelsPerSecondLabel->setText(r.PixelsPerSecond);
    IterationsPerSecondLabel->setText(r.IterationsPerSecond);
    UniformSquaresLabel->setText(r.UniformSquares);
    PercUniformSquaresLabel->setText(r.PercUniformSquares);
    UniformIterationsSavedLabel->setText(r.UniformIterationsSaved);
    UniformTimeSavedLabel->setText(r.UniformTimeSaved);
}

// Kept apart from Fill because the histogram page takes the raw counts rather than formatted
// texts.
void TStatistics::FillHistogram(const TEscapeHistogram& histogram)
{
    TabSheet4->Fill(histogram);
}

// Starts at the widget itself and climbs until a non-zero context turns up. The dialog ends the
// walk, and its own constant is the answer then as well as for a null widget. A caption, created
// without a context, thus gets the topic of the nearest parent that has one.
int TStatistics::HelpContextOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (const int c = OwnHelpContext(w))
            return c;
    }
    return HelpContext;
}

void TStatistics::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // The mouse position decides, not the keyboard focus. widgetAt gives null away from the
        // application's windows and may give a widget of another window; isAncestorOf rules out
        // the latter, and the dialog itself, so these cases open the report's own topic.
        const QWidget* under = QApplication::widgetAt(QCursor::pos());
        ShowHelp(under && isAncestorOf(under) ? HelpContextOf(under) : HelpContext);
        event->accept();
        return;
    }
    // Other keys must reach QDialog, which closes on Escape and presses the default button on
    // Enter.
    QDialog::keyPressEvent(event);
}

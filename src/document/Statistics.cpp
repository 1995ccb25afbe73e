#include "document/Statistics.h"

#include "document/ComputationReport.h"
#include "document/HistogramPage.h"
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

QPointer<TStatistics> StatisticsForm;

TStatistics* StatisticsWindow()
{
    if (!StatisticsForm)
        StatisticsForm = new TStatistics(QApplication::activeWindow());
    return StatisticsForm;
}

namespace {
// A figure: "NA" until the first report, black on yellow, 15 pixels high.
QLabel* ValueLabel(QWidget* parent, const char* name, int helpContext)
{
    auto* label = Named(new QLabel(QStringLiteral("NA"), parent), name, helpContext);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(150);
    label->setContentsMargins(4, 1, 4, 1);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Caption and value side by side; a second value (a share) goes under the first.
QLabel* AddRow(QGridLayout* grid, const QString& caption, QLabel* value, QLabel* below = nullptr)
{
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, value->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    if (below)
        grid->addWidget(below, row + 1, 1);
    return label;
}
} // namespace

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
    IterationsPerformedLabel = ValueLabel(GroupBox2, "IterationsPerformedLabel", hcStatIterations);
    PixelsTestedLabel = ValueLabel(GroupBox2, "PixelsTestedLabel", hcStatPixels);
    IterationsPerPixelLabel = ValueLabel(GroupBox2, "IterationsPerPixelLabel", hcStatIterationsPerPixel);
    MaxIterLabel = ValueLabel(GroupBox2, "MaxIterLabel", hcStatMaxIter);
    PixelsInMLabel = ValueLabel(GroupBox2, "PixelsInMLabel", hcStatPixelsInM);
    PercPixelsInMLabel = ValueLabel(GroupBox2, "PercPixelsInMLabel", 0);
    auto* calcGrid = new QGridLayout(GroupBox2);
    QList<QLabel*> captions;
    captions << AddRow(calcGrid, C::IterationsPerformed, IterationsPerformedLabel);
    captions << AddRow(calcGrid, C::PixelsTested, PixelsTestedLabel);
    captions << AddRow(calcGrid, C::IterationsPerPixel, IterationsPerPixelLabel);
    captions << AddRow(calcGrid, C::MaxIter, MaxIterLabel);
    captions << AddRow(calcGrid, C::PixelsInM, PixelsInMLabel, PercPixelsInMLabel);

    GroupBox1 = new QGroupBox(C::PerformanceGroup, TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    TotalTimeLabel = ValueLabel(GroupBox1, "TotalTimeLabel", hcStatTotalTime);
    PixelsPerSecondLabel = ValueLabel(GroupBox1, "PixelsPerSecondLabel", hcStatPixelsPerSecond);
    IterationsPerSecondLabel = ValueLabel(GroupBox1, "IterationsPerSecondLabel", hcStatIterationsPerSecond);
    auto* perfGrid = new QGridLayout(GroupBox1);
    captions << AddRow(perfGrid, C::TotalTime, TotalTimeLabel);
    captions << AddRow(perfGrid, C::PixelsPerSecond, PixelsPerSecondLabel);
    captions << AddRow(perfGrid, C::IterationsPerSecond, IterationsPerSecondLabel);
    // The two groups' figures stand in one column.
    int captionWidth = 0;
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
    UniformSquaresLabel = ValueLabel(TabSheet3, "UniformSquaresLabel", hcStatUniformSquares);
    PercUniformSquaresLabel = ValueLabel(TabSheet3, "PercUniformSquaresLabel", hcStatUniformShare);
    UniformIterationsSavedLabel = ValueLabel(TabSheet3, "UniformIterationsSavedLabel", hcStatIterationsSaved);
    UniformTimeSavedLabel = ValueLabel(TabSheet3, "UniformTimeSavedLabel", hcStatTimeSaved);
    auto* squares = new QVBoxLayout(TabSheet3);
    auto* squaresGrid = new QGridLayout;
    AddRow(squaresGrid, C::UniformSquares, UniformSquaresLabel, PercUniformSquaresLabel);
    AddRow(squaresGrid, C::UniformIterationsSaved, UniformIterationsSavedLabel);
    AddRow(squaresGrid, C::UniformTimeSaved, UniformTimeSavedLabel);
    squares->addLayout(squaresGrid);
    squares->addStretch();
    PageControl1->addTab(TabSheet3, C::SquaresPage);

    // ---- "Histogramme" ----
    TabSheet4 = new THistogramPage(PageControl1);
    PageControl1->addTab(TabSheet4, C::HistogramPage);

    OKBt = new QPushButton(QStringLiteral("OK"), this);
    OKBt->setObjectName(QStringLiteral("OKBt"));
    OKBt->setDefault(true);
    connect(OKBt, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBt);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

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

void TStatistics::FillHistogram(const TEscapeHistogram& histogram)
{
    TabSheet4->Fill(histogram);
}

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
        const QWidget* under = QApplication::widgetAt(QCursor::pos());
        ShowHelp(under && isAncestorOf(under) ? HelpContextOf(under) : HelpContext);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

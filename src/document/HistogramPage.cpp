/*
 * Shows how a finished image's escape counts are spread, as a bar chart above a few figures. Fill
 * hands one histogram to the chart and writes the labels from the same data, so both describe the
 * same image. The chart keeps the histogram and regroups it into columns at each paint, which lets
 * the bars follow the widget's width. The check box changes the chart's scale directly and leaves
 * the figures alone.
 */
#include "document/HistogramPage.h"

#include "document/ReportFigures.h"
#include "ui/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// R(x) of the report: three decimals, "." whatever the locale.
QString Fixed3(double v)
{
    return QString::number(v, 'f', 3).rightJustified(4, QLatin1Char(' '));
}

} // namespace

THistogramChart::THistogramChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistogramChart"));
    setMinimumSize(300, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void THistogramChart::SetHistogram(const TEscapeHistogram& histogram)
{
    FHistogram = histogram;
    update();
}

void THistogramChart::SetLogarithmic(bool on)
{
    // Only the bar heights depend on this; the grouping into columns and the marker stay the same.
    FLogarithmic = on;
    update();
}

QRect THistogramChart::PlotRect() const
{
    const int text = fontMetrics().height();
    // Leaves 8 pixels at each side and room for one line of text below. A 300 x 150 widget with a
    // 15-pixel font gives a plot of 284 x 123; the lower bound of 1 keeps the rectangle valid in a
    // tiny widget.
    return QRect(8, 4, std::max(width() - 16, 1), std::max(height() - 8 - text - 4, 1));
}

std::vector<std::int64_t> THistogramChart::Columns() const
{
    // At most one column per plot pixel. A limit of 100 has 99 counts, so a plot 284 wide gets 99
    // columns of about 2.87 pixels.
    return HistogramColumns(FHistogram, PlotRect().width());
}

void THistogramChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255));
    const QRect plot = PlotRect();
    p.setPen(QColor(160, 160, 160));
    // Drawn one pixel outside the plot on each side, so the bars do not cover the frame.
    p.drawRect(plot.adjusted(-1, -1, 0, 0));
    const std::vector<std::int64_t> columns = Columns();
    // A limit of 0 or 1 has no counts to show. Leaving here also keeps max_element from being read
    // on an empty range and the column width from a division by zero.
    if (columns.empty())
        return;
    const std::int64_t highest = *std::max_element(columns.begin(), columns.end());
    const double columnWidth = double(plot.width()) / double(columns.size());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 70, 160));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double h = ColumnHeight(columns[c], highest, FLogarithmic) * plot.height();
        if (h <= 0)
            continue;
        const double x = plot.left() + double(c) * columnWidth;
        // QRect::bottom() is the last row inside the plot, so the bars stand on the edge one below
        // it.
        p.drawRect(QRectF(x, plot.bottom() + 1 - h, std::max(columnWidth, 1.0), h));
    }
    // The suggested limit, where it stands on the count axis.
    const int span = std::max(FHistogram.MaxIter - 1, 1);
    const int suggested = FHistogram.SuggestedLimit();
    // Count 1 stands at the left edge, hence the -1. With a limit of 101 the span is 100, and a
    // suggested limit of 51 falls at 50/100, the middle of the plot.
    const double sx = plot.left() + double(std::clamp(suggested - 1, 0, span)) * plot.width() / span;
    p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(sx, plot.top()), QPointF(sx, plot.bottom()));
    // The count axis: its two ends.
    p.setPen(QColor(0, 0, 0));
    // drawText places the text's baseline at the point, so the ascent is added to put the top of
    // the digits below the 4-pixel gap.
    const int baseline = plot.bottom() + 4 + fontMetrics().ascent();
    p.drawText(QPoint(plot.left(), baseline), QStringLiteral("1"));
    const QString last = QString::number(span);
    p.drawText(QPoint(plot.right() - fontMetrics().horizontalAdvance(last), baseline), last);
}

THistogramPage::THistogramPage(QWidget* parent) : QWidget(parent)
{
    namespace C = ReportCaption;
    setObjectName(QStringLiteral("TabSheet4"));
    Chart = new THistogramChart(this);
    LogScaleCheck = Named(new QCheckBox(C::LogScale, this), "LogScaleCheck");
    AtLimitLabel = ReportFigure(this, "AtLimitLabel");
    PercAtLimitLabel = ReportFigure(this, "PercAtLimitLabel");
    SuggestedLimitLabel = ReportFigure(this, "SuggestedLimitLabel");
    RuleLabel = Named(new QLabel(this), "RuleLabel");
    RuleLabel->setWordWrap(true);
    // The percentage comes from the constant that SuggestedLimit uses, so the text follows it:
    // 0.001 shows as 0.1.
    RuleLabel->setText(QStringLiteral("La plus petite limite à laquelle au plus %1 % des pixels changeraient "
                                      "(ceux qui s'échappent à partir de cette limite).")
                           .arg(QString::number(TEscapeHistogram::SuggestedLimitShare * 100.0, 'g', 3)));
    connect(LogScaleCheck, &QCheckBox::toggled, Chart, &THistogramChart::SetLogarithmic);

    auto* grid = new QGridLayout;
    AddFigureRow(grid, C::AtLimit, AtLimitLabel, PercAtLimitLabel);
    AddFigureRow(grid, C::SuggestedLimit, SuggestedLimitLabel);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the spare height to the chart.
    layout->addWidget(Chart, 1);
    layout->addWidget(LogScaleCheck);
    layout->addLayout(grid);
    layout->addWidget(RuleLabel);
}

void THistogramPage::Fill(const TEscapeHistogram& h)
{
    // Done before the test for pixels, so an empty histogram also replaces the chart of the image
    // before.
    Chart->SetHistogram(h);
    // Without pixels the figures would still come out as numbers, such as 0 %, so NA is shown
    // instead.
    if (h.Pixels == 0) {
        for (QLabel* label : {AtLimitLabel, PercAtLimitLabel, SuggestedLimitLabel})
            label->setText(QStringLiteral("NA"));
        return;
    }
    AtLimitLabel->setText(QString::number(h.Inside));
    // Example: 25 of 200 pixels at the limit reads 12.500%.
    PercAtLimitLabel->setText(Fixed3(h.InsidePercent()) + QLatin1Char('%'));
    SuggestedLimitLabel->setText(QString::number(h.SuggestedLimit()));
}

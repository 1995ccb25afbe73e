#pragma once
// The report's page "Histogramme": the distribution of the escape counts of the last
// computation drawn as columns over the counts 1..limit-1 (in proportion, or on a logarithmic
// scale), the pixels at the limit with their share, and the suggested limit
// (document/EscapeHistogram.h), marked on the drawing.
#include "document/EscapeHistogram.h"

#include <QWidget>

class QCheckBox;
class QLabel;

// The drawing of the columns.
class THistogramChart : public QWidget {
    Q_OBJECT
public:
    explicit THistogramChart(QWidget* parent = nullptr);

    void SetHistogram(const TEscapeHistogram& histogram);
    void SetLogarithmic(bool on);
    bool Logarithmic() const { return FLogarithmic; }
    const TEscapeHistogram& Histogram() const { return FHistogram; }
    // The columns as drawn at the chart's width.
    std::vector<std::int64_t> Columns() const;
    // The area the columns are drawn in.
    QRect PlotRect() const;

    QSize sizeHint() const override { return QSize(380, 180); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TEscapeHistogram FHistogram;
    bool FLogarithmic = false;
};

class THistogramPage : public QWidget {
    Q_OBJECT
public:
    explicit THistogramPage(QWidget* parent = nullptr);

    // Shows the histogram; an empty one (no computation yet) shows "NA".
    void Fill(const TEscapeHistogram& histogram);

    THistogramChart* Chart;
    QCheckBox* LogScaleCheck; // "Échelle logarithmique"
    QLabel* AtLimitLabel;     // pixels at the limit
    QLabel* PercAtLimitLabel; // their share, "x.xxx%"
    QLabel* SuggestedLimitLabel;
    QLabel* RuleLabel; // how the suggested limit is found
};

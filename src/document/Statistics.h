#pragma once
// The computation report "Compte rendu du calcul": two pages of figures of a document's last
// computation. It only shows what it is given (document/ComputationReport.h computes the
// texts); one window serves the whole application.
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
struct TComputationReport;
struct TEscapeHistogram;
class THistogramPage;

class TStatistics : public QDialog {
    Q_OBJECT
public:
    explicit TStatistics(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcStatistics;

    // Writes the report into the value labels.
    void Fill(const TComputationReport& report);
    // Shows the escape counts of the same computation on the page "Histogramme".
    void FillHistogram(const TEscapeHistogram& histogram);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;        // "General"
    QWidget* TabSheet3;        // "Remplissage récursif"
    THistogramPage* TabSheet4; // "Histogramme" (document/HistogramPage.h)
    QLabel* TitleLabel;
    QGroupBox* GroupBox2; // "calcul"
    QLabel* IterationsPerformedLabel;
    QLabel* PixelsTestedLabel;
    QLabel* IterationsPerPixelLabel;
    QLabel* MaxIterLabel;
    QLabel* PixelsInMLabel;
    QLabel* PercPixelsInMLabel;
    QGroupBox* GroupBox1; // "Performances"
    QLabel* TotalTimeLabel;
    QLabel* PixelsPerSecondLabel;
    QLabel* IterationsPerSecondLabel;
    QLabel* UniformSquaresLabel;
    QLabel* PercUniformSquaresLabel;
    QLabel* UniformIterationsSavedLabel;
    QLabel* UniformTimeSavedLabel;
    QPushButton* OKBt;

    // The help context of the widget (its own, else the nearest parent's; the dialog's when
    // none has one).
    int HelpContextOf(const QWidget* widget) const;

protected:
    // F1: the topic of the figure under the mouse, else the report's own.
    void keyPressEvent(QKeyEvent* event) override;
};

// The application's report window (created with the other dialogs at start-up; created on
// first use when there is none).
extern QPointer<TStatistics> StatisticsForm;
TStatistics* StatisticsWindow();

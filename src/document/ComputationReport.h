#pragma once
// The figures of a finished computation as the report shows them: every caption and every
// number form in one place, used by the report window and by the render command's --report.
#include "base/DateTime.h"
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"

#include <QString>
#include <QStringList>

// "Virgule flottante (80 bits)", ..., "Virgule fixe (16 bits)".
QString ArithmeticName(TArithmetic arithmetic);

// One caption with its value, in the order of the report.
struct TReportLine {
    QString Caption; // empty for a second value under the line above (a share in percent)
    QString Value;
};

struct TComputationReport {
    QString Title; // caption + ": " + arithmetic name + "."
    // Page "General", group "calcul".
    QString IterationsPerformed, PixelsTested, IterationsPerPixel, MaxIter, PixelsInM, PercPixelsInM;
    // Page "General", group "Performances".
    QString TotalTime, PixelsPerSecond, IterationsPerSecond;
    // Page "Remplissage récursif".
    QString UniformSquares, PercUniformSquares, UniformIterationsSaved, UniformTimeSaved;

    // Every figure after the title, with its caption, in the report's order.
    QList<TReportLine> Lines() const;
};

namespace ReportCaption {
inline const QString Window = QStringLiteral("Compte rendu du calcul");
inline const QString GeneralPage = QStringLiteral("General");
inline const QString SquaresPage = QStringLiteral("Remplissage récursif");
inline const QString CalcGroup = QStringLiteral("calcul");
inline const QString PerformanceGroup = QStringLiteral("Performances");
inline const QString IterationsPerformed = QStringLiteral("Itérations effectuées:");
inline const QString PixelsTested = QStringLiteral("Pixels calculés:");
inline const QString IterationsPerPixel = QStringLiteral("Itérations par pixels ...moyenne");
inline const QString MaxIter = QStringLiteral("...limite fixée:");
inline const QString PixelsInM = QStringLiteral("Pixels dans M:");
inline const QString TotalTime = QStringLiteral("Temps Total:");
inline const QString PixelsPerSecond = QStringLiteral("Pixels par seconde:");
inline const QString IterationsPerSecond = QStringLiteral("Itérations par seconde");
inline const QString UniformSquares = QStringLiteral("Carrés uniformes:");
inline const QString UniformIterationsSaved = QStringLiteral("Itérations économisées:");
inline const QString UniformTimeSaved = QStringLiteral("Temps économisé:");
} // namespace ReportCaption

// The figures of the report as numbers, from which its texts are made (the render command's
// JSON report gives them as they are). Times in seconds.
struct TComputationFigures {
    double Seconds = 0;     // the time taken, as measured
    double RateSeconds = 1; // the divisor of the per-second figures (1 when nothing was measured)
    double IterationsPerPixel = 0, PercentInM = 0, PixelsPerSecond = 0, IterationsPerSecond = 0;
    double PercentUniform = 0, UniformSecondsSaved = 0;
};
TComputationFigures MakeComputationFigures(const TCalcStatistics& statistics, TDateTime start, TDateTime end);

// The report of a computation. start and end are the times of day it started and ended; one
// that ran across midnight counts the day it crossed. The per-second figures of a computation
// that took no measurable time are given for one second; a ratio whose divisor is 0 (no pixel,
// no iteration) shows 0.
TComputationReport MakeComputationReport(const QString& caption, TArithmetic arithmetic, int maxIter,
                                         const TCalcStatistics& statistics, TDateTime start, TDateTime end);

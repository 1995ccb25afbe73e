/*
 * Presents the results of a finished render, either as aligned text lines or as a JSON object.
 * Both forms take their derived figures from MakeComputationFigures, over the same start and end
 * times, and add the duration of each phase from TRenderTimes. Nothing is printed here: the
 * functions return strings for the caller to output.
 */
#include "app/RenderReport.h"

#include "app/RenderNames.h"
#include "document/ComputationReport.h"
#include "document/EscapeHistogram.h"
#include "engine/ArithmeticChoice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <utility>

namespace {
QString Milliseconds(double ms)
{
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

// Goes through the table of --arithmetic names in the opposite direction, so that the JSON report
// uses the same words as the option. An arithmetic without an entry is reported as "float80".
const char* ArithmeticKey(TArithmetic arithmetic)
{
    for (const TNamedValue& entry : ArithmeticNames) {
        if (entry.Value == arithmetic)
            return entry.Name;
    }
    return "float80";
}
} // namespace

QStringList RenderReportLines(const QString& caption, TArithmetic arithmetic, int maxIter,
                              const TCalcStatistics& statistics, const TRenderTimes& times)
{
    const TComputationReport report = MakeComputationReport(caption, arithmetic, maxIter, statistics,
                                                            statistics.StartTime, statistics.EndTime);
    const TComputationFigures figures =
        MakeComputationFigures(statistics, statistics.StartTime, statistics.EndTime);
    constexpr int CaptionWidth = 34;
    QStringList lines = {report.Title};
    for (const TReportLine& line : report.Lines()) {
        // Rounding to whole milliseconds before taking the remainder avoids losing one to
        // floating-point error: 1.234 s gives 1234, then 234. The width of 3 with zero fill keeps
        // 1.005 s as ".005", not ".5".
        QString value = line.Value;
        // The total time with its milliseconds: "00:00:01.234".
        if (line.Caption == ReportCaption::TotalTime)
            value += QStringLiteral(".%1").arg(qint64(std::llround(figures.Seconds * 1000)) % 1000, 3, 10,
                                               QLatin1Char('0'));
        lines << line.Caption.leftJustified(CaptionWidth) + value;
    }
    const std::pair<QString, double> phases[] = {
        {QStringLiteral("Préparation:"), times.SetupMs},
        {QStringLiteral("Calcul:"), times.ComputeMs},
        {QStringLiteral("Codage de l'image:"), times.EncodeMs},
        {QStringLiteral("Écriture de l'image:"), times.WriteMs},
    };
    for (const auto& [caption, ms] : phases)
        lines << caption.leftJustified(CaptionWidth) + Milliseconds(ms);
    return lines;
}

// The counters are passed as double, the number type of JSON, which is exact for integers up to
// 2^53. QJsonObject orders its keys alphabetically, so the order written below is not that of the
// output. The help text lists these keys and must follow any change.
QByteArray RenderReportJson(const QString& caption, TArithmetic arithmetic, int maxIter,
                            const TCalcStatistics& statistics, const TRenderTimes& times, int width,
                            int height, int suggestedLimit)
{
    const TComputationFigures f =
        MakeComputationFigures(statistics, statistics.StartTime, statistics.EndTime);
    const QJsonObject phases{
        {QStringLiteral("setup_ms"), times.SetupMs},
        {QStringLiteral("computation_ms"), times.ComputeMs},
        {QStringLiteral("encoding_ms"), times.EncodeMs},
        {QStringLiteral("writing_ms"), times.WriteMs},
    };
    const QJsonObject report{
        {QStringLiteral("file"), caption},
        {QStringLiteral("arithmetic"), QLatin1String(ArithmeticKey(arithmetic))},
        {QStringLiteral("arithmetic_name"), ArithmeticName(arithmetic)},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("iterations"), double(statistics.TotalIterations)},
        {QStringLiteral("pixels"), double(statistics.PixelCount)},
        {QStringLiteral("iterations_per_pixel"), f.IterationsPerPixel},
        {QStringLiteral("max_iterations"), maxIter},
        {QStringLiteral("pixels_in_set"), double(statistics.InsideCount)},
        {QStringLiteral("percent_in_set"), f.PercentInM},
        {QStringLiteral("total_ms"), f.Seconds * 1000},
        {QStringLiteral("pixels_per_second"), f.PixelsPerSecond},
        {QStringLiteral("iterations_per_second"), f.IterationsPerSecond},
        {QStringLiteral("uniform_squares"), double(statistics.UniformSquares)},
        {QStringLiteral("percent_uniform"), f.PercentUniform},
        {QStringLiteral("iterations_saved"), double(statistics.SquareIterations)},
        {QStringLiteral("time_saved_ms"), f.UniformSecondsSaved * 1000},
        {QStringLiteral("suggested_limit"), suggestedLimit},
        {QStringLiteral("phases"), phases},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString RenderSuggestedLimitLine(const TEscapeHistogram& histogram)
{
    // The width repeats CaptionWidth of RenderReportLines; the two must stay equal for this line
    // to align with the others.
    return ReportCaption::SuggestedLimit.leftJustified(34) + QString::number(histogram.SuggestedLimit());
}

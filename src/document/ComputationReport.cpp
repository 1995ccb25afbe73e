/*
 * Turns raw counters and two times of day into numbers, then into texts. MakeComputationFigures
 * does the dividing; MakeComputationReport formats its results and prints the plain counts, and
 * Lines pairs the texts with their captions. Both Make functions work out the elapsed time, so the
 * midnight rule has to stay the same in each.
 */
#include "document/ComputationReport.h"

#include "base/NumberText.h"

QString ArithmeticName(TArithmetic arithmetic)
{
    // Automatic shares the 80-bit name: it leaves the switch for the final return, as does a value
    // without a case.
    switch (arithmetic) {
    case arFloat80:
    case arAutomatic:
        break;
    case arFloat64:
        return QStringLiteral("Virgule flottante (64 bits)");
    case arFloat32:
        return QStringLiteral("Virgule flottante (32 bits)");
    case arFixed32:
        return QStringLiteral("Virgule fixe (32 bits)");
    case arFixed16:
        return QStringLiteral("Virgule fixe (16 bits)");
    case arPerturbation:
        return QStringLiteral("Perturbation (grande profondeur)");
    }
    return QStringLiteral("Virgule flottante (80 bits)");
}

QList<TReportLine> TComputationReport::Lines() const
{
    namespace C = ReportCaption;
    // The list order is the order shown. An empty caption marks a percentage of the count just
    // above, so such a pair has to stay together.
    return {
        {C::IterationsPerformed, IterationsPerformed},
        {C::PixelsTested, PixelsTested},
        {C::IterationsPerPixel, IterationsPerPixel},
        {C::MaxIter, MaxIter},
        {C::PixelsInM, PixelsInM},
        {QString(), PercPixelsInM},
        {C::TotalTime, TotalTime},
        {C::PixelsPerSecond, PixelsPerSecond},
        {C::IterationsPerSecond, IterationsPerSecond},
        {C::UniformSquares, UniformSquares},
        {QString(), PercUniformSquares},
        {C::UniformIterationsSaved, UniformIterationsSaved},
        {C::UniformTimeSaved, UniformTimeSaved},
    };
}

TComputationFigures MakeComputationFigures(const TCalcStatistics& s, TDateTime start, TDateTime end)
{
    // Times of day: a computation that ran across midnight ends "before" it started.
    TDateTime elapsed = end - start;
    // Times count in days: from 0.99 to 0.01 gives -0.98, and adding 1 makes 0.02 day, or 1728 s.
    if (elapsed < 0)
        elapsed += 1.0;
    TComputationFigures f;
    f.Seconds = elapsed * SecondsPerDay;
    // Only an exact zero is replaced: 5000 pixels in no measured time then show as 5000 per second
    // instead of a division by zero.
    f.RateSeconds = f.Seconds == 0 ? 1 : f.Seconds;
    auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.0; };
    const double pixels = double(s.PixelCount);
    const double iterations = double(s.TotalIterations);
    f.IterationsPerPixel = ratio(iterations, pixels);
    f.PercentInM = ratio(double(s.InsideCount) * 100, pixels);
    f.PixelsPerSecond = pixels / f.RateSeconds;
    f.IterationsPerSecond = iterations / f.RateSeconds;
    f.PercentUniform = ratio(double(s.SquarePixels) * 100, pixels);
    // Saved iterations are priced at this run's average speed: 300 saved against 1200 performed in
    // 8 s give 2 s.
    f.UniformSecondsSaved = ratio(double(s.SquareIterations) * f.RateSeconds, iterations);
    return f;
}

TComputationReport MakeComputationReport(const QString& caption, TArithmetic arithmetic, int maxIter,
                                         const TCalcStatistics& s, TDateTime start, TDateTime end)
{
    // Worked out again in days, because the total time is formatted as a time of day while the
    // figures hold seconds.
    TDateTime elapsed = end - start;
    if (elapsed < 0)
        elapsed += 1.0;
    const TComputationFigures f = MakeComputationFigures(s, start, end);
    auto R = [](double x) { return NumberText::FormatReport(x); };

    TComputationReport r;
    r.Title = caption + QStringLiteral(": ") + ArithmeticName(arithmetic) + QLatin1Char('.');
    r.IterationsPerformed = QString::number(s.TotalIterations);
    r.PixelsTested = QString::number(s.PixelCount);
    r.IterationsPerPixel = R(f.IterationsPerPixel);
    r.MaxIter = QString::number(maxIter);
    r.PixelsInM = QString::number(s.InsideCount);
    r.PercPixelsInM = R(f.PercentInM) + QLatin1Char('%');
    r.TotalTime = DateTime::FormatTimeOfDay(elapsed);
    r.PixelsPerSecond = R(f.PixelsPerSecond);
    r.IterationsPerSecond = R(f.IterationsPerSecond);
    r.UniformSquares = QString::number(s.UniformSquares);
    r.PercUniformSquares = R(f.PercentUniform) + QLatin1Char('%');
    r.UniformIterationsSaved = QString::number(s.SquareIterations);
    r.UniformTimeSaved = R(f.UniformSecondsSaved) + QStringLiteral(" s");
    return r;
}

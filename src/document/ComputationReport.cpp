#include "document/ComputationReport.h"

#include "base/NumberText.h"

QString ArithmeticName(TArithmetic arithmetic)
{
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

TComputationReport MakeComputationReport(const QString& caption, TArithmetic arithmetic, int maxIter,
                                         const TCalcStatistics& s, TDateTime start, TDateTime end)
{
    // Times of day: a computation that ran across midnight ends "before" it started.
    TDateTime elapsed = end - start;
    if (elapsed < 0)
        elapsed += 1.0;
    double dt = elapsed * SecondsPerDay;
    if (dt == 0)
        dt = 1;
    auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.0; };
    auto R = [](double x) { return NumberText::FormatReport(x); };
    const double pixels = double(s.PixelCount);
    const double iterations = double(s.TotalIterations);

    TComputationReport r;
    r.Title = caption + QStringLiteral(": ") + ArithmeticName(arithmetic) + QLatin1Char('.');
    r.IterationsPerformed = QString::number(s.TotalIterations);
    r.PixelsTested = QString::number(s.PixelCount);
    r.IterationsPerPixel = R(ratio(iterations, pixels));
    r.MaxIter = QString::number(maxIter);
    r.PixelsInM = QString::number(s.InsideCount);
    r.PercPixelsInM = R(ratio(double(s.InsideCount) * 100, pixels)) + QLatin1Char('%');
    r.TotalTime = DateTime::FormatTimeOfDay(elapsed);
    r.PixelsPerSecond = R(pixels / dt);
    r.IterationsPerSecond = R(iterations / dt);
    r.UniformSquares = QString::number(s.UniformSquares);
    r.PercUniformSquares = R(ratio(double(s.SquarePixels) * 100, pixels)) + QLatin1Char('%');
    r.UniformIterationsSaved = QString::number(s.SquareIterations);
    r.UniformTimeSaved = R(ratio(double(s.SquareIterations) * dt, iterations)) + QStringLiteral(" s");
    return r;
}

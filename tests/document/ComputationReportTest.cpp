// The computation report: its texts for known figures, and the report window of a document.
#include "document/ComputationReport.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/Statistics.h"
#include "engine/BitmapRanged.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A TDateTime counts days, so a second is 1/86400 of a day and a multiple of it can be added to a
// time directly.
constexpr double Second = 1.0 / 86400.0;

// Round figures make every quotient exact: 2500000 / 100000 gives 25 iterations per pixel, 25000 /
// 100000 gives 25 % in M, and 40000 / 100000 gives 40 % in uniform squares. Changing one of them
// means working out the expected texts again.
TCalcStatistics Figures()
{
    TCalcStatistics s;
    s.PixelCount = 100000;
    s.TotalIterations = 2500000;
    s.InsideCount = 25000;
    s.UniformSquares = 12;
    s.SquarePixels = 40000;
    s.SquareIterations = 500000;
    return s;
}

TEST(ComputationReport, TextsOfAKnownComputation)
{
    const TDateTime start = 0.5;              // noon
    const TDateTime end = start + 4 * Second; // four seconds later
    const TComputationReport r = MakeComputationReport("Sans titre1", arFixed32, 256, Figures(), start, end);
    EXPECT_EQ(r.Title, "Sans titre1: Virgule fixe (32 bits).");
    EXPECT_EQ(r.IterationsPerformed, "2500000");
    EXPECT_EQ(r.PixelsTested, "100000");
    EXPECT_EQ(r.IterationsPerPixel, "25.000");
    EXPECT_EQ(r.MaxIter, "256");
    EXPECT_EQ(r.PixelsInM, "25000");
    EXPECT_EQ(r.PercPixelsInM, "25.000%");
    EXPECT_EQ(r.TotalTime, "00:00:04");
    // The rates divide by the four seconds elapsed: 100000 / 4 = 25000 pixels and 2500000 / 4 =
    // 625000 iterations.
    EXPECT_EQ(r.PixelsPerSecond, "25000.000");
    EXPECT_EQ(r.IterationsPerSecond, "625000.000");
    EXPECT_EQ(r.UniformSquares, "12");
    // This share is that of the pixels covered by the squares, 40000 of 100000; the number of
    // squares, 12, plays no part in it.
    EXPECT_EQ(r.PercUniformSquares, "40.000%");
    EXPECT_EQ(r.UniformIterationsSaved, "500000");
    // 500000 saved iterations / 625000 per second = 0.8 s.
    EXPECT_EQ(r.UniformTimeSaved, "0.800 s"); // the saved iterations at the average rate

    // Captions in the report's order, a share standing under its figure.
    const QList<TReportLine> lines = r.Lines();
    // Thirteen figures, the title not being among them. The assertion stops the test here on a
    // shorter list, because the checks below index up to 12.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[4].Caption, "Pixels dans M:");
    EXPECT_EQ(lines[5].Caption, "");
    EXPECT_EQ(lines[5].Value, "25.000%");
    EXPECT_EQ(lines[12].Caption, "Temps économisé:");
}

TEST(ComputationReport, EdgeFigures)
{
    // No measurable time: per-second figures as for one second.
    TCalcStatistics s = Figures();
    // Start and end are equal, so the rates come out as the plain totals while the time shown
    // stays at zero.
    TComputationReport r = MakeComputationReport("a", arFloat80, 10, s, 0.25, 0.25);
    EXPECT_EQ(r.Title, "a: Virgule flottante (80 bits).");
    EXPECT_EQ(r.TotalTime, "00:00:00");
    EXPECT_EQ(r.PixelsPerSecond, "100000.000");
    EXPECT_EQ(r.IterationsPerSecond, "2500000.000");

    // Across midnight: one second before, one after.
    r = MakeComputationReport("a", arFloat64, 10, s, 1 - Second, Second);
    // The end is smaller than the start, as times without a date are after midnight; the
    // difference is taken across the day boundary, giving 2 s and so 100000 / 2 pixels per second.
    EXPECT_EQ(r.TotalTime, "00:00:02");
    EXPECT_EQ(r.PixelsPerSecond, "50000.000");

    // No uniform square.
    s.UniformSquares = s.SquarePixels = s.SquareIterations = 0;
    r = MakeComputationReport("a", arFixed16, 10, s, 0.5, 0.5 + Second);
    EXPECT_EQ(r.UniformSquares, "0");
    EXPECT_EQ(r.PercUniformSquares, "0.000%");
    EXPECT_EQ(r.UniformIterationsSaved, "0");
    EXPECT_EQ(r.UniformTimeSaved, "0.000 s");

    // Before any computation every figure is 0 and nothing divides by it.
    r = MakeComputationReport("a", arFloat32, 100, TCalcStatistics{}, 0, 0);
    // PixelCount is 0 here, and it is the divisor of both this average and the percentage below.
    EXPECT_EQ(r.IterationsPerPixel, "0.000");
    EXPECT_EQ(r.PercPixelsInM, "0.000%");
    EXPECT_EQ(r.UniformTimeSaved, "0.000 s");
    EXPECT_EQ(r.Title, "a: Virgule flottante (32 bits).");
}

class ReportWindowTest : public DocumentFixture<> {
protected:
    // Runs one computation to its end with the given settings, which must all be in place before
    // it starts. On return the statistics and times are final, so a test can compare them with the
    // window.
    TKestrova& Compute(const TPlaneWindow& window, int maxIter, TScanMode scan)
    {
        MakeDocument();
        // The report's title begins with this caption.
        doc->SetCaption("Sans titre1");
        doc->SetWindow(window);
        doc->SetMaxIter(std::uint16_t(maxIter));
        doc->SetScanMode(scan);
        doc->Compute();
        WaitForEnd();
        EXPECT_FALSE(doc->Computing());
        return *doc;
    }
};

TEST_F(ReportWindowTest, ShowsTheFiguresOfTheLastComputation)
{
    TStatistics* form = StatisticsWindow();
    EXPECT_EQ(form->windowTitle(), "Compte rendu du calcul");
    ASSERT_EQ(form->PageControl1->count(), 3);
    EXPECT_EQ(form->PageControl1->tabText(0), "General");
    EXPECT_EQ(form->PageControl1->tabText(1), "Remplissage récursif");
    EXPECT_EQ(form->PageControl1->tabText(2), "Histogramme");
    EXPECT_EQ(form->HelpContextOf(form->PixelsInMLabel), 9005);
    EXPECT_EQ(form->HelpContextOf(form->UniformTimeSavedLabel), 9017);
    // A label with no topic of its own answers with the topic of the whole window.
    EXPECT_EQ(form->HelpContextOf(form->PercPixelsInMLabel), TStatistics::HelpContext);

    TKestrova& d = Compute(DefaultPlaneWindow, 200, smRecursive);
    EXPECT_TRUE(d.Statistiques1->isEnabled());
    int shown = 0;
    // The hook stands in for the modal display: it counts the openings and answers at once, so the
    // test goes on without a user. The labels keep their texts afterwards and are read below.
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, form);
        ++shown;
        return int(mrOk);
    });
    d.Statistiques1->trigger();
    ASSERT_EQ(shown, 1);

    const TCalcStatistics& s = d.Statistics();
    // Times and rates differ from run to run, so the expected texts are built from the document's
    // own figures instead of being written out.
    const TComputationReport expected =
        MakeComputationReport("Sans titre1", d.Arithmetic(), 200, s, d.StartTime(), d.EndTime());
    EXPECT_EQ(form->TitleLabel->text(), "Sans titre1: " + ArithmeticName(d.Arithmetic()) + ".");
    EXPECT_EQ(form->IterationsPerformedLabel->text(), QString::number(s.TotalIterations));
    EXPECT_EQ(form->PixelsTestedLabel->text(), QString::number(d.Image().Width() * d.Image().Height()));
    EXPECT_EQ(form->MaxIterLabel->text(), "200");
    EXPECT_EQ(form->PixelsInMLabel->text(), QString::number(s.InsideCount));
    EXPECT_EQ(form->PercPixelsInMLabel->text(), expected.PercPixelsInM);
    EXPECT_EQ(form->TotalTimeLabel->text(), expected.TotalTime);
    EXPECT_EQ(form->PixelsPerSecondLabel->text(), expected.PixelsPerSecond);
    EXPECT_EQ(form->IterationsPerSecondLabel->text(), expected.IterationsPerSecond);
    EXPECT_EQ(form->IterationsPerPixelLabel->text(), expected.IterationsPerPixel);
    // The recursive fill found uniform squares in the set.
    EXPECT_GT(s.UniformSquares, 0);
    EXPECT_EQ(form->UniformSquaresLabel->text(), QString::number(s.UniformSquares));
    EXPECT_EQ(form->PercUniformSquaresLabel->text(), expected.PercUniformSquares);
    EXPECT_EQ(form->UniformIterationsSavedLabel->text(), QString::number(s.SquareIterations));
    EXPECT_EQ(form->UniformTimeSavedLabel->text(), expected.UniformTimeSaved);

    // While computing, the command shows nothing.
    d.SetWindow({-0.2L, 0.1L, 0.1L, -0.1L});
    // Every point of this window lies in the set and runs to the limit, so the highest 16-bit
    // limit keeps the computation going long enough for the assertion below to find it running.
    d.SetMaxIter(65535);
    d.Compute();
    ASSERT_TRUE(d.Computing());
    d.ShowStatistics();
    EXPECT_EQ(shown, 1);
    d.StopComputing();
}

TEST_F(ReportWindowTest, OpensAtTheEndWhenThePreferenceAsks)
{
    // The preference and the hook must be set before Compute, since the window opens as the
    // computation ends, without the menu command.
    PrefShowStatistics = true;
    int shown = 0;
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, StatisticsWindow());
        ++shown;
        return int(mrOk);
    });
    // Inside the main cardioid: every pixel of the image is in M, exactly 100 %.
    TKestrova& d = Compute({-0.2L, 0.1L, 0.1L, -0.1L}, 50, smDefault);
    EXPECT_EQ(shown, 1);
    // Equal counts are what make the percentage exactly 100.000.
    EXPECT_EQ(d.Statistics().InsideCount, d.Statistics().PixelCount);
    EXPECT_EQ(StatisticsWindow()->PercPixelsInMLabel->text(), "100.000%");

    PrefShowStatistics = false;
    d.Compute();
    WaitForEnd(d);
    // The second computation ended without opening the window, so the count is still that of the
    // first.
    EXPECT_EQ(shown, 1);
}

} // namespace

// The report's page "Histogramme": the escape counts of the image's pixels, the share at the
// limit and the suggested limit, against the report's own figures.
#include "document/EscapeHistogram.h"

#include "DocumentFixture.h"
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "document/HistogramPage.h"
#include "document/Statistics.h"
#include "engine/BitmapRanged.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// A plane of the given (index, pixels) runs, 100 pixels a row.
TIndexPlane Plane(const std::vector<std::pair<int, int>>& runs)
{
    int total = 0;
    for (const auto& r : runs)
        total += r.second;
    // The runs must add up to a multiple of 100: 2000 pixels make 20 rows, but the last 50 of 2050
    // would be written below the plane.
    TIndexPlane plane(100, total / 100);
    // Goes on from one run to the next, filling row by row: pixel 250 is column 50 of row 2.
    int i = 0;
    for (const auto& [index, pixels] : runs)
        for (int k = 0; k < pixels; ++k, ++i)
            plane.Row(i / 100)[i % 100] = TColorIndex(index);
    return plane;
}

TEST(EscapeHistogram, FiguresAndTheSuggestedLimit)
{
    // 2000 pixels: at most 2 (0.1 %) may change.
    struct Case {
        const char* name;
        // Index 0 stands for a pixel that never escaped; any other index is its escape count, at
        // most 99 under the limit of 100.
        std::vector<std::pair<int, int>> runs;
        // One more than the highest count that must still escape. In the first case the points at
        // 99 and 90 are 1 + 2 = 3, over the 2 allowed, so 90 is kept and the limit is 91. In the
        // second they are 1 + 1 = 2 and may go, so 50 decides and gives 51.
        int suggested;
    } cases[] = {
        {"three late points: the limit stays above the two latest",
         {{0, 500}, {5, 1000}, {50, 497}, {90, 2}, {99, 1}},
         91},
        {"two late points may go", {{0, 500}, {5, 1000}, {50, 498}, {90, 1}, {99, 1}}, 51},
        {"nothing near the limit", {{0, 1000}, {5, 1000}}, 6},
        {"a point at the last count alone", {{0, 1000}, {5, 999}, {99, 1}}, 6},
        {"all inside", {{0, 2000}}, 1},
        {"many at the last count: the limit is needed", {{3, 1000}, {99, 1000}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEscapeHistogram h = MakeEscapeHistogram(Plane(c.runs), 100);
        EXPECT_EQ(h.Pixels, 2000);
        std::int64_t inside = 0;
        for (const auto& [index, pixels] : c.runs) {
            if (index == 0)
                inside += pixels;
            else
                EXPECT_EQ(h.Counts[index], pixels);
        }
        EXPECT_EQ(h.Inside, inside);
        EXPECT_DOUBLE_EQ(h.InsidePercent(), inside * 100.0 / 2000);
        EXPECT_EQ(std::accumulate(h.Counts.begin(), h.Counts.end(), std::int64_t(0)), h.Escaped());
        EXPECT_EQ(h.SuggestedLimit(), c.suggested);
        // Every escaped pixel is in one column, whatever their number.
        for (int columns : {1, 7, 99, 500}) {
            const std::vector<std::int64_t> cols = HistogramColumns(h, columns);
            // The counts 1 to 99 fill at most 99 columns, so asking for 500 gives 99. Seven
            // columns do not divide 99 evenly, which tests that no count is lost or taken twice at
            // a column's edge.
            EXPECT_EQ(int(cols.size()), std::min(columns, 99));
            EXPECT_EQ(std::accumulate(cols.begin(), cols.end(), std::int64_t(0)), h.Escaped());
        }
    }
    EXPECT_DOUBLE_EQ(ColumnHeight(10, 100, false), 0.1);
    // About 2.40 / 4.62 = 0.52, against 0.1 in proportion: the logarithmic scale keeps small
    // columns visible.
    EXPECT_NEAR(ColumnHeight(10, 100, true), std::log1p(10.0) / std::log1p(100.0), 1e-12);
    // log1p(0) is exactly 0, so an empty column has no height on this scale either.
    EXPECT_EQ(ColumnHeight(0, 100, true), 0.0);
}

class HistogramReportTest : public DocumentFixture<> {};

// Computes the same view in three scan modes, opens the report on each and sets its histogram page
// against the document's own statistics.
TEST_F(HistogramReportTest, ThePageCountsTheReportsPixels)
{
    PrefBeep = false;
    PrefShowStatistics = false;
    // The same window serves all three documents, so each pass also checks that the page was
    // filled anew.
    TStatistics* form = StatisticsWindow();
    for (TScanMode scan : {smDefault, smRecursive, smProgressive}) {
        SCOPED_TRACE(int(scan));
        MakeDocument();
        doc->SetWindow({-1.9L, 1.0L, 0.6L, -1.0L});
        doc->SetMaxIter(300);
        // Colours that differ, so that the square fill finds the set's own squares.
        doc->Palette() = testenv::Palette(
            {{0, RGBColor(0, 0, 60)}, {30, RGBColor(255, 255, 255)}, {300, RGBColor(0, 120, 255)}}, 300);
        doc->Changed();
        // The computation must have ended before the scan mode changes, so that the figures read
        // later come from the Compute() below.
        ASSERT_TRUE(WaitForEnd());
        doc->SetScanMode(scan);
        doc->Compute();
        ASSERT_TRUE(WaitForEnd());
        // Closes the report at once with OK; its labels and chart are read afterwards from the
        // window itself.
        SetModalHook([](QDialog*) { return int(mrOk); });
        doc->ShowStatistics();

        const TCalcStatistics& s = doc->Statistics();
        const TEscapeHistogram& h = form->TabSheet4->Chart->Histogram();
        EXPECT_EQ(h.Pixels, s.PixelCount);
        EXPECT_EQ(h.Inside, s.InsideCount);
        // The view must hold pixels of both kinds, or the equalities here could be met by zeros.
        EXPECT_GT(h.Inside, 0);
        EXPECT_GT(h.Escaped(), 0);
        EXPECT_EQ(form->TabSheet4->AtLimitLabel->text(), QString::number(s.InsideCount));
        EXPECT_EQ(form->TabSheet4->PercAtLimitLabel->text(),
                  QString::number(double(s.InsideCount) * 100 / double(s.PixelCount), 'f', 3) + "%");
        EXPECT_EQ(form->TabSheet4->SuggestedLimitLabel->text(), QString::number(h.SuggestedLimit()));
        // The drawing holds every escaped pixel, in proportion or on the logarithmic scale.
        for (bool log : {false, true}) {
            form->TabSheet4->LogScaleCheck->setChecked(log);
            EXPECT_EQ(form->TabSheet4->Chart->Logarithmic(), log);
            const std::vector<std::int64_t> cols = form->TabSheet4->Chart->Columns();
            // The scale may change the heights only; the columns keep their pixel counts.
            EXPECT_EQ(std::accumulate(cols.begin(), cols.end(), std::int64_t(0)), h.Escaped());
        }
        // Removed so that it does not answer a dialog opened outside this pass.
        SetModalHook(nullptr);
    }
}

} // namespace

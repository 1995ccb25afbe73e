/*
 * Draws a computation into an in-memory image and turns the drawing calls into a progress display.
 * The draw overrides pass their data to the base class, work out how many image points the call
 * settled and give that number to Advance, which updates the running total and the display. The
 * order of the calls is watched too: while rows come one by one from the top, the callback set by
 * FollowRows learns which are final, and the first other call ends that for good. Finish must be
 * called separately to show 100 %.
 */
#include "app/RenderDocument.h"

#include "app/RenderThreads.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int BarWidth = 30;
constexpr qint64 InPlaceInterval = 100; // ms between two updates of the line in place

// Rounds down, so 0.999 gives 99; values outside 0..1 are clamped.
int PercentOf(double fraction)
{
    return int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
}
} // namespace

TRenderProgress::TRenderProgress(std::FILE* stream, bool inPlace, bool quiet)
    : FStream(stream), FInPlace(inPlace), FQuiet(quiet)
{
}

QString TRenderProgress::Line(double fraction) const
{
    const int percent = PercentOf(fraction);
    QString text = QStringLiteral("Calcul en cours... ");
    if (FInPlace) {
        // A fraction of 0.42 fills 12 of the 30 cells and leaves 18 dots. Bar and padded
        // percentage keep a constant length, so each redraw after "\r" covers the previous one
        // entirely.
        const int filled = int(std::floor(std::clamp(fraction, 0.0, 1.0) * BarWidth));
        text += QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                QString(BarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ");
    }
    return text + QStringLiteral("%1%").arg(percent, 3);
}

void TRenderProgress::Write(const QString& text)
{
    std::fputs(text.toUtf8().constData(), FStream);
    // The in-place line has no newline, so a buffered stream could hold it back without the flush.
    std::fflush(FStream);
}

void TRenderProgress::Update(double fraction)
{
    if (FQuiet)
        return;
    // The computation is not over before Finish: never show 100 % early.
    fraction = std::min(fraction, 0.999);
    const int percent = PercentOf(fraction);
    if (FInPlace) {
        if (percent == FShownPercent)
            return;
        // FStarted lets the first update through before the clock has ever run. A skipped update
        // leaves FShownPercent alone, so the next call tries again.
        if (FStarted && FClock.elapsed() < InPlaceInterval)
            return;
        FClock.start();
        FStarted = true;
        FShownPercent = percent;
        Write(QLatin1Char('\r') + Line(fraction));
        return;
    }
    // Starting from -1, tenth 0 is written too. A jump from 18 % to 47 % writes only the 40 %
    // line.
    const int tenth = percent / 10;
    if (tenth == FShownTenth)
        return;
    FShownTenth = tenth;
    FShownPercent = percent;
    Write(Line(tenth / 10.0) + QLatin1Char('\n'));
}

void TRenderProgress::Finish(const QString& text)
{
    if (FQuiet)
        return;
    if (FInPlace)
        Write(QLatin1Char('\r') + Line(1.0) + QLatin1Char('\n') + text + QLatin1Char('\n'));
    else
        Write(Line(1.0) + QLatin1Char('\n') + text + QLatin1Char('\n'));
    FShownPercent = 100;
}

TRenderDocument::TRenderDocument(int width, int height, TRenderProgress* progress, int threads)
    : FProgress(progress), FTotal(double(width) * double(height))
{
    constexpr QRgb Black = 0xFF000000u;
    FImage = QImage(width, height, QImage::Format_RGB32);
    if (FImage.isNull())
        return;
    if (threads == 1) {
        FImage.fill(Black);
        FIndices.Reset(width, height);
        return;
    }
    // A large picture's memory is first touched here: shared out, its pages are taken in
    // parallel too.
    uchar* const bits = FImage.bits();
    // The pixel pointer is taken once, before the threads start, so that none of them calls bits()
    // on the shared image. Parts are 32 rows, rounded up: 100 rows make 4 parts, the last covering
    // rows 96 to 99.
    const qsizetype bytesPerLine = FImage.bytesPerLine();
    constexpr int RowsPerPart = 32;
    RunInParallel((height + RowsPerPart - 1) / RowsPerPart, threads,
                  [=](int part) {
                      for (int y = part * RowsPerPart, end = std::min(height, y + RowsPerPart); y < end; ++y)
                          std::fill_n(reinterpret_cast<QRgb*>(bits + y * bytesPerLine), width, Black);
                  },
                  [this, width, height] { FIndices.Reset(width, height); });
}

void TRenderDocument::FollowRows(std::function<void(int)> rowsDone)
{
    FRowsDone = std::move(rowsDone);
}

void TRenderDocument::OutOfOrder()
{
    // Nothing sets this back to true, so a later return to row order does not revive the calls.
    FInOrder = false;
    FRowsDone = nullptr;
}

double TRenderDocument::Fraction() const
{
    // An image without pixels counts as done, which avoids dividing by zero. The cap covers points
    // that were drawn more than once.
    return FTotal > 0 ? std::min(FDone / FTotal, 1.0) : 1.0;
}

void TRenderDocument::Advance(double points)
{
    FDone += points;
    if (FProgress)
        FProgress->Update(Fraction());
}

// Only what lands inside the image counts: the scans also compute one row and one column
// beyond it.
void TRenderDocument::DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count)
{
    if (FInOrder) {
        if (y != FNextRow) {
            OutOfOrder();
        } else {
            ++FNextRow;
            // Runs before row y is drawn, so it announces rows 0 to y - 1. The extra row below the
            // image, y equal to the height, is what announces the last real row.
            if (FRowsDone && y > 0)
                FRowsDone(std::min(y, FImage.height()));
        }
    }
    TImageCalcDocument::DrawLine(y, colors, indices, count);
    if (y >= 0 && y < FImage.height())
        Advance(std::clamp(count, 0, FImage.width()));
}

void TRenderDocument::DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices,
                                    int count)
{
    OutOfOrder();
    TImageCalcDocument::DrawBlockLine(y, step, colors, indices, count);
    if (step <= 0 || y < 0 || y >= FImage.height())
        return;
    if (FFirstStep == 0)
        FFirstStep = step;
    // Each level evaluates the grid points of its step that the coarser level did not: on a
    // row shared with the coarser grid only the columns in between.
    const std::int64_t n = std::clamp(count, 0, FImage.width());
    // Grid columns 0, step, 2 * step and so on below n, rounded up. With n = 100, step 8 and a
    // first step of 16, row 16 has 13 such columns; 7 of them belong to the coarser grid, so 6 new
    // points count.
    const std::int64_t onStep = (n + step - 1) / step;
    std::int64_t points = onStep;
    if (step < FFirstStep && y % (2 * step) == 0)
        points -= (n + 2 * step - 1) / (2 * step);
    Advance(double(points));
}

namespace {
// Pixels of the inclusive rectangle (x0..x1, y0..y1) that lie inside a width x height image.
double ClippedArea(int x0, int y0, int x1, int y1, int width, int height)
{
    // Both ends are inclusive, hence the + 1: columns -2 to 3 leave 4 inside the image. A
    // rectangle wholly outside gives zero or less and counts as 0.
    const int w = std::min(x1, width - 1) - std::max(x0, 0) + 1;
    const int h = std::min(y1, height - 1) - std::max(y0, 0) + 1;
    return (w > 0 && h > 0) ? double(w) * double(h) : 0.0;
}
} // namespace

void TRenderDocument::DrawBlock(int x0, int y0, int x1, int y1, const TColor* block,
                                const TColorIndex* indices, int stride)
{
    OutOfOrder();
    TImageCalcDocument::DrawBlock(x0, y0, x1, y1, block, indices, stride);
    Advance(ClippedArea(x0, y0, x1, y1, FImage.width(), FImage.height()));
}

void TRenderDocument::DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed)
{
    OutOfOrder();
    TImageCalcDocument::DrawSquares(squares, count, computed);
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const TSquareRec& s = squares[i];
        // Right and Bottom lie one past the square, while ClippedArea expects inclusive corners.
        area += ClippedArea(s.Left, s.Top, s.Right - 1, s.Bottom - 1, FImage.width(), FImage.height());
    }
    Advance(area);
}

void TRenderDocument::ReleaseBuffers()
{
    // FTotal and FDone are untouched, so Fraction keeps its value after the release.
    FImage = QImage();
    FIndices = TIndexPlane();
}

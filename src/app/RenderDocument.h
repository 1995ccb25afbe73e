#pragma once
// The document of the render command: it draws the computation into its own image, like a
// document window's image, and follows how much of the image is done for the progress display
// on standard error.
#include "engine/ImageDrawing.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <functional>

// The progress display: on a terminal one line updated in place ("\r"), otherwise plain lines,
// one per tenth of the work; nothing at all when quiet.
class TRenderProgress {
public:
    TRenderProgress(std::FILE* stream, bool inPlace, bool quiet);

    // The share of the work done so far, 0..1.
    void Update(double fraction);
    // The end of the computation: the line at 100 % and the closing text.
    void Finish(const QString& text);

    // The text shown for a share of the work ("Calcul en cours...  42%", with a bar in place).
    QString Line(double fraction) const;

private:
    void Write(const QString& text);

    std::FILE* FStream;
    bool FInPlace;
    bool FQuiet;
    int FShownPercent = -1; // last percentage shown
    int FShownTenth = -1;   // last tenth written as a plain line
    QElapsedTimer FClock;
    bool FStarted = false;
};

// Draws like TImageCalcDocument and measures the progress from the drawing calls: the rows
// drawn (row scans), the points evaluated level after level (progressive scan), the regions
// and uniform squares filled (recursive fill).
class TRenderDocument : public TImageCalcDocument {
public:
    // The picture black and every index 0, as TImageCalcDocument makes them; with threads other
    // than 1 (0: one per core) the picture is filled on the computing threads while this one
    // clears the indices. A null picture when memory is short.
    TRenderDocument(int width, int height, TRenderProgress* progress, int threads = 1);

    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                   int stride) override;
    void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) override;

    // rowsDone(n) once rows 0 .. n - 1 of the picture are final, while the rows are drawn one
    // by one from the top, each once (the default scan): with the drawing of row n, which comes
    // after every call of row n - 1. Any other drawing ends the calls, and RowsInOrder() is
    // false from then on: what was handed over may have been drawn again.
    void FollowRows(std::function<void(int)> rowsDone);
    bool RowsInOrder() const { return FInOrder; }

    // The share of the work done as measured so far, 0..1.
    double Fraction() const;
    // Frees the image and the colour indices once the picture has been taken.
    void ReleaseBuffers();

private:
    void Advance(double points);
    // A drawing call other than the next row's.
    void OutOfOrder();

    TRenderProgress* FProgress;
    double FTotal;      // the pixels of the image, width x height (points beyond it do not count)
    double FDone = 0;   // points done so far
    int FFirstStep = 0; // block size of the first progressive level
    std::function<void(int)> FRowsDone;
    int FNextRow = 0; // the row the drawing in order expects next
    bool FInOrder = true;
};

#pragma once
// Drawing a computation's callbacks onto a QImage (Format_RGB32) and, beside it, onto the
// image's plane of colour indices, and a TCalcDocument that draws into an image and a plane of
// its own. The real document uses the drawing functions on its image; the render command and
// the test fakes derive from TImageCalcDocument. A null plane, or one of another size than the
// image, is left alone.
#include "base/Color.h"
#include "engine/CalcDocument.h"
#include "engine/IndexPlane.h"
#include "engine/PixelMask.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

// Pixels (i, y) := colors[i] for i in 0..count-1; columns and rows outside the image: nothing.
void DrawImageLine(QImage& image, TIndexPlane* plane, int y, const TColor* colors, const TColorIndex* indices,
                   int count);
// For i = 0, step, 2*step, ... while i < count: the block of columns i..i+step-1 and rows
// y..y+step-1 := colors[i], cut off at the image's edges.
void DrawImageBlockLine(QImage& image, TIndexPlane* plane, int y, int step, const TColor* colors,
                        const TColorIndex* indices, int count);
// Pixels (x0..x1, y0..y1) inclusive := block[(x - x0) + (y - y0) * stride], clipped.
void DrawImageBlock(QImage& image, TIndexPlane* plane, int x0, int y0, int x1, int y1, const TColor* block,
                    const TColorIndex* indices, int stride);
// Each square, in order: columns Left..Right-1 and rows Top..Bottom-1 := its colour, clipped,
// except the pixels marked in `computed` (when given).
void DrawImageSquares(QImage& image, TIndexPlane* plane, const TSquareRec* squares, int count,
                      const TPixelMask* computed);

// Continuous colouring: the fractions of the pixels the call of the same name without
// "Fraction" drew, into the plane when it keeps fractions (else nothing). Squares carry theirs.
void DrawPlaneFractionLine(const QImage& image, TIndexPlane* plane, int y, const TColorFraction* fractions,
                           int count);
void DrawPlaneFractionBlockLine(const QImage& image, TIndexPlane* plane, int y, int step,
                                const TColorFraction* fractions, int count);
void DrawPlaneFractionBlock(const QImage& image, TIndexPlane* plane, int x0, int y0, int x1, int y1,
                            const TColorFraction* fractions, int stride);

// False, with a French message in *message (when given), for a size that is not positive or
// that the machine cannot hold as a 32-bit image plus the worker's buffers, plus extraBytes the
// caller holds at the same time (its own copies of the picture, the encoder's buffers).
bool CheckImageSize(int width, int height, QString* message, std::int64_t extraBytes = 0);
// "Image trop grande" for an image of that size.
QString ImageTooLargeMessage(int width, int height);

// A document that draws into its own image and index plane. Synchronize runs the call at once
// (on the calling thread); the other callbacks are virtual with simple defaults.
class TImageCalcDocument : public TCalcDocument {
public:
    TImageCalcDocument() = default;
    // An image of that size filled with fill (a QRgb value); every index 0.
    TImageCalcDocument(int width, int height, std::uint32_t fill = 0xFF000000u);

    void Synchronize(const std::function<void()>& call) override { call(); }
    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                   int stride) override;
    void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) override;
    void DrawFractionLine(int y, const TColorFraction* fractions, int count) override;
    void DrawFractionBlockLine(int y, int step, const TColorFraction* fractions, int count) override;
    void DrawFractionBlock(int x0, int y0, int x1, int y1, const TColorFraction* fractions,
                           int stride) override;
    void RepaintDocument() override {}
    void ShowStatus(const QString& text) override { FLastStatus = text; }
    int SkipStep() const override { return FSkipStep; }
    std::int64_t PixelCount() const override
    {
        return std::int64_t(FImage.width()) * std::int64_t(FImage.height());
    }
    void PublishStatistics(const TCalcStatistics& statistics) override
    {
        FStatistics = statistics;
        FPublished = true;
    }

    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }
    // The colour index of every pixel, as drawn.
    const TIndexPlane& Indices() const { return FIndices; }
    // Continuous colouring: the plane keeps each pixel's fraction too.
    void KeepFractions(bool on) { FIndices.SetFractions(on); }
    // The colour of a pixel as a TColor (plain colour, no palette byte).
    TColor PixelColor(int x, int y) const;

    const TCalcStatistics& Statistics() const { return FStatistics; }
    bool Published() const { return FPublished; }
    const QString& LastStatus() const { return FLastStatus; }
    void SetSkipStep(int step) { FSkipStep = step; }

protected:
    QImage FImage;
    TIndexPlane FIndices;
    TCalcStatistics FStatistics;
    bool FPublished = false;
    QString FLastStatus;
    int FSkipStep = 20;
};

#pragma once
// An off-screen image (QImage::Format_RGB32) that carries a window of the plane and its pixel
// mapping, sized by the image. The owner writes the window directly (Window() or FWindow of
// Mapping()) and then calls UpdateMapping, which moves only the four factors.
#include "engine/PlaneMapping.h"

#include <QImage>

class TBitmapRanged {
public:
    TBitmapRanged() = default;

    // The four factors from the stored window and the image's width and height.
    void UpdateMapping() { FMapping.UpdateMapping(Width(), Height()); }

    // Resizes the image (negative sizes count as 0). The part both sizes share keeps its pixels;
    // new pixels are black. Returns false, leaving the image as it was, when the memory for the
    // new size cannot be had.
    bool SetSize(int width, int height);
    // Replaces the image (converted to Format_RGB32); the mapping is not recomputed.
    void SetImage(const QImage& image);

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

    TPlaneWindow& Window() { return FMapping.FWindow; }
    const TPlaneWindow& Window() const { return FMapping.FWindow; }
    TPlaneMapping& Mapping() { return FMapping; }
    const TPlaneMapping& Mapping() const { return FMapping; }

private:
    QImage FImage;
    TPlaneMapping FMapping;
};

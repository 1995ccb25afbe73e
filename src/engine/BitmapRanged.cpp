/*
 * Resizing draws the old pixels into a fresh image, which replaces the current one only once
 * complete.
 */
#include "engine/BitmapRanged.h"

#include <QPainter>
#include <algorithm>

bool TBitmapRanged::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return true;
    // 5 x 0 becomes a null image, so Width() then gives 0 too.
    if (width == 0 || height == 0) {
        FImage = QImage();
        return true;
    }
    QImage resized(width, height, QImage::Format_RGB32);
    if (resized.isNull())
        return false;
    resized.fill(Qt::black);
    if (!FImage.isNull()) {
        // This block ends the painter before FImage shares the pixels.
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, FImage);
    }
    FImage = resized;
    return true;
}

void TBitmapRanged::SetImage(const QImage& image)
{
    // An image already in this format shares its pixels until either side writes.
    FImage = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

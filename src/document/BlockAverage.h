#pragma once
// The average of n x n blocks of pixels, which the render command's supersampling and the
// explorer's anti-aliased export both use (no widget behind it: the render command links it).
#include <QImage>

// The picture n times smaller on each axis: each pixel the average of an n x n block, each
// channel rounded to the nearest (halves up). The size must be a multiple of n; n <= 1 gives
// the image itself.
QImage AverageImageBlocks(const QImage& image, int n);

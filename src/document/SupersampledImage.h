#pragma once
// The explorer's anti-aliased export: the view computed again at n x n points per pixel (what
// the render command's --supersample does), in the background, with a progress window and an
// "Annuler" button, then each pixel the average of its block.
#include "document/BlockAverage.h"
#include "document/Computation.h"

#include <QImage>
#include <QString>
#include <optional>

class QWidget;

// Computes request (an image n times the output's size on each axis, ViewWidth/ViewHeight 0:
// its window equalised to it, as the render command does) on a worker thread while a progress
// window shows how far it is; returns the averaged picture, or nothing when the user pressed
// "Annuler" (error left empty) or the computation failed (the reason in *error).
std::optional<QImage> ComputeSupersampledImage(const TComputationRequest& request, int n, QWidget* parent,
                                               QString* error);

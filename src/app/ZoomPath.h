#pragma once
// The windows of a zoom sequence: N frames from a start view to an end view, the width
// changing geometrically and the centre moving so that one point of the plane (the still
// point, the end view's centre when both views share it) stays at the same place of the
// picture in every frame. With r = wEnd / wStart on each axis and t = (k - 1) / (N - 1):
//
//   w(k) = wStart * r^t
//   c(k) = cStart + (cEnd - cStart) * (1 - r^t) / (1 - r)      (t itself when r = 1)
//
// and the still point is cStart + (cEnd - cStart) / (1 - r). The limit goes the same way:
// M(k) = MStart * (MEnd / MStart)^t, rounded. Frame 1 is the start view and frame N the end
// view as they are given, bound for bound.
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"

// The window of frame k (1..frames) between two windows normalised as the mapping's
// equalising leaves them (Left <= Right, Top >= Bottom).
TPlaneWindow ZoomFrameWindow(const TPlaneWindow& start, const TPlaneWindow& end, int k, int frames);

// The same rule for windows held with every digit (a dive past what 80-bit bounds hold): the
// widths' ratio and the shares are 80-bit numbers, the bounds are computed at the larger of the
// two ends' precisions, and the centre is taken from the end view's, c(k) = cEnd + (cStart -
// cEnd) * (r^t - r) / (1 - r), so that its error stays far below the frame's own width. Two
// centres closer than 2^-64 of the end's width are taken as one (every frame's centre is then
// the end's, exactly, and each bound lies exactly as far from it as the other).
TPreciseWindow ZoomFramePreciseWindow(const TPreciseWindow& start, const TPreciseWindow& end, int k,
                                      int frames);

// The iteration limit of frame k, 1..65535.
int ZoomFrameMaxIter(int start, int end, int k, int frames);

// The point that keeps its place in the picture along the whole zoom (x, y); the end view's
// centre when the widths are the same.
struct TStillPoint {
    Extended X = 0, Y = 0;
};
TStillPoint ZoomStillPoint(const TPlaneWindow& start, const TPlaneWindow& end);

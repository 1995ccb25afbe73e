#pragma once
// The colour shift of a computation: the palette starts at the lowest iteration count found on
// the image's border, never later than the document's colour shift. The computation colours
// its pixels from a shifted copy of the document's colour map; an image can be coloured again
// from its colour indices (IndexPlane.h) with another map and shift through the same rule.
#include "base/Color.h"

// The shift used: the border's lowest count, held to 0..limit (a negative limit counts as 0).
int ColorShiftOf(int borderMinimum, int shiftLimit);
// Shifts the map in place for a computation at maxIter: entries shift..maxIter-1 take the
// entries shift places lower, entries 0..shift-1 become black; the others from maxIter on stay.
void ShiftColorMap(TColorMap& map, int shift, int maxIter);

#pragma once
// The iteration kernels: how many iterations of z <- z^2 + c (from z = 0) it takes the orbit
// to leave the disc of radius 2, up to maxIter (1..65535). The result Count is 1..maxIter;
// the point is inside (psInside) exactly when Count == maxIter.
#include "engine/EngineTypes.h"

// 80-bit floating point throughout.
int IterateExtended(Extended cx, Extended cy, int maxIter);
// Inputs already rounded to double; the iteration itself runs with 80-bit intermediates.
int IterateDouble(double cx, double cy, int maxIter);
// Signed 4.28 fixed point with 64-bit products. Points with |cx| or |cy| >= 8 (or not a number)
// cannot be represented and get the result of the 80-bit floating-point kernel.
int IterateFixed32(Extended cx, Extended cy, int maxIter);
// Signed 4.12 fixed point in 16 bits with 32-bit products, built like IterateFixed32.
int IterateFixed16(Extended cx, Extended cy, int maxIter);

// The kernel that an arithmetic selects (arAutomatic is treated as arFloat80).
int Iterate(TArithmetic arithmetic, Extended cx, Extended cy, int maxIter);

inline TPointStatus StatusOf(int count, int maxIter) { return count == maxIter ? psInside : psEscaped; }

// Puts the x87 unit into 64-bit mantissa precision, round to nearest, all exceptions masked.
void ResetFpu();

#pragma once
// 80-bit values to doubles, many at a time.
#include "engine/EngineTypes.h"

// out[j] = double(v[j]) for j < count, each value rounded to the nearest double as the 80-bit
// unit rounds it (ties to even). Where the processor has vectors, from the values' bits with
// integer operations, eight or four at a time; the rest, from the first group with a value that
// way does not take (denormal, not a number, infinite, or too small for a normal double),
// through the unit. lanes: 8 or 4 to ask for that width (when the processor has it), 0 for the
// unit alone, -1 for the widest there is.
void RoundToDoubles(const Extended* v, int count, double* out, int lanes = -1);

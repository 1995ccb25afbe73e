#pragma once
// The iteration kernels: how many iterations of z <- z^2 + c (from z = 0) it takes the orbit
// to leave the disc of radius 2, up to maxIter (1..65535). The result Count is 1..maxIter;
// the point is inside (psInside) exactly when Count == maxIter.
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"
#include "engine/KernelTypes.h"

#include <atomic>
#include <cstdint>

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

inline TPointStatus StatusOf(int count, int maxIter)
{
    return count == maxIter ? psInside : psEscaped;
}

// Puts the x87 unit into 64-bit mantissa precision, round to nearest, all exceptions masked.
void ResetFpu();

// ---- Spans: many points per call -----------------------------------------------------------

// TSpanBreak (engine/KernelTypes.h): the flags that stop a span between points.

// The kernels a span can run on. The 80-bit floating-point arithmetics always use the x87
// unit (two points in flight); the fixed-point ones use AVX-512 or AVX2 when the processor has
// it.
enum TKernelSet : std::uint8_t { ksScalar = 0, ksAvx2 = 1, ksAvx512 = 2 };
constexpr TKernelSet KernelSets[] = {ksScalar, ksAvx2, ksAvx512};

// Whether this processor can run the set (ksScalar always; ksAvx512: AVX-512 F, BW, DQ, VL).
bool KernelSetAvailable(TKernelSet set);
// The set the scans use, looked up once: the one the environment variable QUORBIT_KERNEL names
// ("scalar", "avx2", "avx512"; for tests and benchmarks) when the processor runs it, the
// fastest set this processor runs otherwise.
TKernelSet BestKernelSet();
// What QUORBIT_KERNEL asked for when BestKernelSet was looked up: nothing (not set or empty),
// a set that is used, a name that is no set's, a set this processor lacks.
enum TKernelRequest : std::uint8_t { krNone, krFollowed, krUnknown, krUnavailable };
TKernelRequest KernelSetRequest();
// The choice BestKernelSet makes for a value of QUORBIT_KERNEL (null: not set).
TKernelSet ChooseKernelSet(const char* asked, TKernelRequest* request);
// The name shown in benchmarks and read from QUORBIT_KERNEL ("scalar", "avx2", "avx512").
const char* KernelSetName(TKernelSet set);

// counts[i] := Iterate(arithmetic, cx[i], cy[i], maxIter) for i = 0 .. count-1, exactly, the
// kernel chosen once for the whole span. Returns the number of leading points done: count, or
// fewer when brk was set (the points from there on are not computed). A set the processor
// lacks falls back to ksScalar.
int IterateSpan(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count, int maxIter,
                int* counts, const TSpanBreak& brk = {}, TKernelSet set = BestKernelSet());

// Continuous colouring: IterateSpan, and beside each count the fraction of the point
// (engine/ContinuousColor.h) from its last iterate, the one whose |z| reached 2, as the
// arithmetic computed it (a fixed-point one's value taken in floating point);
// ColorFractionZero for a point inside. The counts are IterateSpan's.
int IterateSpanFractions(TArithmetic arithmetic, const Extended* cx, const Extended* cy, int count,
                         int maxIter, int* counts, TColorFraction* fractions, const TSpanBreak& brk = {},
                         TKernelSet set = BestKernelSet());

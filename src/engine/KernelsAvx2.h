#pragma once
// The fixed-point kernels on AVX2 vectors (KernelsAvx2.cpp is the only file compiled with the
// AVX2 instruction flags; call these only when the processor has AVX2). The points are given
// in the kernels' own integers, already converted and inside the representable range; the
// counts are exactly those of IterateFixed32 / IterateFixed16. Each returns the number of
// leading points done (fewer than count when brk was set).
#include "engine/KernelTypes.h"

#include <cstdint>

int IterateFixed32Avx2(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk);
int IterateFixed16Avx2(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter, int* counts,
                       const TSpanBreak& brk);
// The same, with the last iterate of each escaped point in the kernel's integers (continuous
// colouring).
int IterateFixed32Avx2Keep(const std::int32_t* cx, const std::int32_t* cy, int count, int maxIter,
                           int* counts, std::int32_t* lastX, std::int32_t* lastY, const TSpanBreak& brk);
int IterateFixed16Avx2Keep(const std::int16_t* cx, const std::int16_t* cy, int count, int maxIter,
                           int* counts, std::int16_t* lastX, std::int16_t* lastY, const TSpanBreak& brk);

// The 80-bit numbers values[0 .. count-1] in the kernels' integers (28 or 12 bits after the
// point, truncated), as the span's own conversion gives them, when every one is in range
// (|v| < 8) and an ordinary number; false otherwise (then nothing is promised of out).
bool ToFixed32Avx2(const long double* values, int count, std::int32_t* out);
bool ToFixed16Avx2(const long double* values, int count, std::int16_t* out);

#include "engine/Kernels.h"

#include <cmath>
#include <cstdint>

namespace {

// The x87 control word after FINIT: all exceptions masked, 64-bit mantissa, round to nearest.
constexpr std::uint16_t InitialFpuControlWord = 0x037F;

inline void LoadFpuControlWord()
{
    const std::uint16_t cw = InitialFpuControlWord;
    asm volatile("fldcw %0" : : "m"(cw));
}

// The floating-point loop shared by the 80-bit and 64-bit arithmetics. x*x + y*y is formed
// once for the test and reused for the real part: x := (r - 2*y2) + cx. A not-a-number r fails
// the test r >= 4 and the loop goes on, as an unordered comparison is false.
inline int IterateFloat(Extended cx, Extended cy, Extended four, int maxIter)
{
    LoadFpuControlWord();
    Extended x = 0, y = 0;
    int n = maxIter;
    for (;;) {
        const Extended x2 = x * x;
        const Extended y2 = y * y;
        const Extended r = x2 + y2;
        if (r >= four)
            break;
        const Extended xy = x * y;
        x = (r - 2 * y2) + cx;
        y = 2 * xy + cy;
        if (--n == 0)
            break;
    }
    return maxIter - n;
}

// A fixed-point number can hold the point only inside (-8, 8) on both axes; NaN fails the test.
inline bool FitsFixedRange(Extended cx, Extended cy)
{
    return std::fabs(cx) < 8 && std::fabs(cy) < 8;
}

} // namespace

void ResetFpu()
{
    LoadFpuControlWord();
}

int IterateExtended(Extended cx, Extended cy, int maxIter)
{
    return IterateFloat(cx, cy, 4.0L, maxIter);
}

int IterateDouble(double cx, double cy, int maxIter)
{
    // The constant comes from a double and every intermediate is 80-bit, like the inputs' load.
    const double four = 4.0;
    return IterateFloat(cx, cy, four, maxIter);
}

// Signed 4.28 fixed point. Squares are taken as 64-bit products; a product of 2^59 or more
// means |x| or |y| >= 2*sqrt(2), past the escape radius. The sum of the squares is compared as
// an unsigned 32-bit number with 4.0 = 2^30. The doubled cross product is the 64-bit product
// shifted right by 27 instead of 28. Additions wrap at 32 bits (done in unsigned arithmetic).
int IterateFixed32(Extended cx, Extended cy, int maxIter)
{
    if (!FitsFixedRange(cx, cy))
        return IterateExtended(cx, cy, maxIter);

    const Extended scale = 268435456.0L; // 2^28
    const std::uint32_t ucx = static_cast<std::uint32_t>(static_cast<std::int32_t>(cx * scale));
    const std::uint32_t ucy = static_cast<std::uint32_t>(static_cast<std::int32_t>(cy * scale));
    const std::uint32_t limit = static_cast<std::uint32_t>(4 * scale);
    constexpr std::int64_t overflow = std::int64_t{1} << 59;

    std::int32_t x = 0, y = 0;
    int n = maxIter;
    for (;;) {
        const std::int64_t p = std::int64_t{x} * x;
        if (p >= overflow)
            return maxIter - n;
        const std::int64_t q = std::int64_t{y} * y;
        if (q >= overflow)
            return maxIter - n;
        const auto x2 = static_cast<std::uint32_t>(p >> 28);
        const auto y2 = static_cast<std::uint32_t>(q >> 28);
        if (x2 + y2 >= limit)
            return maxIter - n;
        const auto xy2 = static_cast<std::uint32_t>((std::int64_t{x} * y) >> 27);
        y = static_cast<std::int32_t>(xy2 + ucy);
        x = static_cast<std::int32_t>(x2 - y2 + ucx);
        if (--n == 0)
            return maxIter;
    }
}

// Signed 4.12 fixed point in 16 bits with 32-bit products, the same rules scaled down: a square
// of 2^27 or more escapes, the sum is compared as unsigned 16 bits with 4.0 = 2^14, the cross
// product is doubled by shifting by 11, additions wrap at 16 bits.
int IterateFixed16(Extended cx, Extended cy, int maxIter)
{
    if (!FitsFixedRange(cx, cy))
        return IterateExtended(cx, cy, maxIter);

    const Extended scale = 4096.0L; // 2^12
    const std::uint16_t ucx = static_cast<std::uint16_t>(static_cast<std::int16_t>(cx * scale));
    const std::uint16_t ucy = static_cast<std::uint16_t>(static_cast<std::int16_t>(cy * scale));
    constexpr std::uint16_t limit = 1u << 14;
    constexpr std::int32_t overflow = std::int32_t{1} << 27;

    std::int16_t x = 0, y = 0;
    int n = maxIter;
    for (;;) {
        const std::int32_t p = std::int32_t{x} * x;
        if (p >= overflow)
            return maxIter - n;
        const std::int32_t q = std::int32_t{y} * y;
        if (q >= overflow)
            return maxIter - n;
        const auto x2 = static_cast<std::uint16_t>(p >> 12);
        const auto y2 = static_cast<std::uint16_t>(q >> 12);
        if (static_cast<std::uint16_t>(x2 + y2) >= limit)
            return maxIter - n;
        const auto xy2 = static_cast<std::uint16_t>((std::int32_t{x} * y) >> 11);
        y = static_cast<std::int16_t>(static_cast<std::uint16_t>(xy2 + ucy));
        x = static_cast<std::int16_t>(static_cast<std::uint16_t>(x2 - y2 + ucx));
        if (--n == 0)
            return maxIter;
    }
}

int Iterate(TArithmetic arithmetic, Extended cx, Extended cy, int maxIter)
{
    switch (arithmetic) {
    case arFloat64:
        return IterateDouble(static_cast<double>(cx), static_cast<double>(cy), maxIter);
    case arFloat32:
    case arFixed32:
        return IterateFixed32(cx, cy, maxIter);
    case arFixed16:
        return IterateFixed16(cx, cy, maxIter);
    case arFloat80:
    case arAutomatic:
    default:
        return IterateExtended(cx, cy, maxIter);
    }
}

#pragma once
#include <cstdint>

using Extended = long double; // the x87 80-bit extended format (checked by the build)

enum TArithmetic : std::uint8_t {
    arFloat80 = 0,
    arFloat64 = 1,
    arFloat32 = 2, // computed with the 32-bit fixed-point kernel
    arFixed32 = 3,
    arFixed16 = 4,
    arAutomatic = 5,   // a choice of the preferences dialog only; never held by a document
    arPerturbation = 6 // differences from an arbitrary-precision reference orbit (engine/Perturbation.h)
};

enum TScanMode : std::uint8_t { smDefault = 0, smSkipLines = 1, smRecursive = 2, smProgressive = 3 };

enum TPointStatus : std::uint8_t { psEscaped = 1, psInside = 2 };

// A pixel's colour index: its iteration count when the point escaped, 0 when it is inside.
using TColorIndex = std::uint16_t;

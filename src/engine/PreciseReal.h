#pragma once
// A real of chosen binary precision (an MPFR number that owns itself), for the views deeper
// than the 80-bit numbers hold: the window bounds and the reference orbit's point.
#include "engine/EngineTypes.h"

#include <QString>
#include <mpfr.h>

class TPreciseReal {
public:
    static constexpr mpfr_prec_t MinBits = 64;

    explicit TPreciseReal(mpfr_prec_t bits = MinBits);
    TPreciseReal(Extended value, mpfr_prec_t bits); // exact from 64 bits on
    TPreciseReal(const TPreciseReal& other);
    TPreciseReal(TPreciseReal&& other) noexcept;
    TPreciseReal& operator=(const TPreciseReal& other); // takes the other's precision too
    TPreciseReal& operator=(TPreciseReal&& other) noexcept;
    ~TPreciseReal();

    mpfr_ptr Get() { return FValue; }
    mpfr_srcptr Get() const { return FValue; }
    mpfr_prec_t Bits() const { return mpfr_get_prec(FValue); }
    // Rounds the value to the new precision.
    void SetBits(mpfr_prec_t bits);

    Extended ToExtended() const { return mpfr_get_ld(FValue, MPFR_RNDN); }
    bool IsZero() const { return mpfr_zero_p(FValue) != 0; }
    bool operator==(const TPreciseReal& other) const { return mpfr_equal_p(FValue, other.FValue) != 0; }

    // A decimal real: optional blanks, sign, digits, "." and digits, exponent "E"/"e" with
    // sign and digits, blanks (the "." whatever the locale). Every digit counts (rounded to
    // the precision). False, value unchanged: not such a number, or not finite.
    bool Parse(const QString& text);
    // Scientific notation with `digits` significant digits, rounded to nearest:
    // "-1.2345e-120" (no exponent: "e+0").
    QString Scientific(int digits) const;
    // Fixed notation with `decimals` digits after the point, rounded to nearest.
    QString Fixed(int decimals) const;

private:
    mpfr_t FValue;
};

// The number of decimal digits that tell apart two numbers `bits` apart in binary.
int DecimalDigitsFor(mpfr_prec_t bits);

#pragma once
// Steps that take a pixel's difference from the reference orbit over many iterations at once.
//
// Near the reference (|dz| small beside |Z|), one iteration dz' = 2 Z dz + dz^2 + dc is linear
// in dz and dc up to dz^2: dz' = A dz + B dc with A = 2 Z, B = 1, as long as |dz| <= eps 2|Z|
// (the neglected term is then at most eps times the kept one, eps the rounding of a double).
// Two such steps make one of the same form, dz'' = (A2 A1) dz + (A2 B1 + B2) dc, valid where
// the first is and where the first's result lies within the second's radius (for every |dc|
// up to the image's largest). The steps are kept in levels: level j holds the steps of 2^j
// iterations from the orbit's indices 1 + i 2^j.
//
// A step is only valid where no iteration it covers could see the pixel escape or want to
// rebase: its radius keeps |Z + dz| <= |Z| + |dz| below 2 by a margin, and |dz| <= eps 2|Z|
// keeps |Z + dz| far above |dz|.
#include "engine/EngineTypes.h"

#include <vector>

struct TBilinearStep {
    double Ax = 0, Ay = 0, Bx = 0, By = 0;
    double Radius = 0;  // the largest |dz| at which the step holds
    double Radius2 = 0; // its square
    // Binary exponents (|v| < 2^exp) of the radius and of |A|, |B|, for differences held as a
    // mantissa and an exponent (a radius of 0 has an exponent below every difference's).
    int RadiusExp = -100000, AExp = 0, BExp = 0;
};

class TBilinearSteps {
public:
    // The steps of a reference orbit Z_0 .. Z_last (x, y: its points in double; beyond: its
    // |Z|^2 - 4 to every digit) for differences dc up to dcMax in size (none when the orbit is
    // shorter than 3 iterations).
    void Build(const double* x, const double* y, const Extended* beyond, int last, double dcMax);
    bool Empty() const { return FLevels.empty(); }
    int Levels() const { return int(FLevels.size()); }
    // Level j's step from orbit index 1 + i 2^j, i < Count(j).
    const TBilinearStep& Step(int j, int i) const { return FLevels[std::size_t(j)][std::size_t(i)]; }
    int Count(int j) const { return int(FLevels[std::size_t(j)].size()); }

private:
    std::vector<std::vector<TBilinearStep>> FLevels;
};

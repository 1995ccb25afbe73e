#pragma once
// The "Perturbation" arithmetic: one reference orbit Z_n of a point C iterated in arbitrary
// precision (MPFR), and every pixel c = C + dc iterated as its difference dz_n = z_n - Z_n:
//
//   dz_{n+1} = (2 Z_n + dz_n) dz_n + dc,   z_n = Z_n + dz_n.
//
// The differences run in double while they are large enough, and as a double mantissa with an
// integer exponent of its own (dz = w * 2^e) while they are below 2^-500, where a double would
// lose digits and then underflow. Whenever a pixel's orbit comes closer to 0 than its
// difference (|z_n| < |dz_n|), or the reference ends, the pixel goes on from the start of the
// reference with dz := z (rebasing): one reference serves every pixel and no pixel strays
// from it. The escape test and the limit are those of the other kernels: Count is the number
// of iterations done before |z|^2 >= 4 was seen, or the limit. A pixel near the reference
// takes many iterations at once through the orbit's steps (BilinearSteps.h) where they hold;
// an iteration whose Z_n or dz_n^2 lies below a double's range is done in 80-bit numbers.
#include "engine/BilinearSteps.h"
#include "engine/EngineTypes.h"
#include "engine/Kernels.h"
#include "engine/PreciseReal.h"

#include <atomic>
#include <vector>

class TPauseGate;

class TReferenceOrbit {
public:
    // Z_0 = 0 .. Z_Last, rounded to double: the orbit up to its escape (the first |Z|^2 >= 4
    // included) or up to maxIter iterations.
    std::vector<double> X, Y;
    // |Z_n|^2 - 4 in an 80-bit number: the escape test of a pixel whose orbit passes within a
    // few ulps of the circle of radius 2 is decided from it (z = Z_n + dz, without the rounding
    // of |z|^2 near 4). Its exponent reaches where a double's does not: next to the tip of the
    // antenna |Z_n| lies as little as 1e-2000 below 2 in views 1e-4000 wide.
    std::vector<Extended> Beyond;
    int Last() const { return int(X.size()) - 1; }
    // The points of the orbit below a double's range (X, Y hold 0 there), in 80-bit numbers, in
    // the order of their index M: near a nucleus deeper than 1e-300 the orbit passes that
    // close to 0, and the pixels' differences there are as small.
    struct TTinyPoint {
        int M;
        Extended X, Y;
    };
    std::vector<TTinyPoint> Tiny;
    const TTinyPoint* TinyAt(int m) const;
    // Steps over many iterations at once for the pixels near the reference (none: every
    // iteration one by one). Built for an image by BuildSteps, after the orbit.
    TBilinearSteps Steps;
    void BuildSteps(double dcMax) { Steps.Build(X.data(), Y.data(), Beyond.data(), Last(), dcMax); }

    // Iterates C = (cx, cy) at `bits` bits. A stop request ends it early (the orbit is
    // shorter, the pixels rebase more often: the results stay the same); the pause gate, if
    // any, is passed every few hundred iterations.
    void Compute(const TPreciseReal& cx, const TPreciseReal& cy, mpfr_prec_t bits, int maxIter,
                 const std::atomic<bool>* stop = nullptr, TPauseGate* gate = nullptr);
};

// The last reference orbit computed, kept between computations that run one after another (the
// frames of a zoom about one point, whose centre is every frame's reference point). An orbit is
// the same numbers for every limit up to its own: cut to a smaller limit, it is exactly the
// orbit computed to that limit. So a kept orbit serves a later computation of the same point at
// the same precision whose limit it reaches, and the counts are those of a fresh computation.
struct TReferenceCache {
    // An orbit computed here goes at least this far (the deepest limit to come).
    int LimitHint = 0;
    int Computed = 0, Reused = 0; // orbits computed and orbits served from the kept one

    // *orbit := the orbit of (cx, cy) at bits, up to maxIter.
    void Fetch(const TPreciseReal& cx, const TPreciseReal& cy, mpfr_prec_t bits, int maxIter,
               TReferenceOrbit* orbit, const std::atomic<bool>* stop = nullptr, TPauseGate* gate = nullptr);

private:
    TPreciseReal FX, FY;
    mpfr_prec_t FBits = 0;
    int FMaxIter = 0;
    TReferenceOrbit FOrbit;
};

// Count for the pixel C + (dcx, dcy) (the differences in 80-bit numbers, whose exponent range
// reaches to 1e-4900).
// When asked (lastX not null), an escaped pixel's last iterate z = Z + dz goes to (*lastX, *lastY).
int IteratePerturbed(const TReferenceOrbit& reference, Extended dcx, Extended dcy, int maxIter,
                     Extended* lastX = nullptr, Extended* lastY = nullptr);

// counts[i] := IteratePerturbed(reference, dcx[i], dcy[i], maxIter) for i = 0 .. count-1;
// returns the number of leading points done (fewer when brk was set), as IterateSpan does.
int IteratePerturbedSpan(const TReferenceOrbit& reference, const Extended* dcx, const Extended* dcy,
                         int count, int maxIter, int* counts, const TSpanBreak& brk = {});
// The same with each point's fraction for continuous colouring (Kernels.h), from its last
// iterate z = Z + dz; the counts are IteratePerturbedSpan's (PerturbationFractions.cpp).
int IteratePerturbedSpanFractions(const TReferenceOrbit& reference, const Extended* dcx, const Extended* dcy,
                                  int count, int maxIter, int* counts, TColorFraction* fractions,
                                  const TSpanBreak& brk = {});

// The reference point and the pixels' differences of an image: the reference at the centre of
// the window, each column's and row's difference from it.
struct TPerturbationPlane {
    TPreciseReal CenterX, CenterY;
    mpfr_prec_t Bits = 128;
    std::vector<Extended> Dx, Dy; // columns 0..Width, rows 0..Height
    // The largest |dc| of the whole image (a tile's is its whole image's, so that the steps and
    // the counts are the same in both).
    double DcMax = 0;
};

struct TPreciseWindow;

// The place of a width x height image in a larger one (a tile of a poster): the larger image's
// pixel at this one's (0, 0), and the larger image's size. The reference stays at the larger
// image's centre and each pixel's difference is the one the larger image gives that pixel, so a
// tile's counts are those of the same pixels in the whole image.
struct TImagePlace {
    int XOrigin = 0, YOrigin = 0;
    int WholeWidth = 0, WholeHeight = 0; // 0: the image itself
};

// For a window held precisely, on a width x height image (the mapping of TPreciseWindow).
TPerturbationPlane PerturbationPlane(const TPreciseWindow& window, int width, int height,
                                     const TImagePlace& place = {});
// For the 80-bit mapping of the other arithmetics: the pixels are the very points they compute,
// (x - xOffset) / xScale and (y - yOffset) / yScale, the differences taken exactly.
TPerturbationPlane PerturbationPlane(Extended xScale, Extended xOffset, Extended yScale, Extended yOffset,
                                     int width, int height, const TImagePlace& place = {});

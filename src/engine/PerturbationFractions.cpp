#include "engine/ContinuousColor.h"
#include "engine/Perturbation.h"

int IteratePerturbedSpanFractions(const TReferenceOrbit& reference, const Extended* dcx, const Extended* dcy,
                                  int count, int maxIter, int* counts, TColorFraction* fractions,
                                  const TSpanBreak& brk)
{
    // The point itself, for the iterations past the escape: the reference point (Z_1 = C) plus
    // the difference; what 80 bits hold of it is plenty once |z| >= 2.
    const Extended centerX = reference.X.size() > 1 ? Extended(reference.X[1]) : 0;
    const Extended centerY = reference.Y.size() > 1 ? Extended(reference.Y[1]) : 0;
    for (int i = 0; i < count; ++i) {
        if (brk.Set())
            return i;
        Extended x = 0, y = 0;
        counts[i] = IteratePerturbed(reference, dcx[i], dcy[i], maxIter, &x, &y);
        fractions[i] = counts[i] < maxIter ? EscapeFraction(x, y, centerX + dcx[i], centerY + dcy[i])
                                           : ColorFractionZero;
    }
    return count;
}

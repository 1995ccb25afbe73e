#pragma once
// A window of the plane held with every digit a deep view needs, beside the 80-bit window
// (TPlaneWindow) that every other arithmetic reads. The same mapping as TPlaneMapping: pixel
// centres of column 0 and Width-1, row 0 and Height-1 sit on the bounds.
//
// Precision rule: a window gets BitsFor(window, pixels) bits, the bits of the larger bound's
// integer part, those of the magnification (pixels per plane unit) and a margin of 64 bits,
// rounded up to a multiple of 64 (at least 128). Its bounds, its equalisation and every
// pixel-to-plane conversion are carried out at that precision.
#include "engine/PlaneMapping.h"
#include "engine/PreciseReal.h"

struct TPreciseWindow {
    TPreciseReal Left, Top, Right, Bottom;

    TPreciseWindow() = default;
    explicit TPreciseWindow(const TPlaneWindow& window, mpfr_prec_t bits = 128);

    // The nearest 80-bit window.
    TPlaneWindow Nearest() const;
    mpfr_prec_t Bits() const { return Left.Bits(); }
    void SetBits(mpfr_prec_t bits);
    bool operator==(const TPreciseWindow& other) const
    {
        return Left == other.Left && Top == other.Top && Right == other.Right && Bottom == other.Bottom;
    }

    // Bits that a window needs on a grid `pixels` wide on its wider axis (the rule above).
    static mpfr_prec_t BitsFor(const TPreciseWindow& window, int pixels);
    // SetBits(BitsFor(*this, pixels)), never lowering the precision below what it holds.
    void FitBits(int pixels);
    // A deep window: its smaller extent is below 1e-12 of its larger bound (at least 1), where
    // the 18 significant digits of an ordinary parameter file no longer hold its pixels and
    // the 80-bit numbers soon no longer tell them apart.
    bool IsDeep() const;
    // The smaller of its two extents (absolute), as an 80-bit number.
    Extended SmallerExtent() const;

    // Both axes get the same scale on a width x height grid, as TPlaneMapping::EqualizeScales
    // does, computed at the window's precision.
    void Equalize(int width, int height);
    // Plane point of pixel column x (row y) on a width x height grid, at the window's precision.
    TPreciseReal PlaneX(long double x, int width) const;
    TPreciseReal PlaneY(long double y, int height) const;
    // The window whose corners are the plane points of pixel (x0, y0) and (x1, y1) on a
    // width x height grid (fractional pixels allowed), at the precision that it needs.
    TPreciseWindow SubWindow(long double x0, long double y0, long double x1, long double y1, int width,
                             int height) const;
    // The 80-bit mapping of the window on a width x height grid, its factors computed at the
    // window's precision (finite and non-zero also where the 80-bit bounds coincide);
    // FWindow := Nearest().
    TPlaneMapping Mapping(int width, int height) const;
    // The plane distance between two neighbouring pixels, as an 80-bit number (its exponent
    // range reaches far beyond every depth the program goes to).
    Extended SpacingX(int width) const;
    Extended SpacingY(int height) const;
};

#pragma once
// The colour index of every pixel of an image, beside the image itself: the iteration count of
// an escaped point, 0 for a point inside the set (before any colour shift). The colour shown is
// the computation's shifted colour map at that index, so an image can be coloured again from
// its indices with another map without computing anything.
#include "base/Color.h"
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"

#include <QImage>
#include <cstdint>
#include <vector>

class TIndexPlane {
public:
    TIndexPlane() = default;
    TIndexPlane(int width, int height, TColorIndex fill = 0) { Reset(width, height, fill); }

    // A plane of that size (negative sizes count as 0), every index := fill.
    void Reset(int width, int height, TColorIndex fill = 0);
    // The plane resized to width x height by taking the nearest pixel of the old plane (as an
    // image is stretched), or filled with 0 when the old plane is empty.
    TIndexPlane Scaled(int width, int height) const;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
    TColorIndex At(int x, int y) const
    {
        return FIndices[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
    }
    TColorIndex* Row(int y) { return FIndices.data() + std::size_t(y) * std::size_t(FWidth); }
    const TColorIndex* Row(int y) const { return FIndices.data() + std::size_t(y) * std::size_t(FWidth); }

    // Continuous colouring: beside each index, its fraction (engine/ContinuousColor.h). A plane
    // of bands has none; Reset and Scaled keep the plane's kind.
    bool HasFractions() const { return FHasFractions; }
    // The plane's kind: with fractions, all := ColorFractionZero; without, none kept.
    void SetFractions(bool on);
    TColorFraction FractionAt(int x, int y) const
    {
        return FFractions[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
    }
    TColorFraction* FractionRow(int y) { return FFractions.data() + std::size_t(y) * std::size_t(FWidth); }
    const TColorFraction* FractionRow(int y) const
    {
        return FFractions.data() + std::size_t(y) * std::size_t(FWidth);
    }

    bool operator==(const TIndexPlane&) const = default;

private:
    int FWidth = 0, FHeight = 0;
    std::vector<TColorIndex> FIndices;
    bool FHasFractions = false;
    std::vector<TColorFraction> FFractions;
};

// The image the indices give through a colour map (65536 entries): pixel (x, y) :=
// map[index], or with fractions BlendedColor(map, index, fraction, maxIter - 1). Format_RGB32,
// the size of the plane.
QImage RecolorImage(const TIndexPlane& plane, const TColor* map, int maxIter = ColorMapSize);

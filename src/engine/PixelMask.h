#pragma once
// One bit per pixel of a width x height image. The recursive fill marks there every pixel it
// has computed and drawn, so that a uniform square drawn later leaves those pixels alone.
#include <algorithm>
#include <cstdint>
#include <vector>

class TPixelMask {
public:
    // Width x height pixels, none marked.
    void Reset(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Test(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return false;
        const std::size_t bit = std::size_t(x);
        return (FWords[std::size_t(y) * FStride + bit / 64] >> (bit % 64)) & 1u;
    }
    // Marks (x, y) (nothing outside the image); true when it was not marked yet.
    bool Mark(int x, int y)
    {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return false;
        std::uint64_t& word = FWords[std::size_t(y) * FStride + std::size_t(x) / 64];
        const std::uint64_t bit = std::uint64_t(1) << (unsigned(x) % 64);
        const bool fresh = !(word & bit);
        word |= bit;
        return fresh;
    }
    // Marks columns x0..x0+n-1 of row y (n <= 32); returns the bits of those that were
    // marked already, column x0 + i as bit i, those outside the image set.
    std::uint32_t MarkSpan(int y, int x0, int n)
    {
        const std::uint64_t all = n >= 32 ? 0xFFFFFFFFu : (std::uint64_t(1) << n) - 1;
        if (y < 0 || y >= FHeight)
            return std::uint32_t(all);
        // The columns inside the image, as bits of the span.
        std::uint64_t inside = all;
        if (x0 < 0)
            inside = -x0 >= 32 ? 0 : inside & (all << -x0);
        if (x0 + n > FWidth)
            inside = FWidth - x0 <= 0 ? 0 : inside & ((std::uint64_t(1) << (FWidth - x0)) - 1);
        if (inside == 0)
            return std::uint32_t(all);
        // The span's bits from the one or two words that hold them, from its first column inside
        // the image on.
        const int first = std::max(x0, 0), shift = first - x0;
        std::uint64_t* row = FWords.data() + std::size_t(y) * FStride;
        const std::size_t word = std::size_t(first) / 64;
        const unsigned bit = unsigned(first) % 64;
        const std::uint64_t mine = inside >> shift; // column first + j as bit j
        const bool twoWords = bit > 32 && word + 1 < FStride;
        std::uint64_t old = row[word] >> bit;
        if (twoWords)
            old |= row[word + 1] << (64 - bit);
        row[word] |= mine << bit;
        if (twoWords)
            row[word + 1] |= mine >> (64 - bit);
        return std::uint32_t(((old & mine) << shift) | (all & ~inside));
    }
    // Marks columns x0..x1-1 of row y (clipped to the image).
    void MarkRow(int y, int x0, int x1);
    // Whether any pixel of columns x0..x1-1 of row y is marked (clipped to the image).
    bool AnyInRow(int y, int x0, int x1) const;
    // The marked pixels of columns x0..x1-1 and rows y0..y1-1 (clipped to the image).
    std::int64_t CountMarked(int x0, int y0, int x1, int y1) const;

private:
    int FWidth = 0, FHeight = 0;
    std::size_t FStride = 0; // words per row
    std::vector<std::uint64_t> FWords;
};

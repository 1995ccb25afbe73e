/*
 * Keeps the pixel bits in rows of whole 64-bit words, so that a run of columns is marked, tested
 * or counted a word at a time; the callers clip their ranges to the image first, since ForWords
 * checks no bounds.
 */
#include "engine/PixelMask.h"

#include <algorithm>

void TPixelMask::Reset(int width, int height)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    // Rounded up, so no word is shared by two rows: a width of 65 takes 2 words.
    FStride = (std::size_t(FWidth) + 63) / 64;
    FWords.assign(FStride * std::size_t(FHeight), 0);
}

namespace {
// The words of columns [x0, x1) of a row, each with the mask of the columns it holds.
template <class Word, class F> void ForWords(Word* row, int x0, int x1, F f)
{
    for (int x = x0; x < x1;) {
        const int word = x / 64, first = x % 64;
        const int last = std::min(64, first + (x1 - x));
        std::uint64_t mask = ~std::uint64_t(0) << first;
        // Shifting by 64 would be undefined, so a run that reaches the word's end keeps its mask.
        // Columns 60 to 69 give bits 60-63 of one word, then bits 0-5 of the next.
        if (last < 64)
            mask &= (std::uint64_t(1) << last) - 1;
        f(row[word], mask);
        x += last - first;
    }
}
} // namespace

void TPixelMask::MarkRow(int y, int x0, int x1)
{
    if (y < 0 || y >= FHeight)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    ForWords(FWords.data() + std::size_t(y) * FStride, x0, x1,
             [](std::uint64_t& word, std::uint64_t mask) { word |= mask; });
}

bool TPixelMask::AnyInRow(int y, int x0, int x1) const
{
    if (y < 0 || y >= FHeight)
        return false;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    bool any = false;
    ForWords(FWords.data() + std::size_t(y) * FStride, x0, x1,
             [&](std::uint64_t word, std::uint64_t mask) { any |= (word & mask) != 0; });
    return any;
}

std::int64_t TPixelMask::CountMarked(int x0, int y0, int x1, int y1) const
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, FWidth);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, FHeight);
    std::int64_t n = 0;
    for (int y = y0; y < y1; ++y)
        ForWords(FWords.data() + std::size_t(y) * FStride, x0, x1,
                 [&](std::uint64_t word, std::uint64_t mask) { n += __builtin_popcountll(word & mask); });
    return n;
}

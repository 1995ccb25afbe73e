#pragma once
// Colour values and the iteration-count colour map shared by the engine and the palettes.
#include <array>
#include <cstdint>

// A colour with red in the lowest byte, then green, then blue; the highest byte is 0 for a
// plain colour and 0x02 for the palette-relative form that our palette routines compose.
using TColor = std::uint32_t;

// One colour per iteration count 0..65535; entry 0 also colours the points inside the set.
constexpr int ColorMapSize = 65536;
using TColorMap = std::array<TColor, ColorMapSize>;

// Converts a TColor to Qt's 0xAARRGGBB (opaque) for drawing into a QImage::Format_RGB32.
constexpr std::uint32_t ColorToRgb32(TColor c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// The reverse: a screen colour (no palette byte) from a QRgb value.
constexpr TColor Rgb32ToColor(std::uint32_t rgb)
{
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

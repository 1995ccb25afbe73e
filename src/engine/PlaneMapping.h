#pragma once
// A window of the complex plane laid over a pixel grid: pixel = plane * scale + offset on each
// axis, with pixel centres (column 0, column Width-1, row 0, row Height-1) on the bounds.
// This is the one piece of mapping code under TPaintBoxRanged and TBitmapRanged.
#include "engine/EngineTypes.h"

#include <cstdint>

struct TPlaneWindow {
    Extended Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPlaneWindow&) const = default;
};

constexpr TPlaneWindow DefaultPlaneWindow{-2.0L, 1.0L, 1.0L, -1.0L};

class TPlaneMapping {
public:
    Extended FXScale = 0, FXOffset = 0, FYScale = 0, FYOffset = 0;
    TPlaneWindow FWindow{};

    // The four factors from the bounds and a Width x Height grid, then FWindow := bounds.
    void SetWindow(Extended left, Extended top, Extended right, Extended bottom, int width, int height);
    // The four factors from FWindow; FWindow is not changed.
    void UpdateMapping(int width, int height);

    Extended PixelToPlaneX(std::uint16_t px) const;
    Extended PixelToPlaneY(std::uint16_t py) const;
    // Truncated toward zero.
    std::int32_t PlaneToPixelX(Extended x) const;

    // Rewrites window so that both axes have the same scale on a width x height grid, the
    // centre kept and the result normalised (Left <= Right, Top >= Bottom).
    static void EqualizeScales(TPlaneWindow& window, int width, int height);
};
